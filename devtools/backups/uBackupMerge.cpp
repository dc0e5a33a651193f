#include "devtools/backups/uBackupMerge.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "controllers/uControllerParams.h"
#include "devtools/designer/uTableCatalogue.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uFieldClasses.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr int32_t kIntegerFieldType = 1;
constexpr int32_t kHeaderContextSize = 2048;
constexpr int32_t kBlobFieldType = 16;
constexpr int32_t kTextBlobFieldType = 17;

bool IsComparable(const TBackupColumn& column) {
  for (const char* skipped : {"ID", "LayerVersion", "BudgetRef", "Backup_RecordID", "Backup_DocumentID"})
    if (SameText(column.fieldName, skipped)) return false;
  return (column.role == 1 || column.role == 2) && column.type != kBlobFieldType && column.type != kTextBlobFieldType;
}

// How rows of the copy find their current row: by "ID", or by natural key under header context.
struct TRowMatch {
  bool byNaturalKey = false;
  std::vector<std::string> keyFields;      // natural-key fields, in key order
  std::vector<std::string> contextFields;  // header-context fields
  bool Uses(const std::string& name) const {
    const auto same = [&](const std::string& field) { return SameText(field, name); };
    return std::any_of(keyFields.begin(), keyFields.end(), same) ||
           std::any_of(contextFields.begin(), contextFields.end(), same);
  }
};

TRowMatch MatchOf(ILayer& layer, bool byNaturalKey) {
  TRowMatch match;
  ComPtr<ILayerDescription> description = layer.GetDescription();
  if (!byNaturalKey || !description->IsDefineNaturalKey()) return match;
  for (const std::string& name : SplitText(description->GetNaturalKeyList(false), ','))
    if (layer.GetData()->FindField(name)) match.keyFields.push_back(name);
  // Without a key field in the data every row would match every other: match by ID then.
  if (match.keyFields.empty()) return match;
  match.byNaturalKey = true;
  match.contextFields = HeaderContextFields(layer);
  return match;
}

// The matching key of the current row: its ID, or its natural key (the parts joined as the
// stored key joins them) and header context.
std::string RowKey(TStaticSet& data, const TRowMatch& match) {
  if (!match.byNaturalKey) return std::to_string(data.FieldByName("ID").AsInteger());
  std::string key;
  for (const std::string& name : match.keyFields) {
    const std::string part = data.FieldByName(name).AsString();
    key = key.empty() ? part : key + "," + part;
  }
  return key + '\x1f' + HeaderContextValue(match.contextFields, data);
}

// The copy's rows of one layer, as values of the layer's fields.
struct TCopyRows {
  std::vector<std::string> fields;  // fields read: compared ones and those the match needs
  bool incomplete = false;          // a field of the copy the layer no longer has
  std::vector<int64_t> sourceIDs;
  std::vector<std::vector<Variant>> values;
};

TCopyRows ReadCopyRows(IQueryManager& queries, const TBackupLayerInfo& info, int32_t copyID, TStaticSet& data,
                       const TRowMatch& match) {
  const auto table = ReadTableColumns(queries, kBackupTable);
  if (!table) throw EUnknownTableName(std::string("В базе данных нет таблицы ") + kBackupTable);
  TCopyRows rows;
  std::vector<size_t> columnsPerField;
  std::string select = "select SourceID";
  for (const TBackupColumn& column : info.columns) {
    if (!IsComparable(column) && !match.Uses(column.fieldName)) continue;
    if (!data.FindField(column.fieldName)) {
      rows.incomplete = true;
      continue;
    }
    for (const std::string& name : column.backupColumns) {
      const auto found = std::find_if(table->begin(), table->end(),
                                      [&](const TTableColumn& c) { return SameText(c.name, name); });
      if (found == table->end() || !IsCatalogueIdentifier(found->name))
        throw EUnknownTableName("Нет столбца " + name + " в таблице " + kBackupTable);
      select += ", " + found->name;
    }
    rows.fields.push_back(column.fieldName);
    columnsPerField.push_back(column.backupColumns.size());
  }
  TStaticSet stored;
  queries.FetchInto(select + " from LayerData_Backup where LayerRef = ? and DocumentID = ? order by SourceID",
                    {Variant(info.backupLayerID), Variant(copyID)}, stored);
  for (stored.First(); !stored.Eof(); stored.Next()) {
    std::vector<Variant> values;
    int column = 1;
    for (size_t count : columnsPerField) {
      if (count == 1) {
        values.push_back(stored.Fields(column).Value());
      } else {
        // A long text spread over several columns reads back joined.
        std::string text;
        for (size_t i = 0; i < count; ++i) text += stored.Fields(column + static_cast<int>(i)).AsString();
        values.emplace_back(text);
      }
      column += static_cast<int>(count);
    }
    rows.sourceIDs.push_back(stored.Fields(0).AsInteger());
    rows.values.push_back(std::move(values));
  }
  return rows;
}

// Writes the copy's values into the current row (in edit or insert); answers whether some
// value's text changed.
bool WriteCopyValues(TStaticSet& data, const TCopyRows& copy, const std::vector<Variant>& values) {
  bool changed = false;
  for (size_t i = 0; i < copy.fields.size(); ++i) {
    TField& field = data.FieldByName(copy.fields[i]);
    const TFieldWriteGuard writable(field);
    const std::string before = field.AsString();
    if (values[i].IsNullOrEmpty()) field.Clear();
    else field.SetValue(values[i]);
    changed = changed || field.AsString() != before;
  }
  return changed;
}

// The matching key of every copy row, read as the layer's own fields would show its values.
std::vector<std::string> CopyRowKeys(TStaticSet& data, const TCopyRows& copy, const TRowMatch& match) {
  std::vector<std::string> keys;
  if (!match.byNaturalKey) {
    for (int64_t id : copy.sourceIDs) keys.push_back(std::to_string(id));
    return keys;
  }
  TStaticSet scratch;
  scratch.AssignFields(data);
  scratch.Open();
  for (const std::vector<Variant>& values : copy.values) {
    scratch.Append();
    WriteCopyValues(scratch, copy, values);
    keys.push_back(RowKey(scratch, match));
    scratch.Cancel();
  }
  return keys;
}

void KeepSnapshot(ILayersManager& manager, ILayer& layer) {
  ComPtr<IVariables> context = layer.GetContextParams();
  if (!context || context->Has(kBackupSourceLayerKey)) return;
  ComPtr<ILayer> snapshot = manager.CreateLayer(Variant(layer.GetDescription()->Get_Alias()));
  snapshot->OpenEmpty();
  snapshot->GetData()->PumpData(*layer.GetData(), UpdateStatus::Unmodified);
  context->Set(kBackupSourceLayerKey, Variant(ComPtr<IUnknown>(snapshot)));
}

}  // namespace

bool MarksRowsOnlyNow(int32_t compareType, bool caption) {
  return compareType == 0 || compareType == 2 || (compareType == 1 && !caption);
}

void EnsureBackupFields(ILayer& layer, bool context) {
  TStaticSet& data = *layer.GetData();
  const bool addStatus = !data.FindField(kBackupStatusField);
  const bool addContext = context && !data.FindField(kBackupHeaderContextField);
  if (!addStatus && !addContext) return;
  TStaticSet rows;
  rows.AssignFields(data);
  rows.Open();
  rows.PumpData(data, UpdateStatus::Unmodified);
  data.Close();
  if (addStatus) LayerFieldTypes().GetFieldType(kIntegerFieldType).CreateField(data, kBackupStatusField);
  if (addContext) data.AttachField(std::make_unique<TLongStringField>(kBackupHeaderContextField, kHeaderContextSize));
  data.Open();
  data.PumpData(rows, UpdateStatus::Unmodified);
  if (!addContext) return;
  const std::vector<std::string> fields = HeaderContextFields(layer);
  if (fields.empty()) return;
  TField& value = data.FieldByName(kBackupHeaderContextField);
  for (data.First(); !data.Eof(); data.Next()) {
    if (!value.IsNull()) continue;
    data.Edit();
    value.SetAsString(HeaderContextValue(fields, data));
    data.Post();
  }
  data.CommitUpdates();
}

std::vector<std::string> HeaderContextFields(ILayer& layer) {
  struct TFieldRow {
    int32_t id, role, aggregation, linked;
    std::string name, clsName;
  };
  std::vector<TFieldRow> rows;
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next())
    rows.push_back({fields->Get_ID(), fields->Get_FieldRole(), fields->Get_AggregationType(), fields->Get_LinkedField(),
                    fields->Get_FieldName(), fields->Get_ClsName()});
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TFieldRow& a, const TFieldRow& b) { return CompareText(a.name, b.name) < 0; });
  std::vector<std::string> names;
  const auto lead = std::find_if(rows.begin(), rows.end(), [](const TFieldRow& row) { return row.aggregation == 3; });
  if (lead != rows.end() && !lead->clsName.empty())
    for (const TFieldRow& row : rows)
      if (row.linked == lead->id && row.role >= 0 && row.role <= 2) names.push_back(row.name);
  for (const TFieldRow& row : rows)
    if (row.aggregation == 4 && row.role < 3 &&
        std::none_of(names.begin(), names.end(), [&](const std::string& name) { return SameText(name, row.name); }))
      names.push_back(row.name);
  return names;
}

std::string HeaderContextValue(const std::vector<std::string>& fields, TStaticSet& data) {
  std::vector<std::string> values;
  for (const std::string& name : fields) values.push_back(data.FieldByName(name).AsString());
  return CommaText(values);
}

bool MergeBackupIntoLayer(ILayersManager& manager, ILayer& layer, int32_t copyID, int32_t compareType,
                          bool byNaturalKey, bool extensions) {
  if (extensions) ApplySystemDataExtensions(layer, false);
  TBackupLayerInfo info;
  if (!PrepareBackupLayer(manager, layer, copyID, true, false, info)) return false;
  TStaticSet& data = *layer.GetData();
  const TRowMatch match = MatchOf(layer, byNaturalKey);
  const TCopyRows copy = ReadCopyRows(*manager.GetQueryManager(), info, copyID, data, match);
  KeepSnapshot(manager, layer);
  EnsureBackupFields(layer, match.byNaturalKey);
  const bool markOnlyNow = MarksRowsOnlyNow(compareType, info.caption);

  // Copy rows by key; rows of equal keys are matched in their order.
  std::unordered_map<std::string, std::deque<size_t>> byKey;
  {
    const std::vector<std::string> keys = CopyRowKeys(data, copy, match);
    for (size_t i = 0; i < keys.size(); ++i) byKey[keys[i]].push_back(i);
  }
  std::vector<bool> matched(copy.values.size(), false);
  auto takeMatch = [&](const std::string& key) -> std::optional<size_t> {
    const auto found = byKey.find(key);
    if (found == byKey.end() || found->second.empty()) return std::nullopt;
    const size_t index = found->second.front();
    found->second.pop_front();
    return index;
  };
  for (data.First(); !data.Eof(); data.Next()) {
    const std::optional<size_t> row = takeMatch(RowKey(data, match));
    data.Edit();
    int32_t mark = bmSame;
    if (!row) {
      if (markOnlyNow) mark = bmOnlyNow;
    } else {
      matched[*row] = true;
      if (WriteCopyValues(data, copy, copy.values[*row]) || copy.incomplete) mark = bmChanged;
    }
    data.FieldByName(kBackupStatusField).SetAsInteger(mark);
    data.Post();
  }
  TField& id = data.FieldByName("ID");
  for (size_t row = 0; row < copy.values.size(); ++row) {
    if (matched[row]) continue;
    data.Append();
    {
      const TFieldWriteGuard writable(id);
      id.SetAsInteger(copy.sourceIDs[row]);
    }
    if (TField* layerRef = data.FindField("LayerRef")) {
      const TFieldWriteGuard writable(*layerRef);
      layerRef->SetAsInteger(layer.GetLayerID());
    }
    WriteCopyValues(data, copy, copy.values[row]);
    data.FieldByName(kBackupStatusField).SetAsInteger(bmOnlyInCopy);
    if (!match.contextFields.empty())
      data.FieldByName(kBackupHeaderContextField).SetAsString(HeaderContextValue(match.contextFields, data));
    data.Post();
  }
  // The layer shows the copy; it has nothing to save.
  data.CommitUpdates();
  data.First();
  return true;
}

void TApplyBackupToLayer::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИДКопии", "Слой"});
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  int32_t compareType = OptionalIntParam(*params, "ТипСопоставления", 0);
  bool byNaturalKey = OptionalBoolParam(*params, "ИспользоватьНК", false);
  bool extensions = OptionalBoolParam(*params, "ПрименитьРасширения", false);
  // A comparison list that fills its data details hands its own settings down.
  if (params->HasValue("СлойЗаголовок")) {
    ComPtr<ILayer> list = QueryAs<ILayer>(params->Get_AsItf("СлойЗаголовок"));
    if (!list) throw EBaseException(ClassName(), "Параметр СлойЗаголовок должен быть слоем", "Execute");
    ComPtr<IVariables> settings = list->GetContextParams();
    if (settings->Has("Backups_CompareType")) compareType = settings->Get("Backups_CompareType").AsInt32Or(0);
    if (settings->Has("Backups_CompareByNK")) byNaturalKey = settings->Get("Backups_CompareByNK").AsBoolOr(false);
    if (settings->Has("Backups_UseExtensions")) extensions = settings->Get("Backups_UseExtensions").AsBoolOr(false);
  }
  MergeBackupIntoLayer(*RequiredLayersManager(ClassName()), *layer, params->Get_AsInteger("ИДКопии"), compareType,
                       byNaturalKey, extensions);
}

}  // namespace mv
