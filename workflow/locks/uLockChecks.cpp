/*
 * Answers whether a field may be changed or records inserted or deleted, by walking the locks of a
 * schema. TUsedLockIterator picks the locks a visitor finds applicable, VisitUsedLocks finds out
 * whether each of them fires, from the record's stored states or by running its controllers, and
 * the visitor turns the first deciding lock into the answer. The stored states say only whether a
 * lock fired, not what was asked, so visitors with different questions share them on one record.
 * CollectLockHints walks the same way but runs the controllers for the hints they leave, not for
 * an answer.
 */
#include "workflow/locks/uLockChecks.h"

#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "workflow/locks/uLockCtrls.h"
#include "workflow/locks/uLockSchema.h"

namespace mv {

namespace {

constexpr char kNotEvaluated = 'X', kFired = 'E', kNotFired = 'D';
constexpr char kRevisionMark = '#';

bool IsModifyEntry(IActionInfo& entry) {
  const int32_t action = entry.GetLayerAction();
  return action == LayerAction::Every || action == LayerAction::Modify;
}

std::string AliasOf(ILayer* layer) {
  auto description = layer ? layer->GetDescription() : nullptr;
  return description ? description->Get_Alias() : std::string();
}

// Whether a lock bound to one layer alias is to be passed over for a layer of `alias`.
bool OtherLayersLock(ILockInfo& lock, const std::string& alias) {
  const std::string own = lock.GetLayerAlias();
  return !own.empty() && !SameText(own, alias);
}

// The states text read from the record, or all "X" when it belongs to another list.
std::string UsableStates(const std::string& stored, int32_t lockCount, const std::string& mark) {
  const size_t count = static_cast<size_t>(lockCount);
  return LockCacheCurrent(stored, count, mark) ? stored.substr(0, count) : std::string(count, kNotEvaluated);
}

}  // namespace

std::string LockCacheMark(ILockSchema& schema) {
  auto revision = QueryAs<ILockSchemaRevision>(&schema);
  return revision ? kRevisionMark + std::to_string(revision->GetRevision()) : std::string();
}

// With count 3 and mark "#7" the text "EXD#7" is current, while "EXD#8" (another revision) and
// "EXDX#7" (another number of locks) are not. The length must be compared first: substr throws
// when the text is shorter than count.
bool LockCacheCurrent(std::string_view stored, size_t count, std::string_view mark) {
  return stored.size() == count + mark.size() && stored.substr(count) == mark;
}

std::string LockPathText(const Variant& value) {
  auto object = ObjectValueAs<IUnknown>(value);
  return object ? UnpackValue(object.Get()).AsString() : value.AsString();
}

std::string JoinLockPath(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "." + name;
}

// "Lines.*" is compared by its first six characters, so it covers "Lines.Taxes" but not "Lines"
// itself; "*" alone covers every detail. For the main layer's empty path the pattern branch is
// skipped and the plain comparison fails.
bool LockPathMatches(const std::string& entryPath, const std::string& layerPath) {
  if (entryPath.empty()) return layerPath.empty();
  if (entryPath.back() == '*' && !layerPath.empty()) {
    const size_t prefix = entryPath.size() - 1;
    return layerPath.size() >= prefix && layerPath.compare(0, prefix, entryPath, 0, prefix) == 0;
  }
  return entryPath == layerPath;
}

// --- visitors ---

TCanModifyFieldLockVisitor::TCanModifyFieldLockVisitor(const std::string& fieldName, std::string path)
    : key_(JoinLockPath(path, fieldName)), path_(std::move(path)) {}

// A field entry with NoEffect counts as no entry at all, so the question falls through to the
// operation entries.
ComPtr<IFieldInfo> TCanModifyFieldLockVisitor::DecidingFieldEntry(ILockInfo* lock) {
  auto entry = lock->FindFieldInfo(key_);
  return entry && entry->GetLockAction() != LockAction::NoEffect ? entry : ComPtr<IFieldInfo>();
}

bool TCanModifyFieldLockVisitor::Matches(IActionInfo& entry) {
  return entry.GetLockAction() != LockAction::NoEffect && IsModifyEntry(entry) && LockPathMatches(entry.GetPath(), path_);
}

// Must agree with Visit: a lock reported here has an entry that Visit will decide by, so its
// controllers are not run in vain.
bool TCanModifyFieldLockVisitor::IsApplicable(ILockInfo* lock) {
  if (DecidingFieldEntry(lock)) return true;
  for (int32_t i = 0, n = lock->GetActionInfoCount(); i < n; ++i)
    if (Matches(*lock->GetActionInfo(i))) return true;
  return false;
}

void TCanModifyFieldLockVisitor::Visit(ILockInfo* lock, bool& stop) {
  stop = false;
  if (auto entry = DecidingFieldEntry(lock)) {
    answer_ = entry->GetLockAction() != LockAction::Forbid;
    stop = true;
    return;
  }
  // The loop deliberately has no early exit, so a later matching entry overrides an earlier one:
  // an allowing entry followed by a Forbid entry answers no. A field entry, handled above, takes
  // precedence over all of these.
  for (int32_t i = 0, n = lock->GetActionInfoCount(); i < n; ++i) {
    auto entry = lock->GetActionInfo(i);
    if (!Matches(*entry)) continue;
    answer_ = entry->GetLockAction() != LockAction::Forbid;
    stop = true;
  }
}

// Here the first matching entry decides, unlike the operation entries of the modify visitor, where
// the last one does. Reordering a lock's entries can therefore change the answers.
ComPtr<IActionInfo> TCanInsertOrDeleteLockVisitor::FirstMatch(ILockInfo* lock) {
  for (int32_t i = 0, n = lock->GetActionInfoCount(); i < n; ++i) {
    auto entry = lock->GetActionInfo(i);
    const int32_t action = entry->GetLayerAction();
    if ((action == operation_ || action == LayerAction::Every) && LockPathMatches(entry->GetPath(), path_) &&
        entry->GetLockAction() != LockAction::NoEffect)
      return entry;
  }
  return {};
}

bool TCanInsertOrDeleteLockVisitor::IsApplicable(ILockInfo* lock) { return static_cast<bool>(FirstMatch(lock)); }

void TCanInsertOrDeleteLockVisitor::Visit(ILockInfo* lock, bool& stop) {
  stop = false;
  if (auto entry = FirstMatch(lock)) {
    answer_ = entry->GetLockAction() != LockAction::Forbid;
    stop = true;
  }
}

// Each call advances, so calling it twice without using Next skips a lock. The index starts at -1
// and is raised before the read; at the end it is set to the list size, which keeps further calls
// false. Passed-over locks still count, so Position remains an index into the whole list.
bool TUsedLockIterator::HasNext() {
  for (int32_t n = locks_.Size(); position_ + 1 < n;) {
    auto lock = QueryAs<ILockInfo>(locks_.Get(++position_));
    if (lock && visitor_.IsApplicable(lock.Get())) {
      current_ = lock;
      return true;
    }
  }
  position_ = locks_.Size();
  current_.Reset();
  return false;
}

// --- walks ---

void VisitUsedLocks(ILockSchema& schema, ILayer* layer, ILayer* mainLayer, bool isCurrentRecord, ILockVisitor& visitor,
                    TField* cacheField) {
  TStaticSet* data = layer->GetData();
  const TSector sector = cacheField ? cacheField->Sector() : TSector();
  const RecBuf record = data->ActiveBuffer();
  // Without a state field or an active record the stored text is empty; unless the schema has
  // neither locks nor a mark, that is not a current text and all states start at "X".
  const std::string stored = cacheField && record != kNoBuffer ? sector.AsString(record) : std::string();
  const std::string suffix = LockCacheMark(schema);
  std::string states = UsableStates(stored, schema.GetLockCount(), suffix);

  const std::string alias = AliasOf(layer);
  auto locks = schema.GetLockList();
  TUsedLockIterator used(visitor, *locks);
  while (used.HasNext()) {
    auto lock = used.Next();
    if (OtherLayersLock(*lock, alias)) continue;
    // A reference into the text: the assignment below changes the states that are written back
    // after the walk. The index is the lock's place in the full list, not its rank among the
    // applicable ones.
    char& state = states[static_cast<size_t>(used.Position())];
    bool fired = state == kFired;
    if (state == kNotEvaluated) {
      bool noCache = false;
      fired = EvaluateLockControllers(layer, mainLayer, lock->GetControllers().Get(), noCache);
      // A lock whose handler forbids caching keeps "X" and is evaluated again by the next walk,
      // though its result still counts in this one.
      if (!noCache) state = fired ? kFired : kNotFired;
    }
    if (!fired) continue;
    bool stop = false;
    visitor.Visit(lock.Get(), stop);
    // Locks after the deciding one stay unevaluated. With three applicable locks and revision 4,
    // where the first does not fire and the second fires and decides, "XXX#4" becomes "DEX#4"; a
    // later walk runs the third only if it gets that far.
    if (stop) break;
  }

  const std::string text = states + suffix;
  const bool notEditing = data->State() == DataSetState::Browse || !isCurrentRecord;
  if (cacheField && record != kNoBuffer && notEditing && !LayerDataEmpty(*data) && text != stored &&
      static_cast<int>(text.size()) <= cacheField->Size())
    sector.SetString(record, text);
}

std::string CollectLockHints(ILockSchema& schema, ILayer* mainLayer, ILayer* layer, const std::string& path,
                             const std::string& fieldName) {
  // Reset first, so that hints left by earlier lock checks do not mix with those gathered here.
  if (auto reset = FindController("Платформа.Подсказки.СброситьКонтекст")) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Контекст", std::string(kLockHintsContext));
    reset->Execute(params.Get());
  }
  // Serves only to select the applicable locks; its Visit is not called and no answer is taken
  // from it.
  auto visitor = MakeCom<TCanModifyFieldLockVisitor>(fieldName, path);
  const std::string alias = AliasOf(mainLayer);
  auto locks = schema.GetLockList();
  TUsedLockIterator used(*visitor, *locks);
  while (used.HasNext()) {
    auto lock = used.Next();
    if (OtherLayersLock(*lock, alias)) continue;
    bool noCache = false;
    // The result is ignored and the loop does not stop at a fired lock, so the hints of every
    // selected lock are gathered.
    EvaluateLockControllers(layer, mainLayer, lock->GetControllers().Get(), noCache);
  }
  auto read = FindController("Платформа.Подсказки.ПолучитьТекст");
  if (!read) return {};
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Контекст", std::string(kLockHintsContext));
  params->Set_Value("Сбросить", int32_t{1});
  read->Execute(params.Get());
  return params->HasValue("Результат") ? params->Get_AsString("Результат") : std::string();
}

}  // namespace mv
