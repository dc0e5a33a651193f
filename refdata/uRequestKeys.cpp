#include "refdata/uRequestKeys.h"

#include <optional>
#include <vector>

#include "engine/fields/uCommonUtils.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "refdata/uRequestModel.h"

namespace mv::requests {

namespace {

constexpr int32_t kHeaderLinkAggregation = 3;
constexpr int32_t kOwnerLikeAggregation = 4;
constexpr int32_t kLastContextRole = 2;  // roles 0, 1 and 2 take part in a context
constexpr const char* kSharedGenerator = "G_Shared";

// The description rows of the handbook's fields, walked in the order of their names, the
// description's index and position put back afterwards.
class TFieldsByName {
 public:
  explicit TFieldsByName(ILayerFieldsDescription& fields)
      : fields_(fields), index_(fields.Data().IndexFieldNames()), position_(fields.Data()) {
    fields_.Data().SetIndexFieldNames("FieldName");
  }
  ~TFieldsByName() { fields_.Data().SetIndexFieldNames(index_); }
  TFieldsByName(const TFieldsByName&) = delete;
  TFieldsByName& operator=(const TFieldsByName&) = delete;

  template <class Visit>
  void ForEach(Visit visit) {
    for (fields_.First(); !fields_.Eof(); fields_.Next()) visit(fields_);
  }

 private:
  ILayerFieldsDescription& fields_;
  std::string index_;
  TPositionGuard position_;
};

struct HeaderLink {
  int32_t id = 0;
  std::string headerAlias;
};

// The first header-link field (in name order) and its header layer's alias.
std::optional<HeaderLink> FindHeaderLink(TFieldsByName& fields) {
  std::optional<HeaderLink> link;
  fields.ForEach([&](ILayerFieldsDescription& row) {
    if (!link && row.Get_AggregationType() == kHeaderLinkAggregation) link = HeaderLink{row.Get_ID(), row.Get_ClsName()};
  });
  return link;
}

// Whether the handbook is open as a detail under the layer its header link names. Any failure of
// the test means it is not.
bool ShownUnderHeader(ILayer& handbook, const std::string& headerAlias) {
  try {
    ComPtr<ILayer> master = handbook.GetCaption();
    if (!master) return false;
    ComPtr<ILayer> header = CreateObjectAs<ILayer>(headerAlias);
    return header && SameText(header->GetDescription()->Get_Alias(), master->GetDescription()->Get_Alias());
  } catch (const std::exception&) {
    return false;
  }
}

void AppendName(std::string& list, const std::string& name) {
  if (!list.empty()) list += ',';
  list += name;
}

Variant FieldValue(TStaticSet& data, const char* name) { return data.FieldByName(name).Value(); }

Variant SectorValue(TStaticSet& data, const char* name, RecBuf record) {
  return data.SectorByName(name).AsVariant(record);
}

bool HasText(const Variant& value) { return !value.IsNullOrEmpty() && !value.AsString().empty(); }

// Whether the change rows are sorted by exactly `order`, over text fields: a layer sorts text by
// its bytes, as the search by the sort compares it, so that search finds the row a pass over
// every row would.
bool SortedByTextKey(TStaticSet& changes, const char* order) {
  if (changes.IndexFieldNames() != order) return false;
  // Asked at every search of a save's records: the names are read where they lie.
  for (std::string_view rest = order;;) {
    const size_t end = rest.find(';');
    const TField* field = changes.FindField(rest.substr(0, end));
    const FieldType type = field ? field->DataType() : FieldType::Unknown;
    if (type != FieldType::String && type != FieldType::WideString && type != FieldType::Memo) return false;
    if (end == std::string_view::npos) return true;
    rest.remove_prefix(end + 1);
  }
}

// The first change row (in the rows' order) with these values of the fields of `order`. A save of
// thousands of records looks each one up, so the search uses the rows' sort when they have it.
bool LocateByKey(TStaticSet& changes, const char* order, std::vector<Variant> values) {
  if (!SortedByTextKey(changes, order)) return changes.Locate(order, Variant::MakeArray(std::move(values)));
  // As a search by fields does: no value matches a null field only, any other its text.
  for (Variant& value : values) value = value.IsNullOrEmpty() ? Variant::Null() : Variant(value.AsString());
  return changes.FindKey(values);
}

bool LocateChange(TStaticSet& changes, const Variant& alias, const Variant& captionKey, const Variant& key,
                  const Variant* context) {
  auto locate = [&](const Variant& owner) {
    if (!context) return LocateByKey(changes, kOldChangeKeyOrder, {alias, owner, key});
    return LocateByKey(changes, kChangeKeyOrder, {alias, owner, key, *context});
  };
  if (locate(captionKey)) return true;
  // A top-level record's rows hold an empty owner key or none, by who wrote them.
  const bool noOwner = captionKey.IsNullOrEmpty() || (captionKey.IsString() && captionKey.AsString().empty());
  return noOwner && locate(captionKey.IsString() ? Variant::Null() : Variant(std::string()));
}

}  // namespace

std::string GetContextFields(ILayer& handbook, bool includeLinked) {
  ComPtr<IVariables> context = handbook.GetContextParams();
  if (context && context->Has(kContextFieldsVar)) return context->Get(kContextFieldsVar).AsString();

  ComPtr<ILayerFieldsDescription> fields = handbook.GetDescription()->Fields();
  std::string list;
  bool shownUnderHeader = false;
  {
    TFieldsByName byName(*fields);
    // Without a header link (or one naming no layer) there is no context, which is kept too.
    std::optional<HeaderLink> link = FindHeaderLink(byName);
    if (link && !link->headerAlias.empty()) {
      shownUnderHeader = ShownUnderHeader(handbook, link->headerAlias);
      if (!shownUnderHeader || includeLinked)
        byName.ForEach([&](ILayerFieldsDescription& row) {
          if (row.Get_LinkedField() == link->id && row.Get_FieldRole() <= kLastContextRole)
            AppendName(list, row.Get_FieldName());
        });
      byName.ForEach([&](ILayerFieldsDescription& row) {
        if (row.Get_AggregationType() != kOwnerLikeAggregation || row.Get_FieldRole() > kLastContextRole) return;
        // A name contained in the list text counts as listed (a field Код after КодБК is left out).
        const std::string name = row.Get_FieldName();
        if (list.find(name) == std::string::npos) AppendName(list, name);
      });
    }
  }
  if (!shownUnderHeader && context) context->Set(kContextFieldsVar, Variant(list));
  return list;
}

std::string JoinContextValues(const std::string& fieldList, TStaticSet& data, RecBuf record) {
  std::vector<std::string> values;
  for (const std::string& name : ReadCommaList(fieldList))
    values.push_back(record == kNoBuffer ? data.FieldByName(name).AsString() : data.SectorByName(name).AsString(record));
  // A list of one empty item is written as two double quotes, so it reads back as one item.
  if (values.size() == 1 && values.front().empty()) return "\"\"";
  return CommaText(values);
}

namespace {

// Whether closing the data and pumping its rows back would leave them as they are: every stored
// record shown, in storage order, nothing pending, no record being edited and no pumped-record
// hook to run again.
bool ReopenKeepsRowsAsTheyAre(TStaticSet& data) {
  return data.Active() && data.State() == DataSetState::Browse && !data.UpdatesPending() &&
         !(data.OnRecordPumped && data.EventsEnabled(SetEvents::Pumped)) && data.ViewRecords() == data.RecordBuffers();
}

}  // namespace

void AddFieldKeepingRows(TStaticSet& data, const std::string& name, FieldType type, int size) {
  // A handbook of many thousand records would be copied twice for nothing.
  if (ReopenKeepsRowsAsTheyAre(data)) {
    data.AddField(name, type, size);
    return;
  }
  TStaticSet saved;
  const bool hadRows = data.Active() && !data.RecordBuffers().empty();
  if (hadRows) {
    saved.AssignFields(data);
    saved.Open();
    saved.PumpData(data, UpdateStatus::Unmodified);
  }
  const bool wasActive = data.Active();
  data.Close();
  data.AddField(name, type, size);
  if (!wasActive) return;
  TDetachedQueryManager detached(data);
  data.Open();
  if (hadRows) data.PumpData(saved, UpdateStatus::Unmodified);
}

std::string HeaderKeyPath(TStaticSet& owner) {
  const Variant caption = owner.FindField(kCaptionNaturalKey) ? FieldValue(owner, kCaptionNaturalKey) : Variant::Null();
  const std::string key = FieldValue(owner, kRecordNaturalKey).AsString();
  return HasText(caption) ? caption.AsString() + ";" + key : key;
}

void SetSystemValue(TStaticSet& data, const char* field, const Variant& value) {
  TField& target = data.FieldByName(field);
  TFieldWriteGuard writable(target);
  target.SetValue(value);
}

void ScopeToKeyTexts(TStaticSet& rows, const std::vector<std::string>& texts) {
  std::vector<Variant> low, high;
  for (const std::string& text : texts) {
    low.push_back(text.empty() ? Variant::Null() : Variant(text));  // a missing value sorts first
    high.emplace_back(text);
  }
  rows.SetRange(low, high);
}

void SetInEveryRecord(TStaticSet& data, const char* field, const Variant& value) {
  TSector sector = data.SectorByName(field);
  for (RecBuf record : data.RecordBuffers()) sector.SetVariant(record, value);
}

void EnsureCaptionContext(ILayer& handbook, bool includeLinked) {
  TStaticSet& data = *handbook.GetData();
  if (!data.FindField(kCaptionContext)) {
    const Variant currentID = data.Active() && !data.IsEmpty() ? FieldValue(data, kID) : Variant();
    AddFieldKeepingRows(data, kCaptionContext, FieldType::String, kHeaderContextSize);
    if (!currentID.IsNullOrEmpty()) data.Locate(kID, currentID);
  }
  const std::string fields = GetContextFields(handbook, includeLinked);
  if (fields.empty() || !data.Active()) return;
  TSector context = data.SectorByName(kCaptionContext);
  for (RecBuf record : data.RecordBuffers())
    if (context.IsNull(record)) context.SetString(record, JoinContextValues(fields, data, record));
}

bool EnsureHeaderContextFields(ILayer* changes, ILayer* fieldChanges) {
  bool changesLacked = false;
  for (ILayer* layer : {changes, fieldChanges}) {
    if (!layer || layer->GetData()->FindField(kHeaderContext)) continue;
    AddFieldKeepingRows(*layer->GetData(), kHeaderContext, FieldType::String, kHeaderContextSize);
    if (layer == changes) changesLacked = true;
  }
  if (changesLacked) SetOldLayout();
  return changesLacked;
}

void SetChangeKeyOrder(ILayer& changes, bool withContext) {
  TStaticSet& data = *changes.GetData();
  const std::string order = withContext && data.FindField(kHeaderContext) ? kChangeKeyOrder : kOldChangeKeyOrder;
  if (data.IndexFieldNames() != order) data.SetIndexFieldNames(order);
}

bool LocateChangeOfRecord(TStaticSet& changes, ILayer& handbook) {
  TStaticSet& records = *handbook.GetData();
  const Variant alias(handbook.GetDescription()->Get_Alias());
  const Variant captionKey = FieldValue(records, kCaptionNaturalKey);
  const Variant key = FieldValue(records, kRecordNaturalKey);
  if (!changes.FindField(kHeaderContext)) return LocateChange(changes, alias, captionKey, key, nullptr);
  const Variant context = FieldValue(records, kCaptionContext);
  if (LocateChange(changes, alias, captionKey, key, &context)) return true;
  if (context.IsNull()) return false;
  // A change written before the record had a context is stored without one.
  const Variant noContext = Variant::Null();
  return LocateChange(changes, alias, captionKey, key, &noContext);
}

bool LocateChangeOfBuffer(TStaticSet& changes, ILayer& handbook, RecBuf record) {
  TStaticSet& records = *handbook.GetData();
  const Variant alias(handbook.GetDescription()->Get_Alias());
  const Variant captionKey = SectorValue(records, kCaptionNaturalKey, record);
  const Variant key = SectorValue(records, kRecordNaturalKey, record);
  if (!changes.FindField(kHeaderContext)) return LocateChange(changes, alias, captionKey, key, nullptr);
  const Variant context = SectorValue(records, kCaptionContext, record);
  return LocateChange(changes, alias, captionKey, key, &context);
}

namespace {

// `records`: the handbook's data, or a finder over it.
template <class Records>
bool LocateByKeyAndContext(TStaticSet& changes, Records& records, bool withContext) {
  const Variant key = FieldValue(changes, kNaturalKey);
  if (!withContext) return records.Locate(kRecordNaturalKey, key);
  return records.Locate(std::string(kRecordNaturalKey) + ";" + kCaptionContext,
                        Variant::MakeArray({key, FieldValue(changes, kHeaderContext)}));
}

bool RowHasContext(TStaticSet& changes) {
  return changes.FindField(kHeaderContext) && HasText(FieldValue(changes, kHeaderContext));
}

}  // namespace

bool LocateRecordOfChange(TStaticSet& changes, ILayer& handbook) {
  return LocateByKeyAndContext(changes, *handbook.GetData(), !OldLayout() && changes.FindField(kHeaderContext));
}

bool LocateRecordOfChangeRow(TStaticSet& changes, ILayer& handbook) {
  return LocateByKeyAndContext(changes, *handbook.GetData(), RowHasContext(changes));
}

bool LocateRecordOfChangeRow(TStaticSet& changes, TRecordFinder& records) {
  return LocateByKeyAndContext(changes, records, RowHasContext(changes));
}

bool LocateRecordByContext(TStaticSet& changes, ILayer& handbook, const std::string& fieldList) {
  TStaticSet& records = *handbook.GetData();
  const Variant key = FieldValue(changes, kNaturalKey);
  const Variant context = changes.FindField(kHeaderContext) ? FieldValue(changes, kHeaderContext) : Variant();
  if (!HasText(context)) return records.Locate(kRecordNaturalKey, key);
  const std::vector<std::string> names = ReadCommaList(fieldList);
  const std::vector<std::string> values = ReadCommaList(context.AsString());
  if (values.size() < names.size())
    throw EIndexOutOfBoundsException("LocateRecordByContext",
                                     "Индекс списка вне диапазона (" + std::to_string(values.size()) + ")",
                                     "LocateRecordByContext");
  std::vector<Variant> key_values{key};
  for (size_t i = 0; i < names.size(); ++i) key_values.emplace_back(values[i]);
  return records.Locate(std::string(kRecordNaturalKey) + ";" + JoinText(names, ";"), Variant::MakeArray(key_values));
}

bool FindRecordOfChange(TStaticSet& records, const Variant& naturalKey, const Variant& context) {
  if (!OldLayout() && !context.IsNullOrEmpty()) return records.FindKey({naturalKey, context});
  const std::string order = records.IndexFieldNames();
  // An index led by the natural key finds it as its leading field, with no view sorted again.
  if (order == kRecordNaturalKey || order.starts_with(std::string(kRecordNaturalKey) + ";"))
    return records.FindKey({naturalKey});
  records.SetIndexFieldNames(kRecordNaturalKey);
  bool found = false;
  try {
    found = records.FindKey({naturalKey});
  } catch (...) {
    records.SetIndexFieldNames(order);
    throw;
  }
  const RecBuf record = records.CurrentRecord();
  records.SetIndexFieldNames(order);
  if (found) records.GotoRecord(record);
  return found;
}

RecBuf AppendRecordValues(TStaticSet& data, TStaticSet& source, RecBuf record) {
  data.Append();
  // A copy of the record's buffer: no handler runs and read-only system fields are copied too.
  const RecBuf target = data.ActiveBuffer();
  for (int i = 0; i < data.FieldCount(); ++i) {
    TField& field = data.Fields(i);
    if (field.IsCalculated()) continue;
    if (TSector from = source.FindSector(field.FieldName())) field.Sector().SetVariant(target, from.AsVariant(record));
  }
  return target;
}

RecBuf AppendRecordCopy(ILayer& handbook, TStaticSet& data, TStaticSet& source, RecBuf record) {
  const RecBuf target = AppendRecordValues(data, source, record);
  data.SectorByName(kID).SetInteger(target, handbook.GetCustomizer()->GetGenValue(kSharedGenerator, 1));
  return target;
}

void FillRequiredNullsWithZero(TStaticSet& data) {
  for (int i = 0; i < data.FieldCount(); ++i) {
    TField& field = data.Fields(i);
    if (!field.Required() || !field.IsNull()) continue;
    TField::Handler validation = std::move(field.OnValidate);
    field.OnValidate = nullptr;
    try {
      field.SetAsString("0");
    } catch (...) {
      field.OnValidate = std::move(validation);
      throw;
    }
    field.OnValidate = std::move(validation);
  }
}

}  // namespace mv::requests
