/*
 * Keeps a scratch copy of a layer's rows, lets callers change, clear, group and de-duplicate them,
 * and merges the result back into a layer. The constructor builds the data set with its service
 * columns, reads the natural key and the field lists, and only then loads rows, since loading
 * records each row's key. Deletion in the buffer is mostly a mark that the merge later turns into
 * a real deletion. One counter supplies both source ids and the temporary row numbers with which
 * groupings find surplus rows. GroupDataFromBuffer decides once per merge how rows match and which
 * fields are written, then handles the buffer's rows one by one.
 */
#include "sync/uLayerBuffer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <unordered_set>
#include <utility>

#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerImplementatorItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uClsMasks.h"

namespace mv {

using namespace layer_buffer;

// What the buffer reads of one field of the layer's description.
struct TLayerFieldInfo {
  int32_t type = 0;
  int32_t role = 0;
  int32_t aggregation = 0;
  std::string name, clsName, defaultValue, mask;
};

namespace {

constexpr const char* kSender = "TLayerBuffer";
// Nonzero asks the merge to delete the matching layer row. Groupings also put temporary values
// here, so code that tests for 1 and code that tests for nonzero differ while one runs.
constexpr const char* kDeleteMark = "_DeleteRecord_";
constexpr const char* kBufferId = "__BUF_ID__";
constexpr const char* kIsSource = "__IsSrc__";
constexpr const char* kSourceId = "__SRC_ID__";
// Exists in the set CheckForDuplicates returns and not in the buffer; while groups are formed it
// holds their row counts.
constexpr const char* kBufferCount = "__BUF_CNT__";
// LayerGroupDataInternal uses this column twice: first for the count of rows per ID, then as 1 on
// the rows that stay.
constexpr const char* kMinID = "__minID__";
constexpr const char* kKeyMacro = "%LayerNKFields%";
constexpr const char* kSumMacro = "%SumSelfMap%";
constexpr const char* kKeySelfMacro = "%KeySelfMap%";
// Temporary marks of rows being removed or listed.
constexpr int32_t kRemoveMark = 147;
constexpr int32_t kListMark = 149;
// Stops rounding noise from rewriting rows: 1.00000005 against 1.0 differs by 5e-8 and counts as
// unchanged.
constexpr double kFloatTolerance = 1e-7;

constexpr int32_t kReferenceType = 13;
constexpr int32_t kDetailCountType = 15;
constexpr int32_t kTextClassifierType = 22;
constexpr int32_t kOwnerAggregation = 3;

// Edit modes of a layer's customizer in which the merge's rights check refuses everything.
bool EditModeRefuses(uint8_t mode) { return mode == 0 || mode == 2; }

enum class TRight { ModifyField = 1, Insert = 2, Delete = 3 };

// A layer without a description gives an empty list, which later code reads as no restrictions
// known for a field.
std::vector<TLayerFieldInfo> FieldInfosOf(ILayer& layer) {
  std::vector<TLayerFieldInfo> infos;
  ComPtr<ILayerDescription> description = layer.GetDescription();
  if (!description) return infos;
  ComPtr<IList> list = description->Fields()->GetFieldList();
  for (int32_t i = 0; i < list->Size(); ++i)
    if (auto field = QueryAs<ILayerFieldDescription>(list->Get(i)))
      infos.push_back(TLayerFieldInfo{field->Get_FieldType(), field->Get_FieldRole(), field->Get_AggregationType(),
                                 field->Get_FieldName(), field->Get_ClsName(), field->Get_DefaultValue(),
                                 field->Get_Mask()});
  return infos;
}

// The pointer leads into `infos` and holds as long as that vector is unchanged; null means the
// field has no description.
const TLayerFieldInfo* FindInfo(const std::vector<TLayerFieldInfo>& infos, std::string_view name) {
  for (const TLayerFieldInfo& info : infos)
    if (SameText(info.name, name)) return &info;
  return nullptr;
}

// Answers the alias of the component that replaces `alias`, or `alias` itself when the object
// factory offers no replacements.
std::string ResolveAlias(const std::string& alias) {
  auto extension = QueryAs<IComponentCustomizationExtension>(ObjectFactory().Get());
  ComPtr<IComponentCustomization> replacements = extension ? extension->CustomizationProvider() : nullptr;
  bool keepOldHandlers = false;
  return replacements ? replacements->ResolveReplacement(alias, keepOldHandlers) : alias;
}

// Blank items vanish: "A, ,B" gives "A" and "B".
std::vector<std::string> CommaItems(std::string_view text) {
  std::vector<std::string> items;
  for (const std::string& item : SplitText(text, ','))
    if (!Trim(item).empty()) items.push_back(Trim(item));
  return items;
}

std::string JoinNames(const std::vector<std::string>& names, const char* separator) {
  std::string text;
  for (const std::string& name : names) (text.empty() ? text : text += separator) += name;
  return text;
}

// keyList_ is comma-separated for grouping rules, while index and Locate field lists use
// semicolons.
std::string Semicolons(std::string text) {
  std::replace(text.begin(), text.end(), ',', ';');
  return text;
}

void ReplaceExact(std::string& text, std::string_view pattern, std::string_view replacement) {
  // The search resumes behind the inserted text, so a replacement that contains the pattern is not
  // expanded again and the loop ends.
  for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + replacement.size()))
    text.replace(at, pattern.size(), replacement);
}

// Whether the index text ("A;-B") sorts the field descending.
bool DescendingInIndex(std::string_view index, std::string_view fieldName) {
  // For "A;-B" the answer is true for B and false for A; a lone "-" names no field and is passed
  // over.
  for (const std::string& item : SplitText(index, ';')) {
    const std::string key = Trim(item);
    if (key.size() > 1 && key.front() == '-' && SameText(Trim(key.substr(1)), fieldName)) return true;
  }
  return false;
}

// NULL reads as 0, so a row whose delete mark was never set counts as unmarked.
int64_t IntOf(const TField& field, RecBuf record) {
  TSector sector = field.Sector();
  return sector.IsNull(record) ? 0 : sector.AsInteger(record);
}

// A small work table of row number and mark, in which groupings work out which buffer rows are
// surplus.
std::unique_ptr<TStaticSet> MarksDataSet() {
  auto marks = std::make_unique<TStaticSet>();
  marks->AddField(kBufferId, FieldType::Integer);
  marks->AddField(kDeleteMark, FieldType::Integer);
  marks->Open();
  return marks;
}

// Keeps only the rows of `set` whose integer field `name` is not NULL and passes `keep`.
template <class Keep>
void KeepRowsWhere(TStaticSet& set, const char* name, Keep keep) {
  TSector sector = set.SectorByName(name);
  set.Relation().RemoveRecordsIf([&](RecBuf r) { return sector.IsNull(r) || !keep(sector.AsInteger(r)); });
  // The rows were removed in the relation beneath the data set, so the set has to be brought in
  // line before it is used again.
  set.Synchronize();
}

void KeepRowsWith(TStaticSet& set, const char* name, int64_t value) {
  KeepRowsWhere(set, name, [value](int64_t held) { return held == value; });
}

// Whether the buffer value B, not NULL, differs from the layer value T so that the merge writes it.
bool ValueDiffers(const TField& target, const Variant& bufferValue) {
  // A value always replaces NULL; without this line the float branch below would compare against a
  // missing number.
  if (target.IsNull()) return true;
  if (target.DataType() == FieldType::Float) return std::fabs(bufferValue.AsDouble() - target.AsFloat()) > kFloatTolerance;
  return bufferValue.Compare(target.Value()) != 0;
}

// A layer without a customizer grants everything. Otherwise the edit mode is asked first and can
// refuse all three rights at once.
bool RightGranted(ILayer& layer, TStaticSet& target, const std::vector<TLayerFieldInfo>& infos, TRight right,
                  const std::string& fieldName) {
  ComPtr<ILayerCustomizer> customizer = layer.GetCustomizer();
  if (!customizer) return true;
  if (EditModeRefuses(customizer->GetEditMode())) return false;
  switch (right) {
    case TRight::ModifyField:
      // A field the description does not know has no rule to ask about and may be written.
      return !FindInfo(infos, fieldName) || customizer->CanModifyField(fieldName, &target, true);
    case TRight::Insert: return customizer->CanInsert();
    case TRight::Delete: return customizer->CanDelete();
  }
  return true;
}

}  // namespace

// Numbers the visible rows in the buffer's order (`__BUF_ID__` from the counter) and sets the
// numbers back to NULL when it goes, also on failure.
class TLayerBuffer::TNumbering {
 public:
  // low_ takes the counter before any number is given out. With the counter at 5 and three visible
  // rows, low_ is 5, the rows get 5, 6 and 7, and the counter moves on to 8.
  explicit TNumbering(TLayerBuffer& buffer) : buffer_(buffer), low_(buffer.counter_) {
    Clear();
    TSector sector = buffer_.bufferId_->Sector();
    for (RecBuf record : buffer_.data_->VisibleRecords()) sector.SetInteger(record, buffer_.counter_++);
  }
  ~TNumbering() { Clear(); }
  TNumbering(const TNumbering&) = delete;
  TNumbering& operator=(const TNumbering&) = delete;

  // The numbered rows, in descending number order: a grouping takes the values of a group's
  // last source row, which is so the group's first row in the buffer's order.
  void Restrict() {
    // Callers must hold a TViewGuard, as the index and the filter set here would otherwise stay on
    // the buffer.
    buffer_.data_->SetIndexFieldNames(std::string("-") + kBufferId);
    TSector sector = buffer_.bufferId_->Sector();
    const int64_t low = low_;
    TStaticSet& data = *buffer_.data_;
    // The sector and the lower bound are captured by value because the handler is stored in the
    // data set and outlives this function.
    data.SetOnFilterRecord(
        [sector, low](TStaticSet&, RecBuf record) { return !sector.IsNull(record) && sector.AsInteger(record) >= low; });
    data.SetFiltered(true);
    // The numbers shown are never NULL: the view is sorted now without the buffer's own comparison,
    // which would keep the set from counting the numbers into place.
    TStaticSet::CompareHandler compare = std::exchange(data.OnCompareValues, {});
    try {
      data.ViewRecords();
    } catch (...) {
      // The handler has to come back on failure too, or later sorts would place rows without a
      // value differently.
      data.OnCompareValues = std::move(compare);
      throw;
    }
    data.OnCompareValues = std::move(compare);
  }

 private:
  void Clear() {
    TSector sector = buffer_.bufferId_->Sector();
    // Walks all the record buffers instead of the visible ones, since a row hidden by a filter may
    // carry a number as well.
    for (RecBuf record : buffer_.data_->RecordBuffers()) sector.Clear(record);
  }

  TLayerBuffer& buffer_;
  int64_t low_;
};

// --- creation ---

TLayerBuffer::TLayerBuffer(ILayer& layer, int32_t mode) : data_(std::make_unique<TStaticSet>()) {
  TStaticSet* source = layer.GetData();
  if (!source) throw EIllegalArgumentException(kSender, "У слоя нет набора данных", "Create");
  // The order matters: the key fields are looked up in the data set built here, and loading needs
  // both the key and the handlers.
  BuildDataSet(*source, mode);
  ReadNaturalKey(layer);
  ReadFieldLists(layer);
  if ((mode & kLoadRows) != 0) {
    // Must exist before Load, which stores each row's key when it finds this map. Without a key or
    // source ids there is nothing to remember it by.
    if ((mode & kSourceIds) != 0 && KeyCount() > 0) loadedKeys_.emplace();
    Load(*source, false);
  }
}

TLayerBuffer::~TLayerBuffer() = default;

void TLayerBuffer::BuildDataSet(TStaticSet& source, int32_t mode) {
  data_->AssignFields(source);
  const bool keepRequired = (mode & kKeepRequired) != 0;
  // Deleted rows stay in the store (cached updates) and in the view (every update kind shown).
  data_->SetOptions(SetOptions::CachedUpdates | (keepRequired ? SetOptions::CheckRequired : 0));
  // The buffer is its caller's scratch table: every field is writable (what the layer lets change
  // is decided by the merge), and Required only with mode bit 4.
  for (int i = 0; i < data_->FieldCount(); ++i) {
    data_->Fields(i).SetReadOnly(false);
    // A scratch row may stay incomplete; unless the mode asks otherwise, values required by the
    // layer are not demanded here.
    if (!keepRequired) data_->Fields(i).SetRequired(false);
  }
  // The service columns are added while the set is still closed, and their field pointers are kept
  // for the handlers and the merge.
  deleteMark_ = &data_->AddField(kDeleteMark, FieldType::Integer);
  bufferId_ = &data_->AddField(kBufferId, FieldType::Integer);
  isSource_ = &data_->AddField(kIsSource, FieldType::Integer);
  // Stays null without the mode bit; code elsewhere tests this pointer to learn whether rows carry
  // source ids.
  if ((mode & kSourceIds) != 0) sourceId_ = &data_->AddField(kSourceId, FieldType::Integer);
  id_ = data_->FindField("ID");
  data_->Open();
  data_->SetUpdateRecordTypes(UpdateKinds::All);
  InstallHandlers();
}

void TLayerBuffer::InstallHandlers() {
  // Rows without a value come first in the buffer's sorts whichever way a key runs. The set puts
  // NULL lowest and turns the answer round for a descending key, so a NULL met with a value is
  // answered in the key's direction; any other pair compares as usual.
  data_->OnCompareValues = [](TStaticSet& set, const TField& field, RecBuf a, RecBuf b, int& result) {
    const TSector sector = field.Sector();
    const bool aNull = sector.IsNull(a);
    // Two NULLs or two values return false, which leaves the comparison to the set.
    if (aNull == sector.IsNull(b)) return false;
    // With `a` NULL an ascending key answers -1 and puts it first. A descending key answers 1,
    // which the set turns round, so `a` is first again.
    result = aNull != DescendingInIndex(set.IndexFieldNames(), field.FieldName()) ? -1 : 1;
    return true;
  };
  // A row deleted through the dataset stays, delete-marked: a new row is first made an ordinary
  // one, which cached updates keep as deleted instead of dropping it.
  data_->BeforeAction = [this](TStaticSet& set, int action) {
    // Reacts to a deletion started from browsing; in any other state the row is left as it is.
    if (action != SetAction::Delete || set.State() != DataSetState::Browse) return;
    const RecBuf record = set.CurrentRecord();
    if (record == kNoBuffer) return;
    if (set.GetUpdateStatus() == UpdateStatus::Inserted) set.SetUpdateStatus(UpdateStatus::Unmodified);
    deleteMark_->Sector().SetInteger(record, 1);
  };
  data_->OnNewRecord = [this](TStaticSet&) {
    // Appended rows start unmarked, and empty key fields take the layer's defaults, so they hold
    // the same key values that searches put in for missing ones.
    deleteMark_->SetAsInteger(0);
    for (size_t i = 0; i < keyFields_.size(); ++i)
      if (keyFields_[i]->IsNull() && !keyDefaults_[i].empty()) keyFields_[i]->SetAsString(keyDefaults_[i]);
  };
  // A grouping never changes a row's source id, and leaves no row without a delete mark.
  data_->OnRecordPumped = [this](TStaticSet& set, RecBuf record, int, int) {
    TSector mark = deleteMark_->Sector();
    if (mark.IsNull(record)) mark.SetInteger(record, 0);
    if (!sourceId_) return;
    // A grouping may have overwritten the column, so the id is restored from the map. The
    // generation check keeps the id of a removed row from reaching a later row in the same record
    // buffer.
    auto known = sourceIds_.find(record);
    if (known != sourceIds_.end() && known->second.first == set.Relation().Generation(record))
      sourceId_->Sector().SetInteger(record, known->second.second);
  };
}

// Works out the fields that identify a row. The names, fields and defaults go into parallel
// vectors, so an index into one must be valid for the others.
void TLayerBuffer::ReadNaturalKey(ILayer& layer) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  if (!description) return;
  const std::vector<TLayerFieldInfo> infos = FieldInfosOf(layer);
  ComPtr<ILayer> header = layer.GetCaption();
  bool ownKey = false;
  // The extended list is the starting point; a detail that refers to its header through an owner
  // reference uses its plain list instead.
  std::string list = description->GetExtendedNaturalKeyStoreList();
  if (header) {
    const std::string headerAlias = header->GetDescription()->Get_Alias();
    for (const TLayerFieldInfo& info : infos)
      if (info.type == kReferenceType && info.aggregation == kOwnerAggregation &&
          SameText(ResolveAlias(info.clsName), headerAlias)) {
        list = description->GetNaturalKeyStoreList();
        // Later keeps the header-fixed fields in the key, because this list is the detail's own
        // and is taken whole.
        ownKey = true;
        break;
      }
  }
  std::vector<std::string> names = CommaItems(list);
  ComPtr<IVariables> context = layer.GetContextParams();
  // Some contexts select several variants of one row, so the field that tells them apart joins the
  // key, provided the layer's data has it.
  if (!names.empty() && context) {
    TStaticSet& layerData = *layer.GetData();
    if (context->Has("$BudgetRef") && context->Get("$BudgetRef").AsString() == "-1" && layerData.FindField("BudgetRef"))
      names.push_back("BudgetRef");
    if (context->Has("$Modification.ВыбратьПоправкиСОсновнымиДанными") && layerData.FindField("UpdateGroupIndex"))
      names.push_back("UpdateGroupIndex");
    // The parameter must be present and hold non-empty text; its mere presence does not add the
    // field.
    if (context->Has("$Version.ВыбратьБезОграничений") && !context->Get("$Version.ВыбратьБезОграничений").IsNullOrEmpty() &&
        !context->Get("$Version.ВыбратьБезОграничений").AsString().empty() && layerData.FindField("LayerVersion"))
      names.push_back("LayerVersion");
  }
  // A detail's key fields that its header fixes are no part of the key.
  if (header && !ownKey && context)
    std::erase_if(names, [&](const std::string& name) { return context->Has("$Layer." + name); });
  keyNames_ = names;
  keyList_ = JoinNames(names, ",");
  for (const std::string& name : keyNames_) {
    keyFields_.push_back(&data_->FieldByName(name));
    std::string defaultValue;
    if (const TLayerFieldInfo* info = FindInfo(infos, name)) {
      defaultValue = info->defaultValue;
      // Such a default is written with its mask, which is removed so that it can be compared with
      // stored values.
      if (info->type == kTextClassifierType && !info->mask.empty() && !defaultValue.empty())
        defaultValue = UnFormatClsStr(defaultValue, info->mask);
      // Builds the text for %KeySelfMap%: keys A and B give "A=A; B=B; ".
      keySelfMap_ += name + "=" + name + "; ";
    }
    // Pushed even when empty, to keep this vector in step with keyFields_.
    keyDefaults_.push_back(defaultValue);
  }
}

// Fills two lists at once: the fields a merge leaves alone by default, and the text for
// %SumSelfMap%, where a field Amount adds "Amount=sum(Amount); ".
void TLayerBuffer::ReadFieldLists(ILayer& layer) {
  for (const TLayerFieldInfo& info : FieldInfosOf(layer)) {
    if (info.role == 0 || info.role == -1 || info.type == kDetailCountType) systemFields_->Add(info.name);
    if ((info.type == 4 || info.type == 23) && (info.role == 1 || info.role == 2))
      sumSelfMap_ += info.name + "=sum(" + info.name + "); ";
  }
}

// --- loading ---

void TLayerBuffer::Load(TStaticSet& source, bool byID) {
  // With source ids and no match by ID the rule reads "keys=*; __SRC_ID__=NULL;__IsSrc__=1;". The
  // source flag lets the merge tell rows that exist in a layer from rows made in the buffer.
  std::string rule = std::string("keys=") + (byID ? "ID" : "*") + "; ";
  // NULL singles out the new arrivals for the loop below; rows that already had an id get it back
  // from the OnRecordPumped handler.
  if (sourceId_) rule += std::string(kSourceId) + "=NULL;";
  rule += std::string(kIsSource) + "=1;";
  data_->GroupData(&source, rule);
  if (!sourceId_) return;
  TViewGuard view(*data_);
  // A filter or a sort set by the caller must not hide rows from numbering; the guard above covers
  // the change of view.
  ShowEveryRow();
  TSector sector = sourceId_->Sector();
  for (RecBuf record : data_->VisibleRecords()) {
    if (!sector.IsNull(record)) continue;
    RememberSourceId(record, counter_);
    // Keeps the key as loaded, so that the merge can find the layer's row after the key was edited
    // in the buffer.
    if (loadedKeys_) (*loadedKeys_)[counter_] = KeyValuesOf(record);
    ++counter_;
  }
}

void TLayerBuffer::AppendData(TStaticSet& source, bool byID) { Load(source, byID); }

void TLayerBuffer::ShowEveryRow() {
  data_->ResetView(ViewReset::All);
  // Set again after the reset so that rows deleted through the data set, which cached updates
  // retain, show as well. Callers hold a TViewGuard.
  data_->SetUpdateRecordTypes(UpdateKinds::All);
}

// Writes the id in two places: the column for readers and the map from which OnRecordPumped
// restores it. Writing the column alone would lose the id at the next grouping.
void TLayerBuffer::RememberSourceId(RecBuf record, int64_t id) {
  sourceId_->Sector().SetInteger(record, id);
  sourceIds_[record] = {data_->Relation().Generation(record), id};
}

std::vector<Variant> TLayerBuffer::KeyValuesOf(RecBuf record) const {
  std::vector<Variant> values;
  for (TField* field : keyFields_) values.push_back(field->Sector().AsVariant(record));
  return values;
}

// --- keys ---

Variant TLayerBuffer::GetKeyValues(bool original) {
  // The key as loaded is available for rows with a source id; for others, and for ids not in the
  // map, the current values answer instead.
  if (original && loadedKeys_ && sourceId_ && !sourceId_->IsNull()) {
    auto stored = loadedKeys_->find(sourceId_->AsInteger());
    if (stored != loadedKeys_->end()) return Variant::MakeArray(stored->second);
  }
  std::vector<Variant> values;
  for (TField* field : keyFields_) values.push_back(field->Value());
  return Variant::MakeArray(std::move(values));
}

// A layer without a key finds nothing and reports false. A key of one field takes the bare value,
// a longer one an array in the order of keyList_.
bool TLayerBuffer::LocateByKeys(const Variant& keyValues) {
  if (keyFields_.empty()) return false;
  LocateOptions options;
  options.caseInsensitive = true;
  if (keyFields_.size() == 1) return data_->Locate(keyList_, keyValues, options);
  // A wrong count would pair values with the wrong fields, so it raises instead of searching.
  if (!keyValues.IsArray() || keyValues.Array().Count() != KeyCount())
    throw EBaseException(kSender, "Ожидался массив ключей (" + keyList_ + ")", "LocateByKeys");
  return data_->Locate(Semicolons(keyList_), keyValues, options);
}

Variant TLayerBuffer::Attribute(const std::string& name) const { return data_->FieldByName(name).Value(); }

void TLayerBuffer::SetAttribute(const std::string& name, const Variant& value) { data_->FieldByName(name).SetValue(value); }

// --- field lists ---

const std::shared_ptr<TNameList>& TLayerBuffer::UpdatableFields() {
  // Created on first use. An empty list means the merge picks fields by its own rules.
  if (!updatableFields_) updatableFields_ = std::make_shared<TNameList>(false);
  return updatableFields_;
}

// Fields taken off this list are no longer skipped as system fields by the merge, though its other
// rules still apply to them.
void TLayerBuffer::RemoveSystemFields(const std::string& commaNames) {
  for (const std::string& name : CommaItems(commaNames)) systemFields_->Remove(name);
}

void TLayerBuffer::SetNullInRows(const std::vector<std::string>& names, const std::vector<RecBuf>& rows) {
  for (const std::string& name : names) {
    // "*" stands for every field in the list of cleared fields and is no column that could be set
    // to NULL.
    if (name == "*") continue;
    TSector sector = data_->FieldByName(name).Sector();
    for (RecBuf record : rows) sector.Clear(record);
  }
  // The values were written past the data set, so it is synchronized once after the loops.
  data_->Synchronize();
}

void TLayerBuffer::ClearFields(const std::string& fieldNames, bool revert, int32_t allRecords) {
  // The low four bits choose the rows and a separate flag asks for the values to become NULL at
  // once. Clearing itself is a note for the merge, which otherwise ignores NULL values of the
  // buffer.
  const int32_t code = allRecords & 0xF;
  const bool setNull = (allRecords & kClearSetNull) != 0;
  const std::vector<std::string> names = CommaItems(fieldNames);
  data_->CheckBrowseMode();
  if (code == kClearListed) {
    // Here the names go on or off one list for the whole buffer, and no row needs an identifying
    // number.
    for (const std::string& name : names) revert ? (void)clearedInAllRows_.Remove(name) : (void)clearedInAllRows_.Add(name);
    if (setNull) SetNullInRows(names, data_->VisibleRecords());
    return;
  }
  if (code != kClearCurrentRow && code != kClearEveryRow) return;
  // Notes are kept by number and not by record; the source id is preferred, with the ID field as
  // the fallback.
  TField* rowKey = sourceId_ ? sourceId_ : id_;
  if (!rowKey) throw EBaseException(kSender, "В данных нет поля ID, обнуление отдельных записей невозможно", "ClearFields");
  std::vector<RecBuf> rows;
  if (code == kClearEveryRow) {
    rows = data_->VisibleRecords();
  } else if (data_->CurrentRecord() != kNoBuffer) {
    rows.push_back(data_->CurrentRecord());
  }
  if (setNull) SetNullInRows(names, rows);
  TSector key = rowKey->Sector();
  for (RecBuf record : rows) {
    // A row without a number gets the next one from the counter, or its note could not be found
    // again.
    if (key.IsNull(record)) {
      if (rowKey == sourceId_) {
        // Goes through the map so that a later grouping cannot lose the id and with it the row's
        // note.
        RememberSourceId(record, counter_);
      } else {
        key.SetInteger(record, counter_);
      }
      ++counter_;
    }
    const int64_t id = key.AsInteger(record);
    TNameList list(false);
    if (auto entry = rowCleared_.find(id); entry != rowCleared_.end()) list.SetCommaText(entry->second);
    for (const std::string& name : names) {
      // Names are stored in upper case because IsCleared looks for them that way.
      const std::string upper = UpperCase(name);
      if (revert) {
        list.Remove(upper);
      } else if (!list.Contains(upper)) {
        list.Add(upper);
      }
    }
    // An empty note is removed instead of stored: a row with a note ignores the buffer-wide list,
    // and without one the list applies again.
    if (list.Count() == 0) {
      rowCleared_.erase(id);
    } else {
      rowCleared_[id] = list.CommaText();
    }
  }
}

bool TLayerBuffer::IsCleared(RecBuf record, const std::string& fieldName) const {
  TField* rowKey = sourceId_ ? sourceId_ : id_;
  if (rowKey && !rowKey->Sector().IsNull(record)) {
    auto entry = rowCleared_.find(rowKey->Sector().AsInteger(record));
    // The row's note alone decides when there is one. With the note "A,B" and field "b", ",B," is
    // found in ",A,B,"; the added commas keep "A" from matching inside "AB".
    if (entry != rowCleared_.end()) return ("," + entry->second + ",").find("," + UpperCase(fieldName) + ",") != std::string::npos;
  }
  return clearedInAllRows_.Contains(fieldName) || clearedInAllRows_.Contains("*");
}

// --- rows ---

bool TLayerBuffer::CreateRecord(TFieldValues values, int32_t alwaysCreate) {
  // Returns a pointer into `values`, so a caller can tell a name that was not given from one given
  // as NULL.
  auto valueOf = [&values](std::string_view name) -> const Variant* {
    for (const auto& [key, value] : values)
      if (SameText(key, name)) return &value;
    return nullptr;
  };
  bool isNew = false;
  // 1 appends without searching; 0 appends a missing row and leaves an existing one alone; 3
  // appends or edits; 4 edits existing rows only. Other codes just report whether the row is
  // missing.
  if (alwaysCreate != 1) {
    LocateOptions options;
    const Variant* id = valueOf("ID");
    bool found = false;
    // A given ID takes precedence over the natural key; without either there is nothing to search
    // by and the call raises.
    if (KeyCount() > 0 && !id) {
      options.caseInsensitive = true;
      std::vector<Variant> keys;
      for (size_t i = 0; i < keyNames_.size(); ++i) {
        const Variant* given = valueOf(keyNames_[i]);
        const bool emptyText = !given || given->IsNullOrEmpty() || (given->IsString() && given->AsString().empty());
        // Searches with the default for a missing or empty key value, since that is what a new row
        // would receive.
        keys.push_back(emptyText && !keyDefaults_[i].empty() ? Variant(keyDefaults_[i]) : given ? *given : Variant::Null());
      }
      // A single key is passed as the bare value, several as one array.
      found = data_->Locate(Semicolons(keyList_), keys.size() == 1 ? keys[0] : Variant::MakeArray(keys), options);
    } else if (!id) {
      throw EBaseException(kSender,
                           "TLayerBuffer::CreateRecord: Отсутствует натуральный ключ в слое. Либо передавайте в параметрах ID "
                           "для сопоставления, либо всегда добавляйте запись с AlwaysCreate==1.",
                           "CreateRecord");
    } else {
      found = data_->Locate("ID", *id, options);
    }
    isNew = !found;
  }
  const bool append = alwaysCreate == 1 || (isNew && (alwaysCreate == 0 || alwaysCreate == 3));
  const bool edit = !isNew && (alwaysCreate == 3 || alwaysCreate == 4);
  // With code 1 nothing was searched, so the result is false even though a row is appended; here
  // it tells whether an existing row was left alone or a missing one skipped.
  if (!append && !edit) return isNew;
  append ? data_->Append() : data_->Edit();
  try {
    for (const auto& [name, value] : values) data_->FieldByName(name).SetValue(value);
    data_->Post();
  } catch (...) {
    // An unknown field name or a refused value would otherwise leave the set in its edit state.
    data_->Cancel();
    throw;
  }
  return isNew;
}

// Takes the row out of the store without a delete mark, so the merge learns nothing of it and the
// layer's row stays.
void TLayerBuffer::RemoveRecord() {
  if (data_->State() == DataSetState::Edit || data_->State() == DataSetState::Insert) data_->Cancel();
  const RecBuf record = data_->CurrentRecord();
  if (record == kNoBuffer) return;
  // The record buffer may serve another row later, which must not inherit this entry.
  sourceIds_.erase(record);
  data_->Relation().RemoveRecord(record);
  data_->Synchronize();
}

// --- grouping ---

std::string TLayerBuffer::ExpandMacros(const std::string& rule) const {
  // For keys A and B and a summed field Amount, "keys=%LayerNKFields%; %SumSelfMap%" becomes
  // "keys=A,B; Amount=sum(Amount); ".
  std::string text = rule;
  if (text.find(kKeyMacro) != std::string::npos) ReplaceTextAll(text, kKeyMacro, keyList_);
  if (text.find(kSumMacro) != std::string::npos) ReplaceExact(text, kSumMacro, sumSelfMap_);
  if (text.find(kKeySelfMacro) != std::string::npos) ReplaceExact(text, kKeySelfMacro, keySelfMap_);
  return text;
}

void TLayerBuffer::GroupData(TStaticSet* source, const std::string& rule) { data_->GroupData(source, ExpandMacros(rule)); }

void TLayerBuffer::MarkFromSurplus(TStaticSet& surplus, int32_t mark) {
  // Rows meet by their temporary number, so a TNumbering must still be alive. The rule adds no
  // rows and changes no field but the mark.
  data_->GroupData(&surplus, std::string("keys=") + kBufferId + "; default=false; insert=false; " + kDeleteMark + "=" +
                                 std::to_string(mark) + ";");
}

void TLayerBuffer::RemoveMarked(int32_t mark) {
  TSector sector = deleteMark_->Sector();
  data_->Relation().RemoveRecordsIf([&](RecBuf r) {
    const bool remove = !sector.IsNull(r) && sector.AsInteger(r) == mark;
    // Erased together with the row, so that the map keeps no id for a record that is gone.
    if (remove) sourceIds_.erase(r);
    return remove;
  });
  data_->Synchronize();
}

void TLayerBuffer::GroupDataInternal(const std::string& mapping, bool removeRecords) {
  data_->CheckBrowseMode();
  // Lives to the end of the method, because every step below joins rows by these numbers.
  TNumbering numbering(*this);
  const std::string rule = mapping.empty() ? mapping : ExpandMacros(mapping);
  TStaticSet groups;
  groups.AssignFields(*data_);
  groups.Open();
  std::unique_ptr<TStaticSet> marks = MarksDataSet();
  {
    TViewGuard view(*data_);
    numbering.Restrict();
    // Each group carries the smallest number of its rows, which names the row that will hold the
    // result. If rows 5, 6 and 7 are visible and 5 and 7 form a group, the groups carry 5 and 6.
    groups.GroupData(data_.get(), rule + "; " + kBufferId + "=min(" + kBufferId + ")");
    // Lists every numbered row as surplus at first; the next grouping takes the kept ones back.
    marks->GroupData(data_.get(), std::string("keys=") + kBufferId + "; default=false; " + kBufferId + "=" + kBufferId + "; " +
                                      kDeleteMark + "=1;");
  }
  // In the example 5 and 6 drop to 0 and row 7 keeps its 1.
  marks->GroupData(&groups, std::string("keys=") + kBufferId + "; default=false; " + kBufferId + "=" + kBufferId + "; " +
                                kDeleteMark + "=0;");
  // Runs after the view block has closed, without its filter and sort. The grouped values
  // overwrite the kept rows, and no rows are added.
  data_->GroupData(&groups, std::string("keys=") + kBufferId + "; default=true; insert=false; ");
  KeepRowsWith(*marks, kDeleteMark, 1);
  if (removeRecords) {
    // A separate mark keeps rows the caller had already marked 1 for deletion from being removed
    // along with the surplus.
    MarkFromSurplus(*marks, kRemoveMark);
    RemoveMarked(kRemoveMark);
  } else {
    MarkFromSurplus(*marks, 1);
  }
}

std::unique_ptr<TStaticSet> TLayerBuffer::CheckForDuplicates(int32_t action, const std::string& mapping) {
  if (KeyCount() == 0)
    throw EBaseException(kSender,
                         "TLayerBuffer::CheckForDuplicates - у слоя отсутствует натуральный ключ, проверка дубликатов "
                         "невозможна. ",
                         "CheckForDuplicates");
  data_->CheckBrowseMode();
  TNumbering numbering(*this);
  const std::string rule = mapping.empty() ? mapping : ExpandMacros(mapping);
  auto groups = std::make_unique<TStaticSet>();
  // Starts with the buffer's fields because the same set is emptied later and returned with the
  // surplus rows.
  groups->AssignFields(*data_);
  groups->AddField(kBufferCount, FieldType::Integer);
  groups->Open();
  std::unique_ptr<TStaticSet> marks = MarksDataSet();
  {
    TViewGuard view(*data_);
    numbering.Restrict();
    // Groups by the natural key, adds the caller's mapping if there is one, and notes each group's
    // first row number and size.
    groups->GroupData(data_.get(), "keys=" + keyList_ + "; " + (rule.empty() ? "" : rule + "; ") + kBufferId + "=min(" +
                                       kBufferId + "); " + kBufferCount + "=count(" + kBufferId + ");");
    marks->GroupData(data_.get(), std::string("keys=") + kBufferId + "; default=false; " + kBufferId + "=" + kBufferId + "; " +
                                      kDeleteMark + "=1;");
  }
  marks->GroupData(groups.get(), std::string("keys=") + kBufferId + "; default=false; " + kBufferId + "=" + kBufferId + "; " +
                                     kDeleteMark + "=0;");
  KeepRowsWith(*marks, kDeleteMark, 1);
  // Null means no duplicates, so a caller must test the result before using it.
  if (marks->IsEmpty()) return nullptr;
  if ((action == 1 || action == 2) && !rule.empty()) {
    // Groups of one row have nothing to combine, so their rows are not rewritten.
    KeepRowsWhere(*groups, kBufferCount, [](int64_t count) { return count > 1; });
    // Writes the combined values into the kept row of each group. It happens for actions 1 and 2
    // with a mapping; otherwise the kept row stays as it was.
    data_->GroupData(groups.get(), std::string("keys=") + kBufferId + "; default=true; insert=false; ");
  }
  // The surplus rows themselves, with every column of the buffer, in the buffer's order: only
  // they are copied.
  std::unordered_set<int64_t> surplus;
  const TSector markedNumber = marks->SectorByName(kBufferId);
  for (RecBuf record : marks->VisibleRecords()) surplus.insert(markedNumber.AsInteger(record));
  // The groups have served their purpose, and the set is emptied to take the surplus rows.
  groups->Relation().ClearRecords();
  groups->Synchronize();
  {
    TViewGuard view(*data_);
    const TSector number = bufferId_->Sector();
    // The filter refers to local variables, and the guard around this block ends its use before
    // they go.
    data_->SetOnFilterRecord(
        [&](TStaticSet&, RecBuf record) { return !number.IsNull(record) && surplus.contains(number.AsInteger(record)); });
    data_->SetFiltered(true);
    groups->GroupData(data_.get(), "keys=*");
  }
  // Gives the returned copies their own mark, which tells them from rows marked for deletion; the
  // buffer is not touched.
  groups->GroupData(marks.get(), std::string("keys=") + kBufferId + "; default=false; insert=false; " + kDeleteMark + "=" +
                                     std::to_string(kListMark) + ";");
  // The buffer changes after the rows were copied, so the result shows them as they were. For
  // actions other than 1 and 2 the surplus stays in the buffer unmarked.
  if (action == 1) MarkFromSurplus(*marks, 1);
  if (action == 2) {
    MarkFromSurplus(*marks, kRemoveMark);
    RemoveMarked(kRemoveMark);
  }
  return groups;
}

void TLayerBuffer::AddIntegerField(const std::string& name) {
  // Adding a column means closing and reopening the set, so rows are not allowed at this point.
  // The update kinds are then set again, as after the first opening.
  if (!data_->IsEmpty()) throw EBaseException(kSender, "Поле добавляется только в пустой буфер", "AddIntegerField");
  data_->Close();
  data_->AddField(name, FieldType::Integer);
  data_->Open();
  data_->SetUpdateRecordTypes(UpdateKinds::All);
}

// --- the merge ---

namespace {

// Finds the layer's row for a merged row's key as a search of the layer sorted by the key
// fields would: the first shown row whose key fields compare equal to the key (Variant::Compare;
// texts byte for byte, NULL only with NULL), the rows the layer showed when the merge began before
// those the merge appended; rows deleted since are passed over. The layer stays unsorted while
// the merge runs, so that an appended row is not placed among all the others.
//
// Keys of texts and numbers are found through a hash of their values; a key whose values no hash
// can stand for as the comparison would (a text sought in a number field, a field of another
// kind) is sought by a walk over the shown rows.
class TMergeLookup {
 public:
  // Columns are held in the order of the field list, and every key passed to Find must follow the
  // same order.
  TMergeLookup(TStaticSet& target, const std::string& fieldNames) : target_(target) {
    for (const std::string& name : SplitText(fieldNames, ';'))
      columns_.push_back(&target.Relation().ColumnAt(target.FieldByName(Trim(name)).Index()));
    // One column of another kind turns hashing off for the whole lookup, because a code has to
    // cover the full key.
    hashed_ = std::all_of(columns_.begin(), columns_.end(), [](const Column* column) { return Hashable(column->Kind()); });
    const std::vector<RecBuf>& shown = target.ViewRecords();
    if (hashed_) rows_.reserve(shown.size() * 2);  // room for as many rows appended again
    for (RecBuf record : shown)
      if (hashed_) Add(record);
  }

  // Makes the row current; false when there is none.
  bool Find(const std::vector<Variant>& key) {
    // A key without a code is sought by the walk, while the hash stays in use for other keys.
    if (!hashed_ || !EncodeKey(key, code_)) return Walk(key);
    auto rows = rows_.find(code_);
    if (rows == rows_.end()) return false;
    // Moving to a row fails when it was deleted since; the other rows of the same key are then
    // tried in their order.
    if (target_.GotoRecord(rows->second.first)) return true;
    for (RecBuf record : rows->second.more)
      if (target_.GotoRecord(record)) return true;
    return false;
  }

  // The current row was appended by the merge.
  void Appended() {
    // Expects the appended row to be current, as it is right after Post. A later buffer row with
    // the same key will then find it.
    const RecBuf record = target_.CurrentRecord();
    if (record != kNoBuffer && hashed_) Add(record);
  }

 private:
  static bool Hashable(StorageKind kind) {
    return kind == StorageKind::Text || kind == StorageKind::Int32 || kind == StorageKind::Int64 ||
           kind == StorageKind::Float64;
  }

  // Appends a number's code: whole numbers by their value, others by their bits, so that equal
  // numbers of any type share a code. False for what doubles compare loosely (NaN, beyond 2^53).
  static bool EncodeNumber(double value, std::string& code) {
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (std::isnan(value) || std::fabs(value) >= kExact) return false;
    // 5 as an integer and 5.0 as a double both give "I" and the bytes of 5, and -0.0 shares the
    // code of 0. 2.5 gives "D" and its own bits.
    if (value == std::trunc(value)) {
      const int64_t whole = static_cast<int64_t>(value);
      code += 'I';
      code.append(reinterpret_cast<const char*>(&whole), sizeof whole);
    } else {
      code += 'D';
      code.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    return true;
  }

  // The length goes first in its bytes, so that no two lists of texts share a code.
  static bool EncodeText(std::string_view text, std::string& code) {
    const uint32_t size = static_cast<uint32_t>(text.size());  // a field's text never nears 4 GB
    // Without lengths the keys ("a","bc") and ("ab","c") would both read "abc".
    code += 'S';
    code.append(reinterpret_cast<const char*>(&size), sizeof size);
    code += text;
    return true;
  }

  // Must give the same bytes as EncodeRecord for equal values, or Find would miss rows. A false
  // result may leave a partial code, which the next call clears.
  bool EncodeKey(const std::vector<Variant>& key, std::string& code) const {
    code.clear();
    for (size_t i = 0; i < columns_.size(); ++i) {
      const Variant& value = key[i];
      const VarType type = value.Type();
      double number = 0;
      bool encoded;
      if (type == VarType::Null) {
        code += 'N';
        encoded = true;
      } else if (columns_[i]->Kind() == StorageKind::Text) {
        // An empty variant counts as empty text here; a number sought in a text field gets no code
        // and goes to the walk.
        encoded = type == VarType::String ? EncodeText(value.AsString(), code) : type == VarType::Empty && EncodeText({}, code);
      } else if (type == VarType::Int64) {
        // Conversion may round a large integer, but EncodeNumber refuses everything from 2^53 up,
        // so no rounded value gets a code.
        encoded = EncodeNumber(static_cast<double>(value.AsInt64()), code);
      } else {
        encoded = (type == VarType::Int32 || type == VarType::Double) && value.TryAsDouble(number) && EncodeNumber(number, code);
      }
      if (!encoded) return false;
    }
    return true;
  }

  bool EncodeRecord(RecBuf record, std::string& code) const {
    code.clear();
    for (const Column* column : columns_) {
      if (column->IsNull(record)) {
        code += 'N';
      } else if (column->Kind() == StorageKind::Text) {
        EncodeText(column->Text(record), code);
      } else if (!EncodeNumber(column->Kind() == StorageKind::Float64 ? column->GetFloat(record)
                                                                      : static_cast<double>(column->GetInt(record)),
                               code)) {
        return false;
      }
    }
    return true;
  }

  // A row whose values no code stands for leaves every search to the walk.
  void Add(RecBuf record) {
    // A row without a code could still compare equal to some key, so a hash lacking it would give
    // wrong misses. One such row switches the lookup to walking for good.
    if (!EncodeRecord(record, code_)) {
      hashed_ = false;
      rows_.clear();
      return;
    }
    // The first row of a key stays first and later ones queue behind it, which keeps the order
    // Find relies on.
    auto [rows, added] = rows_.try_emplace(code_, TKeyRows{record, {}});
    if (!added) rows->second.more.push_back(record);
  }

  bool Walk(const std::vector<Variant>& key) {
    // Works on a copy of the list, so that moving the current row cannot disturb the loop. Each
    // search may pass every shown row.
    for (RecBuf record : std::vector<RecBuf>(target_.ViewRecords())) {
      bool equal = true;
      for (size_t i = 0; i < columns_.size() && equal; ++i) equal = columns_[i]->Get(record).Compare(key[i]) == 0;
      if (equal && target_.GotoRecord(record)) return true;
    }
    return false;
  }

  TStaticSet& target_;
  std::vector<const Column*> columns_;
  bool hashed_ = false;
  // The rows of one key in the order they were added; most keys have one, kept without allocating.
  struct TKeyRows {
    RecBuf first;
    std::vector<RecBuf> more;
  };
  std::unordered_map<std::string, TKeyRows> rows_;
  std::string code_;  // reused for every key
};

}  // namespace

// The decisions taken once per merge and read for each row by MergeRow.
struct TLayerBuffer::TMergePlan {
  // With None no row is looked for, so every unmarked buffer row counts as new.
  enum class TMatching { None, ByID, ByKey } matching = TMatching::None;
  std::vector<std::pair<TField*, TField*>> pairs;  // layer field, buffer field
  std::vector<TField*> layerKeys;                   // the layer's key fields (matching by key)
  bool writeID = false;                             // a new layer row takes the buffer row's ID
  bool update = true, insert = true, remove = true;
  // Runs before each insertion into the layer.
  std::function<void()> beforeInsert;
  // The layer's rows by the matching fields (with matching only).
  std::unique_ptr<TMergeLookup> lookup;
};

void TLayerBuffer::GroupDataFromBuffer(ILayer& layer, int32_t flags) {
  if (data_->Relation().RecordCount() == 0) return;
  data_->CheckBrowseMode();
  TStaticSet& target = *layer.GetData();
  const std::vector<TLayerFieldInfo> infos = FieldInfosOf(layer);
  using TMatching = TMergePlan::TMatching;
  TMergePlan plan;
  std::string index;
  // Leaves matching at None. The same happens below when neither a flag nor a natural key says how
  // to match.
  if ((flags & kNoMatching) != 0) {
  } else if ((flags & kMatchByID) != 0) {
    if (!id_) throw EBaseException(kSender, "Выбрано сопоставление по ID, но в слое нет поля ID", "GroupDataFromBuffer");
    plan.matching = TMatching::ByID;
    // New rows take the buffer's ID when the caller listed ID as updatable; otherwise the layer's
    // own ID stands.
    plan.writeID = UpdatableFields()->Contains("ID");
    index = "ID";
  } else if (KeyCount() > 0) {
    for (const std::string& name : keyNames_) {
      TField* layerKey = target.FindField(name);
      if (!layerKey)
        throw EBaseException(kSender, "TLayerBuffer::GroupDataFromBuffer: в слое-приёмнике не найдено ключевое поле " + name,
                             "GroupDataFromBuffer");
      plan.layerKeys.push_back(layerKey);
    }
    plan.matching = TMatching::ByKey;
    index = Semicolons(keyList_);
  }
  // No action flag at all means everything is allowed. As soon as one is given the others must be
  // given too: kAllowInsert alone turns updates and deletions off.
  const int32_t actions = flags & (kAllowUpdate | kAllowInsert | kAllowDelete);
  if (actions != 0) {
    plan.update = (actions & kAllowUpdate) != 0;
    plan.insert = (actions & kAllowInsert) != 0;
    plan.remove = (actions & kAllowDelete) != 0;
  }

  // Which buffer field goes into which layer field.
  const std::shared_ptr<TNameList>& updatable = UpdatableFields();
  const bool everyUpdatable = updatable->Contains("*");
  ComPtr<IVariables> context = layer.GetContextParams();
  const bool detail = static_cast<bool>(layer.GetCaption());
  for (int i = 0; i < target.FieldCount(); ++i) {
    TField& layerField = target.Fields(i);
    TField* bufferField = data_->FindField(layerField.FieldName());
    if (!bufferField) continue;
    const std::string& name = bufferField->FieldName();
    // Key fields are left out of the pairs; MergeRow writes them itself when it inserts a row.
    if (plan.matching == TMatching::ByKey &&
        std::find(keyFields_.begin(), keyFields_.end(), bufferField) != keyFields_.end())
      continue;
    if (plan.matching == TMatching::ByID && SameText(name, "ID")) continue;
    // A listed field is taken at once, past all the tests below. Fields that are not listed go on
    // to those tests only if the list also contains "*".
    if (updatable->Count() > 0) {
      const bool listed = updatable->Contains(name);
      if (listed) plan.pairs.emplace_back(&layerField, bufferField);
      if (listed || !everyUpdatable) continue;
    }
    // A detail's fields fixed by its header come from the context, not from the buffer.
    if (detail && context && context->Has("$Layer." + name)) continue;
    if (SameText(name, "LockCacheFieldForControllers") || SameText(name, "LockCacheField") ||
        name.find("$State") != std::string::npos)
      continue;
    if (systemFields_->Contains(name)) continue;
    // Fields known to the description need a suitable role, while a field without a description
    // passes.
    if (const TLayerFieldInfo* info = FindInfo(infos, name)) {
      const bool valueRole = info->role == 0 || info->role == 1 || info->role == 2;
      if (!valueRole && !((flags & kWithRole4) != 0 && info->role == 4)) continue;
    }
    plan.pairs.emplace_back(&layerField, bufferField);
  }
  // A listed name missing on either side would be skipped silently by the loop above, so it is
  // reported unless the caller opts out.
  if ((flags & kSkipUpdatableCheck) == 0) {
    std::vector<std::string> missing;
    for (const std::string& name : updatable->Texts())
      if (name != "*" && (!target.FindField(name) || !data_->FindField(name))) missing.push_back(name);
    if (!missing.empty())
      throw EBaseException(kSender,
                           "TLayerBuffer::GroupDataFromBuffer: в слое-приёмнике или в буфере отсутствуют следующие "
                           "обновляемые поля: " +
                               JoinNames(missing, ",") + "\r\n" +
                               "Либо скорректируйте список обновляемых полей, либо отключите проверку их наличия",
                           "GroupDataFromBuffer");
  }

  const uint32_t targetOptions = target.Options();
  if ((flags & kNoRequiredCheck) != 0) target.SetOptions(targetOptions & ~SetOptions::CheckRequired);
  // Puts the options back however the method ends, including by an exception from a row.
  struct TRestoreOptions {
    TStaticSet& set;
    uint32_t options;
    ~TRestoreOptions() { set.SetOptions(options); }
  } restoreOptions{target, targetOptions};
  TViewGuard targetView(target);
  // The lookup is built from the shown rows, so the view is opened up first; a filter would make
  // existing rows look new.
  target.ResetView(ViewReset::All);
  if (!index.empty()) plan.lookup = std::make_unique<TMergeLookup>(target, index);
  TViewGuard bufferView(*data_);
  ShowEveryRow();

  // The first insertion draws the IDs of every row still to come at once: at most that many are
  // inserted, and a merge of many new rows must not go to the database for each one's ID.
  const std::vector<RecBuf>& rows = data_->VisibleRecords();
  size_t remaining = rows.size();
  bool reserved = false;
  plan.beforeInsert = [&] {
    // Reserves once, at the first insertion. If 4 of 10 rows were matched before it, 6 IDs are
    // asked for; a single remaining row is left to draw its own.
    if (std::exchange(reserved, true) || remaining < 2) return;
    if (ComPtr<ILayerCustomizer> customizer = layer.GetCustomizer())
      customizer->ReserveRecordIDs(static_cast<int>(std::min<size_t>(remaining, INT_MAX)));
  };
  std::vector<Variant> searched;  // one for all rows: no allocation per row
  for (RecBuf record : rows) {
    searched.clear();
    try {
      MergeRow(layer, target, infos, plan, flags, record, searched);
      --remaining;
    } catch (const std::exception& error) {
      // Drops the half-written row so that the layer is not left in an edit state. Rows merged
      // earlier stay in it.
      if (target.State() == DataSetState::Edit || target.State() == DataSetState::Insert) target.Cancel();
      throw EBaseException(kSender,
                           std::string("TLayerBuffer::GroupDataFromBuffer: ошибка при загрузке данных буфера в слой. \r\n") +
                               error.what() + "\r\n\r\n" + "Запись: " + DescribeRow(record, searched.empty() ? nullptr : &searched),
                           "GroupDataFromBuffer");
    }
  }
}

void TLayerBuffer::MergeRow(ILayer& layer, TStaticSet& target, const std::vector<TLayerFieldInfo>& infos, const TMergePlan& plan,
                            int32_t flags, RecBuf record, std::vector<Variant>& searched) {
  using TMatching = TMergePlan::TMatching;
  // A marked row means a deletion; an unmarked one updates the row it matches or is inserted.
  const bool marked = IntOf(*deleteMark_, record) != 0;
  if (marked) {
    if (!plan.remove) return;
    const bool fromSource = IntOf(*isSource_, record) != 0;
    // Without matching there is no way to tell which layer row to delete. Marked rows made in the
    // buffer itself have none and are passed over.
    if (fromSource && plan.matching == TMatching::None)
      throw EBaseException(kSender,
                           "В слое отсутствует натуральный ключ, удаление записи произвести невозможно. Используйте "
                           "сопоставление по ID.",
                           "GroupDataFromBuffer");
    if (!fromSource) return;
  }
  bool found = false;
  if (plan.matching == TMatching::ByKey) {
    std::optional<std::vector<Variant>> loaded;
    // Prefers the key as it was loaded, which still names the layer's row after an edit in the
    // buffer. A row without a stored key uses its current values, with defaults for empty ones.
    if ((flags & kIgnoreLoadedKeys) == 0 && loadedKeys_ && sourceId_ && !sourceId_->Sector().IsNull(record)) {
      auto stored = loadedKeys_->find(sourceId_->Sector().AsInteger(record));
      if (stored != loadedKeys_->end()) loaded = stored->second;
    }
    if (loaded) {
      searched = *loaded;
    } else {
      for (size_t i = 0; i < keyFields_.size(); ++i) {
        Variant value = keyFields_[i]->Sector().AsVariant(record);
        if (value.IsNullOrEmpty() && !keyDefaults_[i].empty()) value = Variant(keyDefaults_[i]);
        searched.push_back(value);
      }
    }
    found = plan.lookup->Find(searched);
  } else if (plan.matching == TMatching::ByID) {
    searched.push_back(id_->Sector().AsVariant(record));
    found = plan.lookup->Find(searched);
  }
  // Rights are asked when the caller requests it; otherwise every action the plan allows is
  // carried out.
  const auto granted = [&](TRight right, const std::string& field) {
    return (flags & kAskRights) == 0 || RightGranted(layer, target, infos, right, field);
  };
  if (found && marked) {
    // A refused deletion leaves the layer's row and goes on without an error.
    if (granted(TRight::Delete, {})) target.Delete();
    return;
  }
  if (found) {
    if (!plan.update) return;
    // Opens the row even when no value differs, so that it is posted in any case.
    if ((flags & kPostMatched) != 0) target.Edit();
    for (const auto& [layerField, bufferField] : plan.pairs) {
      const Variant value = bufferField->Sector().AsVariant(record);
      // NULL in the buffer means "no value given" and leaves the layer's value alone, unless
      // ClearFields noted the field for this row or for all.
      const bool changes = value.IsNullOrEmpty() ? !layerField->IsNull() && IsCleared(record, bufferField->FieldName())
                                                 : ValueDiffers(*layerField, value);
      if (!changes) continue;
      if (!granted(TRight::ModifyField, layerField->FieldName())) continue;
      // Editing begins at the first real and permitted change, so an unchanged row is not posted.
      if (target.State() != DataSetState::Edit && target.State() != DataSetState::Insert) target.Edit();
      layerField->SetValue(value.IsNullOrEmpty() ? Variant::Null() : value);
    }
    if (target.State() == DataSetState::Edit || target.State() == DataSetState::Insert) target.Post();
    return;
  }
  // Reached when the deletion of a source row was asked for and no layer row matched; the merge
  // stops instead of ignoring it.
  if (marked) throw EBaseException(kSender, "Не найдена запись для удаления", "GroupDataFromBuffer");
  if (!plan.insert || !granted(TRight::Insert, {})) return;
  // Has to precede Append, so that the IDs are reserved before the new row may need one.
  plan.beforeInsert();
  target.Append();
  if (plan.matching == TMatching::ByKey) {
    // Writes the values that were searched for, defaults included, so a later search with the same
    // key finds this row.
    for (size_t i = 0; i < plan.layerKeys.size(); ++i) plan.layerKeys[i]->SetValue(searched[i]);
  } else if (plan.writeID && !searched[0].IsNullOrEmpty()) {
    target.FieldByName("ID").SetValue(searched[0]);
  }
  for (const auto& [layerField, bufferField] : plan.pairs) {
    const Variant value = bufferField->Sector().AsVariant(record);
    if (!value.IsNullOrEmpty()) {
      layerField->SetValue(value);
    } else if (IsCleared(record, bufferField->FieldName())) {
      layerField->SetValue(Variant::Null());
    }
  }
  target.Post();
  // Without this a second buffer row with the same key would be inserted again instead of updating
  // the first.
  if (plan.lookup) plan.lookup->Appended();
}

std::string TLayerBuffer::DescribeRow(RecBuf record, const std::vector<Variant>* searched) const {
  std::string text;
  auto line = [&text](const std::string& name, const std::string& value) { text += "\t" + name + ": " + value + "\r\n"; };
  auto display = [this, record](TField& field) {
    // Makes the field read this record for its display text without moving the buffer's current
    // row.
    data_->InitTempBuffer(record);
    std::string value = field.DisplayText();
    data_->DoneTempBuffer();
    return value;
  };
  if (!keyFields_.empty()) {
    // The failure may have come before the search key was complete, so missing positions show the
    // row's own value.
    for (size_t i = 0; i < keyFields_.size(); ++i)
      line(keyNames_[i], searched && i < searched->size() ? (*searched)[i].AsString() : display(*keyFields_[i]));
  } else if (id_) {
    line("ID", searched && !searched->empty() ? (*searched)[0].AsString() : display(*id_));
  }
  return text;
}

// --- objects handed in ---

TStaticSet* GetDataSetFromIUnknown(IUnknown* object) {
  // Null passes through as null, while an object of no known kind raises at the end. The attempts
  // go from a data set adapter through the layer interfaces to a scripted LayerData member.
  if (!object) return nullptr;
  if (TStaticSet* set = DataSetOfAdapter(object)) return set;
  if (auto implementator = QueryAs<ILayerImplementator>(object)) {
    const Variant native = implementator->GetNativeLayer();
    // A native object that is no layer does not end the search; the next kinds are tried.
    if (ComPtr<ILayer> layer = native.IsUnknown() ? native.AsInterface<ILayer>() : ComPtr<ILayer>()) return layer->GetData();
  }
  if (auto layer = QueryAs<ILayer>(object)) return layer->GetData();
  if (auto dispatch = QueryAs<IDispatch>(object); dispatch && dispatch->HasMember("LayerData")) {
    std::vector<Variant> none;
    const Variant data = dispatch->Invoke("LayerData", DispatchKind::MethodOrPropertyGet, none);
    if (TStaticSet* set = DataSetOfAdapter(data.IfUnknown())) return set;
  }
  throw EBaseException("TLayerBuffer", "GetDataSetFromIUnknown: В Src передан неподходящий объект", "GetDataSetFromIUnknown");
}

// --- collapsing a layer's own rows ---

void LayerGroupDataInternal(IDispatch& layer, const std::string& mapping) {
  // AddIntegerField below raises on a buffer with rows, so the mode passed here must not load any.
  std::vector<Variant> args{Variant(int32_t{0})};
  const Variant made = layer.Invoke("CreateBuffer", DispatchKind::MethodOrPropertyGet, args);
  auto object = QueryAs<ILayerBufferObject>(made.IfUnknown());
  if (!object) throw EBaseException(kSender, "Слой не создал буфер", "LayerGroupDataInternal");
  TLayerBuffer& buffer = object->Buffer();
  TNameList& systemFields = *buffer.SystemFields();
  // Fields the mapping assigns must reach the layer, so they leave the list of skipped ones. The
  // loop runs backwards because Delete shifts the later items.
  for (int i = systemFields.Count() - 1; i >= 0; --i)
    if (mapping.find(systemFields.At(i) + "=") != std::string::npos) systemFields.Delete(i);
  std::string rule = mapping;
  if (rule.find(kKeyMacro) != std::string::npos) ReplaceTextAll(rule, kKeyMacro, buffer.GetKeys());
  buffer.AddIntegerField(kMinID);

  std::vector<Variant> none;
  TStaticSet* rows = DataSetOfAdapter(layer.Invoke("LayerData", DispatchKind::MethodOrPropertyGet, none).IfUnknown());
  if (!rows) throw EBaseException(kSender, "Слой не отдал своих данных", "LayerGroupDataInternal");
  TStaticSet groups;
  groups.AssignFields(buffer.DataSet());
  groups.Open();
  // A trial grouping by ID: the count shows IDs that occur more than once. The final merge matches
  // by ID, so repeated or empty IDs would hit the wrong rows.
  groups.GroupData(rows, std::string("keys=ID; default=false; ID=ID; ") + kMinID + "=count(ID);");
  TSector count = groups.SectorByName(kMinID);
  TSector id = groups.SectorByName("ID");
  for (RecBuf record : groups.VisibleRecords())
    if (id.IsNull(record) || (!count.IsNull(record) && count.AsInteger(record) > 1))
      throw EBaseException(kSender,
                           "ILayerBuffer: В переданных данных есть записи с повторяющимися или незаполненными ID. "
                           "Внутренняя группировка невозможна",
                           "LayerGroupDataInternal");
  groups.Relation().ClearRecords();
  groups.Synchronize();
  // The real grouping: each group takes the smallest ID of its rows, and the row with that ID is
  // the one to stay.
  groups.GroupData(rows, rule + "; ID=min(ID);");

  TStaticSet& data = buffer.DataSet();
  // Every layer row enters the buffer flagged as coming from the source; without the flag the
  // merge would skip the deletions.
  data.GroupData(rows, std::string("keys=*; default=true; insert=true; ") + kIsSource + "=1;");
  // Rows 3, 5 and 8 with 3 and 8 in one group give groups 3 and 5. Those two receive the combined
  // values and a 1, row 8 keeps NULL and is marked below.
  data.GroupData(&groups, std::string("keys=ID; default=true; ") + kMinID + "=1;");
  // Every row but the kept one of each group is deleted by the merge.
  TSector kept = data.SectorByName(kMinID);
  TSector mark = data.SectorByName(kDeleteMark);
  for (RecBuf record : data.VisibleRecords())
    if (kept.IsNull(record) || kept.AsInteger(record) != 1) mark.SetInteger(record, 1);
  // No action flags are passed, so the merge both updates the kept rows and deletes the marked
  // ones.
  std::vector<Variant> merge{made, Variant(int32_t{kMatchByID})};
  layer.Invoke("GroupDataFromBuffer", DispatchKind::MethodOrPropertyGet, merge);
}

}  // namespace mv
