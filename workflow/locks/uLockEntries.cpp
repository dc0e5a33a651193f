/*
 * Turns lock metadata into lock objects and keeps a lock's entry lists and its field name index in
 * step. CreateFromMeta copies the rows into two fresh lists, connects the handlers to a new
 * controller set and passes all three to the constructor, which indexes the fields. From then on
 * field entries must go in and out through AddFieldInfo and RemoveFieldInfo, because a direct
 * change to the shared list does not reach the index. Operation entries have no index and are
 * searched in their list on each request.
 */
#include "workflow/locks/uLockEntries.h"

#include "engine/components/uControllerConnections.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "workflow/locks/uLockCtrls.h"
#include "workflow/locks/uLockMetaItf.h"

namespace mv {

TSimpleLockInfo::TSimpleLockInfo(std::string name, int32_t order, ComPtr<IList> fieldInfos, ComPtr<IList> actionInfos,
                                 ComPtr<ILockController> controllers)
    : fieldInfos_(std::move(fieldInfos)),
      actionInfos_(std::move(actionInfos)),
      controllers_(std::move(controllers)),
      name_(std::move(name)),
      order_(order) {
  // Tests the members, since the parameters have already been moved from, and does so before
  // RebuildFieldIndex dereferences fieldInfos_.
  if (!fieldInfos_ || !actionInfos_ || !controllers_)
    throw EBaseException("", "TSimpleLockInfo.Create: Неверные параметры!");
  RebuildFieldIndex();
}

ComPtr<TSimpleLockInfo> TSimpleLockInfo::CreateFromMeta(ILockMetaRec& record) {
  auto fields = MakeCom<TArrayList>();
  auto fieldRows = record.GetFieldLocks();
  for (int32_t i = 0; i < fieldRows->Size(); ++i) {
    auto row = QueryAs<ILockFieldMetaRec>(fieldRows->Get(i));
    fields->Add(MakeCom<TSimpleFieldInfo>(row->GetFieldName(), row->GetLockAction()));
  }
  auto actions = MakeCom<TArrayList>();
  auto operationRows = record.GetOperationLocks();
  for (int32_t i = 0; i < operationRows->Size(); ++i) {
    auto row = QueryAs<ILockLayerMetaRec>(operationRows->Get(i));
    actions->Add(MakeCom<TSimpleActionInfo>(row->GetLayerAction(), row->GetLockAction(), row->GetPath()));
  }
  auto controllers = MakeCom<TLockCtrls>();
  auto connections = record.GetHandlerConnections();
  // A null or empty connection list leaves the set unconnected, and such a lock never fires.
  if (connections && connections->Size() > 0) ConnectControllers(controllers.Get(), nullptr, connections.Get(), false);
  auto lock = MakeCom<TSimpleLockInfo>(record.GetName(), record.GetOrder(), fields, actions,
                                       ComPtr<ILockController>(controllers));
  // The constructor takes no alias, so it is filled in here, before anyone else sees the lock.
  lock->layerAlias_ = record.GetLayerAlias();
  return lock;
}

ComPtr<IFieldInfo> TSimpleLockInfo::GetFieldInfo(int32_t index) { return QueryAs<IFieldInfo>(fieldInfos_->Get(index)); }

ComPtr<IActionInfo> TSimpleLockInfo::GetActionInfo(int32_t index) {
  return QueryAs<IActionInfo>(actionInfos_->Get(index));
}

void TSimpleLockInfo::SetAttribute(const std::string& name, const std::string& value) {
  // A name is stored at most once and never with an empty value: setting "" erases the entry, so
  // an empty answer from GetAttribute means that the attribute is absent.
  for (auto it = attributes_.begin(); it != attributes_.end(); ++it) {
    if (!SameText(it->first, name)) continue;
    if (value.empty())
      attributes_.erase(it);
    else
      it->second = value;
    // Leaving at once matters after the erase, which invalidates the iterator.
    return;
  }
  if (!value.empty()) attributes_.emplace_back(name, value);
}

std::string TSimpleLockInfo::GetAttribute(const std::string& name) {
  for (const auto& [key, value] : attributes_)
    if (SameText(key, name)) return value;
  return {};
}

IFieldInfo* TSimpleLockInfo::FindFieldEntry(const std::string& fieldName) const {
  // Field names must match exactly here, while attribute names are compared through SameText.
  auto found = fieldIndex_.find(fieldName);
  return found == fieldIndex_.end() ? nullptr : found->second.Get();
}

ComPtr<IFieldInfo> TSimpleLockInfo::FindFieldInfo(const std::string& fieldName) {
  return ComPtr<IFieldInfo>(FindFieldEntry(fieldName));
}

// The result is a new list, empty when no path is equal, so changing it does not alter the lock.
ComPtr<IList> TSimpleLockInfo::GetActionInfosByPath(const std::string& path) {
  auto found = MakeCom<TArrayList>();
  for (int32_t i = 0; i < actionInfos_->Size(); ++i) {
    auto info = GetActionInfo(i);
    if (info && info->GetPath() == path) found->Add(info);
  }
  return found;
}

void TSimpleLockInfo::AddActionInfo(ComPtr<IActionInfo> info) { actionInfos_->Add(info); }

void TSimpleLockInfo::AddFieldInfo(ComPtr<IFieldInfo> info) {
  fieldInfos_->Add(info);
  // With "X" (action 1) already present, adding "X" (action 2) keeps both in the list, but lookups
  // now find action 2.
  IndexField(info.Get());
}

void TSimpleLockInfo::RemoveActionInfo(IActionInfo* info) {
  const int32_t at = actionInfos_->IndexOf(info);
  if (at < 0) throw EBaseException(ClassName(), "Не удалось удалить объект ActionInfo из блокировки", "RemoveActionInfo");
  actionInfos_->Delete(at);
}

void TSimpleLockInfo::RemoveFieldInfo(IFieldInfo* info) {
  const int32_t at = fieldInfos_->IndexOf(info);
  if (at < 0) throw EBaseException(ClassName(), "Не удалось удалить объект FieldInfo из блокировки", "RemoveFieldInfo");
  fieldInfos_->Delete(at);
  // Erasing just the name would be wrong when two entries share it: with A and then B both named
  // "X", removing B has to bring A back into the index.
  RebuildFieldIndex();
}

void TSimpleLockInfo::IndexField(IFieldInfo* info) {
  if (info) fieldIndex_[info->GetFieldName()] = ComPtr<IFieldInfo>(info);
}

// Walking the list in order leaves the later of two entries of one name in the index.
void TSimpleLockInfo::RebuildFieldIndex() {
  // Without the clear, the names of removed entries would still be found.
  fieldIndex_.clear();
  for (int32_t i = 0; i < fieldInfos_->Size(); ++i) IndexField(GetFieldInfo(i).Get());
}

}  // namespace mv
