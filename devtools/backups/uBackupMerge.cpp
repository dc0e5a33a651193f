#include "devtools/backups/uBackupMerge.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerCalculateController.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uFieldClasses.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kBackupIsCaptionKey = "Backup_IsCaption";
constexpr const char* kBackupCacheKey = "Backup_BackupCache";
constexpr const char* kCopyRowsVersionKey = "Backup_CopyRowsVersion";
constexpr const char* kFieldDescriptionsLayer = "Платформа.Слои.ОписанияПолей";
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

// The data fields the backup layer shows as the copy kept them: roles 1 and 2.
std::vector<TBackupColumn> CopiedColumns(ILayer& backup) {
  std::vector<TBackupColumn> columns;
  ComPtr<ILayerFieldsDescription> fields = backup.GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next())
    if (const int32_t role = fields->Get_FieldRole(); role == 1 || role == 2)
      columns.push_back({fields->Get_FieldName(), role, fields->Get_FieldType(), {}});
  return columns;
}

TCopyRows ReadCopyRows(ILayer& backup, TStaticSet& data, const TRowMatch& match) {
  TStaticSet& stored = *backup.GetData();
  TCopyRows rows;
  std::vector<TField*> sources;
  for (const TBackupColumn& column : CopiedColumns(backup)) {
    if (!IsComparable(column) && !match.Uses(column.fieldName)) continue;
    TField* source = stored.FindField(column.fieldName);
    if (!source) continue;
    if (!data.FindField(column.fieldName)) {
      rows.incomplete = true;
      continue;
    }
    rows.fields.push_back(column.fieldName);
    sources.push_back(source);
  }
  TField& sourceID = stored.FieldByName("ID");
  rows.sourceIDs.reserve(static_cast<size_t>(stored.RecordCount()));
  rows.values.reserve(static_cast<size_t>(stored.RecordCount()));
  for (stored.First(); !stored.Eof(); stored.Next()) {
    std::vector<Variant> values;
    values.reserve(sources.size());
    for (TField* source : sources) values.push_back(source->Value());
    rows.sourceIDs.push_back(sourceID.AsInteger());
    rows.values.push_back(std::move(values));
  }
  return rows;
}

// Whether the current row holds exactly the copy's values: writing them would change nothing.
bool HoldsCopyValues(TStaticSet& data, const TCopyRows& copy, const std::vector<Variant>& values) {
  for (size_t i = 0; i < copy.fields.size(); ++i)
    if (!data.FieldByName(copy.fields[i]).Value().Identical(values[i])) return false;
  return true;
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

// The snapshot of the layer's current rows: made on the first merge into the layer object and
// kept in its context, so later merges show the values of the first.
ComPtr<ILayer> KeepSnapshot(ILayersManager& manager, ILayer& layer) {
  ComPtr<IVariables> context = layer.GetContextParams();
  if (context->Has(kBackupSourceLayerKey))
    if (ComPtr<ILayer> kept = QueryAs<ILayer>(context->Get(kBackupSourceLayerKey).AsUnknown())) return kept;
  ComPtr<ILayer> snapshot = manager.CreateLayer(Variant(layer.GetDescription()->Get_Alias()));
  snapshot->OpenEmpty();
  snapshot->GetData()->PumpData(*layer.GetData(), UpdateStatus::Unmodified);
  context->Set(kBackupSourceLayerKey, Variant(ComPtr<IUnknown>(snapshot)));
  return snapshot;
}

// A copy of the layer's context for its backup layer: the copy's rows carry neither the
// layer's description ID nor its version, so those conditions go.
ComPtr<IVariables> BackupContextOf(ILayer& layer, bool caption) {
  auto context = MakeCom<TVariables>();
  context->Assign(layer.GetContextParams().Get());
  for (const char* name : {"$Layer.LayerRef", "$Version.ВерсияДанных", "$Version.Сборка"}) context->Remove(name);
  context->Set(kBackupIsCaptionKey, Variant(caption));
  return context;
}

// Rows taken from the copy show the texts of their linked fields; a failure there leaves the
// merge as it is and is told to the user.
void ShowLinkedTexts(ILayer& layer) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Layer", ComPtr<ILayer>(&layer));
  try {
    CreateController(kDereferenceController)->Execute(params.Get());
  } catch (const EBaseException& e) {
    ShowWarning("Backups_ApplyBackupToLayer: ошибка при проставлении разыменовок в слое " +
                    layer.GetDescription()->Get_Alias() + ":\r\n" + e.what(),
                "TApplyBackupToLayer");
  }
  layer.GetData()->CommitUpdates();
}

// Rows taken from the copy carry the version and budget of the copy's time, or none: they show
// under the layer's current data version and, in a multi-budget layer, its budget ("$BudgetRef"
// above 0; -1 keeps each row's own; anything else clears it). Nothing of it is a change to save.
void StampCurrentVersionAndBudget(ILayer& layer) {
  TStaticSet& data = *layer.GetData();
  ComPtr<IVariables> context = layer.GetContextParams();
  std::vector<std::pair<TField*, Variant>> stamps;
  if (TField* version = data.FindField("LayerVersion"); version && context->Has("$Version.ВерсияДанных")) {
    const std::string text = context->Get("$Version.ВерсияДанных").AsString();
    if (!text.empty()) stamps.emplace_back(version, Variant(text));
  }
  if (TField* budget = data.FindField("BudgetRef"); budget && layer.GetDescription()->IsMultiBudget()) {
    const int32_t budgetRef = context->Has("$BudgetRef") ? context->Get("$BudgetRef").AsInt32Or(0) : 0;
    if (budgetRef > 0) stamps.emplace_back(budget, Variant(budgetRef));
    else if (budgetRef != -1) stamps.emplace_back(budget, Variant());
  }
  if (stamps.empty()) return;
  for (data.First(); !data.Eof(); data.Next()) {
    data.Edit();
    for (auto& [field, value] : stamps) {
      const TFieldWriteGuard writable(*field);
      if (value.IsNullOrEmpty()) field->Clear();
      else field->SetValue(value);
    }
    data.Post();
  }
  data.CommitUpdates();
  data.First();
}

void ApplyRestrictionFilter(ILayer& layer) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Layer", ComPtr<ILayer>(&layer));
  CreateController(kApplyRestrictionFilterController)->Execute(params.Get());
}

// What the copy holds of one layer: its rows' count and greatest row ID. Rows of a copy are only
// ever added (a layer written into the copy again adds the rows it lacked) or removed with the
// copy, never changed, so an equal answer means the rows read before are still the copy's.
std::string CopyRowsVersion(IQueryManager& queries, int32_t backupLayerID, int32_t copyID) {
  TStaticSet answer;
  queries.FetchInto("select count(*), max(ID) from LayerData_Backup where LayerRef = ? and DocumentID = ?",
                    {Variant(backupLayerID), Variant(copyID)}, answer);
  answer.First();
  return answer.Fields(0).AsString() + ":" + answer.Fields(1).AsString();
}

// The same of the copy's rows just read into `rows` (counting them on the server again would
// cost half as much as reading them).
std::string ReadRowsVersion(TStaticSet& rows) {
  const std::vector<RecBuf> records = rows.VisibleRecords();
  if (records.empty()) return "0:";
  const TSector id = rows.FieldByName("Backup_RecordID").Sector();
  int64_t greatest = INT64_MIN;
  for (RecBuf record : records) greatest = std::max(greatest, id.AsInteger(record));
  return std::to_string(records.size()) + ":" + std::to_string(greatest);
}

// The backup layer of `layer` in the copy with the copy's rows, read from the database once per
// comparison list: the list's context keeps, under the backup layer's alias (the layer's alias and
// the copy ID), the opened backup layer and what the copy held when it was read; a copy that
// has rows added since is read again. Empty when the copy does not hold the layer; `caption`
// is the copy's caption flag of the layer.
ComPtr<ILayer> CachedBackupLayer(ILayersManager& manager, ILayer& list, ILayer& layer, int32_t copyID, bool& caption) {
  ComPtr<ILayer> backup = CreateBackupLayer(manager, layer, copyID);
  if (!backup) return {};
  caption = backup->GetContextParams()->Get(kBackupIsCaptionKey).AsBoolOr(false);
  ComPtr<IVariables> listContext = list.GetContextParams();
  ComPtr<IVariables> cache;
  if (listContext->Has(kBackupCacheKey)) cache = QueryAs<IVariables>(listContext->Get(kBackupCacheKey).AsUnknown());
  if (!cache) {
    cache = MakeCom<TVariables>();
    listContext->Set(kBackupCacheKey, Variant(ComPtr<IUnknown>(cache)));
  }
  const std::string key = backup->GetDescription()->Get_Alias();
  ComPtr<ILayer> stored;
  if (cache->Has(key)) stored = QueryAs<ILayer>(cache->Get(key).AsUnknown());
  if (stored && stored->GetContextParams()->Get(kCopyRowsVersionKey).AsString() !=
                    CopyRowsVersion(*manager.GetQueryManager(), backup->GetLayerID(), copyID))
    stored.Reset();
  if (!stored) {
    stored = CreateBackupLayer(manager, layer, copyID);
    if (!stored) return {};
    stored->Open(nullptr, true);
    stored->GetContextParams()->Set(kCopyRowsVersionKey, Variant(ReadRowsVersion(*stored->GetData())));
    cache->Set(key, Variant(ComPtr<IUnknown>(stored)));
  }
  backup->OpenEmpty();
  backup->GetData()->PumpData(*stored->GetData(), UpdateStatus::Unmodified);
  return backup;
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
  // The fields join a set that shows every row it stores, none of them changed, as it is; any
  // other set is emptied and given back its shown rows, unchanged, around the new fields.
  const bool asItIs = data.State() == DataSetState::Browse && !data.UpdatesPending() &&
                      static_cast<size_t>(data.RecordCount()) == data.Relation().RecordCount();
  TStaticSet rows;
  if (!asItIs) {
    rows.AssignFields(data);
    rows.Open();
    rows.PumpData(data, UpdateStatus::Unmodified);
    data.Close();
  }
  if (addStatus) LayerFieldTypes().GetFieldType(kIntegerFieldType).CreateField(data, kBackupStatusField);
  if (addContext) data.AttachField(std::make_unique<TLongStringField>(kBackupHeaderContextField, kHeaderContextSize));
  if (!asItIs) {
    data.Open();
    data.PumpData(rows, UpdateStatus::Unmodified);
  }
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

void AlignMainFieldIDs(TStaticSet& snapshot, TStaticSet& backup) {
  const auto upper = [](TStaticSet& rows, const char* field) { return UpperCase(rows.FieldByName(field).AsString()); };
  std::unordered_map<int64_t, std::string> snapshotNames, backupNames;
  std::map<std::pair<int64_t, std::string>, int64_t> snapshotMainFields;  // (layer, field name) -> main field
  {
    const TPositionGuard keep(snapshot);
    for (snapshot.First(); !snapshot.Eof(); snapshot.Next()) {
      snapshotNames[snapshot.FieldByName("ID").AsInteger()] = upper(snapshot, "ИмяПоля");
      snapshotMainFields.try_emplace({snapshot.FieldByName("СлойИД").AsInteger(), upper(snapshot, "ИмяПоля")},
                                     snapshot.FieldByName("ГлавноеПолеИД").AsInteger());
    }
  }
  const TPositionGuard keep(backup);
  for (backup.First(); !backup.Eof(); backup.Next())
    backupNames[backup.FieldByName("ID").AsInteger()] = upper(backup, "ИмяПоля");
  TField& mainField = backup.FieldByName("ГлавноеПолеИД");
  for (backup.First(); !backup.Eof(); backup.Next()) {
    const int64_t copied = mainField.AsInteger();
    if (copied == 0) continue;
    const auto now = snapshotMainFields.find({backup.FieldByName("СлойИД").AsInteger(), upper(backup, "ИмяПоля")});
    if (now == snapshotMainFields.end() || now->second == 0 || now->second == copied) continue;
    const auto copiedName = backupNames.find(copied);
    const auto currentName = snapshotNames.find(now->second);
    if (copiedName == backupNames.end() || currentName == snapshotNames.end() || copiedName->second != currentName->second)
      continue;
    backup.Edit();
    {
      const TFieldWriteGuard writable(mainField);
      mainField.SetAsInteger(now->second);
    }
    backup.Post();
  }
}

bool MergeBackupIntoLayer(ILayersManager& manager, ILayer& layer, ILayer& backup, int32_t compareType, bool caption,
                          bool byNaturalKey, bool extensions) {
  if (extensions) ApplySystemDataExtensions(layer, false);
  TStaticSet& data = *layer.GetData();
  const TRowMatch match = MatchOf(layer, byNaturalKey);
  EnsureBackupFields(layer, match.byNaturalKey);
  ComPtr<ILayer> snapshot = KeepSnapshot(manager, layer);
  // A main field deleted and entered again under the same name is the same main field.
  if (extensions && SameText(layer.GetDescription()->Get_Alias(), kFieldDescriptionsLayer))
    AlignMainFieldIDs(*snapshot->GetData(), *backup.GetData());
  const TCopyRows copy = ReadCopyRows(backup, data, match);
  const bool markOnlyNow = MarksRowsOnlyNow(compareType, caption);

  // Copy rows by key; rows of equal keys are matched in their order: `firstOfKey` holds the
  // first row not matched yet, `nextOfKey` the row of the same key after each.
  constexpr size_t kNone = SIZE_MAX;
  std::unordered_map<std::string, size_t> firstOfKey;
  std::vector<size_t> nextOfKey(copy.values.size(), kNone);
  {
    const std::vector<std::string> keys = CopyRowKeys(data, copy, match);
    firstOfKey.reserve(keys.size());
    for (size_t i = keys.size(); i-- > 0;) {
      auto [first, added] = firstOfKey.try_emplace(keys[i], i);
      if (!added) {
        nextOfKey[i] = first->second;
        first->second = i;
      }
    }
  }
  std::vector<bool> matched(copy.values.size(), false);
  auto takeMatch = [&](const std::string& key) -> std::optional<size_t> {
    const auto found = firstOfKey.find(key);
    if (found == firstOfKey.end() || found->second == kNone) return std::nullopt;
    const size_t index = found->second;
    found->second = nextOfKey[index];
    return index;
  };
  // Every row starts as one the copy holds unchanged, written past the change log (the merge
  // leaves nothing to save); only the others are edited below.
  TField& status = data.FieldByName(kBackupStatusField);
  const TSector statusColumn = status.Sector();
  for (RecBuf record : data.VisibleRecords()) statusColumn.SetInteger(record, bmSame);
  bool marked = false;
  for (data.First(); !data.Eof(); data.Next()) {
    const std::optional<size_t> row = takeMatch(RowKey(data, match));
    if (row) matched[*row] = true;
    const bool unmarked = row ? !copy.incomplete && HoldsCopyValues(data, copy, copy.values[*row]) : !markOnlyNow;
    if (unmarked) continue;
    data.Edit();
    int32_t mark = bmOnlyNow;
    if (row) mark = WriteCopyValues(data, copy, copy.values[*row]) || copy.incomplete ? bmChanged : bmSame;
    marked = marked || mark != bmSame;
    status.SetAsInteger(mark);
    data.Post();
  }
  TField& id = data.FieldByName("ID");
  for (size_t row = 0; row < copy.values.size(); ++row) {
    if (matched[row]) continue;
    marked = true;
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
    status.SetAsInteger(bmOnlyInCopy);
    if (!match.contextFields.empty())
      data.FieldByName(kBackupHeaderContextField).SetAsString(HeaderContextValue(match.contextFields, data));
    data.Post();
  }
  // The layer shows the copy; it has nothing to save.
  data.CommitUpdates();
  data.First();
  if (marked && !(layer.GetLayerOptions() & LayerOptions::NoLinkedFields)) ShowLinkedTexts(layer);
  return marked;
}

void TApplyBackupToLayer::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИДКопии", "Слой"});
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  ComPtr<ILayersManager> manager = RequiredLayersManager(ClassName());
  const int32_t copyID = params->Get_AsInteger("ИДКопии");
  int32_t compareType = OptionalIntParam(*params, "ТипСопоставления", 0);
  bool byNaturalKey = OptionalBoolParam(*params, "ИспользоватьНК", false);
  bool extensions = OptionalBoolParam(*params, "ПрименитьРасширения", false);
  ComPtr<ILayer> backup;
  bool caption = false;
  if (params->HasValue("СлойЗаголовок")) {
    // A comparison list that fills its data details hands its own settings down and keeps the
    // copy's rows it read.
    ComPtr<ILayer> list = QueryAs<ILayer>(params->Get_AsItf("СлойЗаголовок"));
    if (!list) throw EBaseException(ClassName(), "Параметр СлойЗаголовок должен быть слоем", "Execute");
    ComPtr<IVariables> settings = list->GetContextParams();
    if (settings->Has("Backups_CompareType")) compareType = settings->Get("Backups_CompareType").AsInt32Or(0);
    if (settings->Has("Backups_CompareByNK")) byNaturalKey = settings->Get("Backups_CompareByNK").AsBoolOr(false);
    if (settings->Has("Backups_UseExtensions")) extensions = settings->Get("Backups_UseExtensions").AsBoolOr(false);
    backup = CachedBackupLayer(*manager, *list, *layer, copyID, caption);
    if (!backup) return;
    // The copy holds the rows of every master of a detail layer: only the current master's stay.
    if (layer->GetCaption()) {
      backup->GetContextParams()->Assign(BackupContextOf(*layer, caption).Get());
      ApplyRestrictionFilter(*backup);
    }
  } else {
    backup = CreateBackupLayer(*manager, *layer, copyID);
    if (!backup) return;
    caption = backup->GetContextParams()->Get(kBackupIsCaptionKey).AsBoolOr(false);
    backup->Open(BackupContextOf(*layer, caption).Get(), true);
  }
  if (MergeBackupIntoLayer(*manager, *layer, *backup, compareType, caption, byNaturalKey, extensions))
    StampCurrentVersionAndBudget(*layer);
  ApplyRestrictionFilter(*layer);
}

}  // namespace mv
