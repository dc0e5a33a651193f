#include "refdata/history/uNaturalKeyRewrite.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "controllers/uBudgetConditions.h"
#include "engine/fields/uLayerUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "refdata/history/uHistoryHeaderContext.h"
#include "refdata/uDisableDatasetEvents.h"
#include "refdata/uRequestChanges.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"
#include "refdata/uRequestRecordControllers.h"

namespace mv {

using namespace requests;

namespace {

constexpr const char* kCaller = "Обновление натуральных ключей истории НСИ";
constexpr int kMaxDetailDepth = 64;

std::string Text(const Variant& value) { return value.IsNullOrEmpty() ? std::string() : value.AsString(); }

Variant Value(TStaticSet& data, const char* name) {
  TField* field = data.FindField(name);
  return field ? field->Value() : Variant::Null();
}

void WriteAndPost(TStaticSet& data, const char* name, const Variant& value) {
  data.Edit();
  SetSystemValue(data, name, value);
  data.Post();
}

struct Rename {
  int64_t id;
  std::string oldKey;
  std::string newKey;
};

// What one call works on.
struct Rewrite {
  ILayer& handbook;
  TStaticSet& stored;        // S: the handbook's data, its new keys pending
  TStaticSet& rows;          // A: the change rows of the alias
  TStaticSet& requestRows;   // B: every change row of the requests that touch the alias
  TStaticSet& fieldRows;     // F: their field-change rows, indexed by "IDзаголовка"
  ILayer& scratch;           // D: the handbook's records under their old keys
  ComPtr<IController> keyOfNewRecord;
  // The records of the handbook's budget, for a budget-dependent handbook: its records of other
  // budgets may carry the same keys. Empty otherwise.
  std::string budgetCondition;
  ComPtr<ILayer> allChanges;  // for header contexts, loaded on first use
  std::vector<Rename> renames;
  bool swapped = false;
  // Rows whose header key this call rewrote: after a swap another header's old key is theirs,
  // and they must not be taken for its detail rows.
  std::set<int64_t> rewrittenHeaderKeys;
};

// S's record with the ID, when it is a modified record: its old and new key.
bool ModifiedKeys(Rewrite& run, const Variant& id, std::string& oldKey, std::string& newKey) {
  TPositionGuard position(run.stored);
  if (!run.stored.Locate(kID, id) || run.stored.GetUpdateStatus() != UpdateStatus::Modified) return false;
  TField& key = run.stored.FieldByName(kRecordNaturalKey);
  const Variant old = key.OldValue();
  newKey = Text(key.Value());
  oldKey = old.IsNullOrEmpty() ? newKey : Text(old);
  return true;
}

// The scratch copy: the handbook's records as unchanged rows under their old keys.
ComPtr<ILayer> ScratchCopy(ILayer& handbook, ILayersManager& manager) {
  ComPtr<ILayer> scratch = manager.CreateLayer(Variant(handbook.GetDescription()->Get_Alias()));
  scratch->OpenEmpty();
  TStaticSet& stored = *handbook.GetData();
  TStaticSet& copy = *scratch->GetData();
  {
    TPositionGuard position(stored);
    copy.PumpData(stored, UpdateStatus::Unmodified);
  }
  for (copy.First(); !copy.Eof(); copy.Next()) {
    TPositionGuard position(stored);
    if (!stored.Locate(kID, Value(copy, kID)) || stored.GetUpdateStatus() != UpdateStatus::Modified) continue;
    const Variant old = stored.FieldByName(kRecordNaturalKey).OldValue();
    if (!old.IsNullOrEmpty()) WriteAndPost(copy, kRecordNaturalKey, old);
  }
  copy.CommitUpdates();
  return scratch;
}

bool StoredRecordRow(int64_t status, bool accepted) {
  return status == kUnchanged || status == kModified || status == kDetailChanged || (status == kInserted && accepted) ||
         (status == kDeleted && !accepted);
}

// Keys of a row of a record that exists in the handbook.
void KeysOfStoredRecord(Rewrite& run, std::string& oldKey, std::string& newKey) {
  TStaticSet& scratch = *run.scratch.GetData();
  // Each row is looked for under its own header and the handbook's budget only.
  std::string filter;
  if (!Text(Value(run.rows, kHeaderAlias)).empty()) filter = HeaderContextFilter(run.scratch, run.rows, run.allChanges);
  filter = JoinWithOperator(filter, run.budgetCondition, "AND");
  if (!filter.empty()) {
    scratch.SetFilter(filter);
    scratch.SetFiltered(true);
  }
  struct FilterOff {
    TStaticSet& data;
    ~FilterOff() { data.SetFiltered(false); }
  } filterOff{scratch};
  if (LocateRecordOfChangeRow(run.rows, run.scratch)) ModifiedKeys(run, Value(scratch, kID), oldKey, newKey);
}

// Keys of a pending addition: the key a real insert of its values would get.
void KeysOfAddedRecord(Rewrite& run, std::string& oldKey, std::string& newKey) {
  TStaticSet& scratch = *run.scratch.GetData();
  const Variant id = Value(run.rows, kID);
  run.fieldRows.SetRange({id}, {id});
  scratch.BeginUpdate();
  try {
    scratch.Append();
    for (run.fieldRows.First(); !run.fieldRows.Eof(); run.fieldRows.Next()) {
      const std::string name = Text(Value(run.fieldRows, kFieldName));
      const Variant value = Value(run.fieldRows, kValue);
      TField& field = scratch.FieldByName(name);
      if (value.IsNullOrEmpty()) field.Clear();
      else field.SetAsString(value.AsString());
    }
    FillRequiredNullsWithZero(scratch);
    scratch.Post();
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(ComPtr<ILayer>(&run.scratch)));
    run.keyOfNewRecord->Execute(params.Get());
    newKey = Text(Value(scratch, kRecordNaturalKey));
    oldKey = Text(Value(run.rows, kNaturalKey));
    scratch.Delete();
  } catch (const std::exception&) {
    // Values that no longer fit the handbook give no key: the row is left as it is.
    if (scratch.State() != DataSetState::Browse) scratch.Cancel();
    oldKey.clear();
    newKey.clear();
  }
  scratch.EndUpdate();
  run.fieldRows.CancelRange();
}

// The filter of the detail rows of B's current row, whose header key is `fullKey`. Request
// numbers and accounts are whole numbers; texts go in as quoted literals.
std::string DetailRowsFilter(TStaticSet& rows, const std::string& fullKey) {
  const Variant account = Value(rows, kAccount);
  std::string filter = "(НомерЗаявки=" + std::to_string(Value(rows, kRequestNumber).AsInt64Or(0)) + ") AND (FacialAccCls" +
                       (account.IsNullOrEmpty() ? std::string(" IS NULL") : "=" + std::to_string(account.AsInt64())) +
                       ") AND (АлиасЗаголовка=" + QuoteExprString(Text(Value(rows, kAlias))) +
                       ") AND (НатуральныйКлючЗаголовка=" + QuoteExprString(fullKey) + ")";
  const int64_t status = Value(rows, kStatusID).AsInt64Or(0);
  if (status == kDeleted || status == kInserted) filter += " AND (СтатусИД=" + std::to_string(status) + ")";
  return filter;
}

// Rewrites B's current row with `value` (its key at depth 0, its header key below), and its
// detail rows and field-change rows with it.
void RewriteRow(Rewrite& run, const std::string& value, int depth) {
  TStaticSet& rows = run.requestRows;
  if (depth > kMaxDetailDepth) return;
  const Variant id = Value(rows, kID);
  const std::string key = Text(Value(rows, kNaturalKey));
  const std::string headerKey = Text(Value(rows, kHeaderNaturalKey));
  const bool hasHeader = !Text(Value(rows, kHeaderAlias)).empty();
  const std::string fullKey = hasHeader ? headerKey + ";" + key : key;

  const std::string filterText = rows.Filter();
  const bool filtered = rows.Filtered();
  std::vector<Variant> details;
  rows.SetFilter(DetailRowsFilter(rows, fullKey));
  rows.SetFiltered(true);
  for (rows.First(); !rows.Eof(); rows.Next())
    if (!run.rewrittenHeaderKeys.contains(Value(rows, kID).AsInt64Or(0))) details.push_back(Value(rows, kID));
  rows.SetFiltered(false);
  if (!details.empty()) {
    const std::string detailHeaderKey = depth > 0 ? value + ";" + key : hasHeader ? headerKey + ";" + value : value;
    for (const Variant& detail : details)
      if (rows.Locate(kID, detail)) RewriteRow(run, detailHeaderKey, depth + 1);
  }
  rows.SetFilter(filterText);
  rows.SetFiltered(filtered);
  rows.Locate(kID, id);

  WriteAndPost(rows, depth == 0 ? kNaturalKey : kHeaderNaturalKey, Variant(value));
  if (depth > 0) run.rewrittenHeaderKeys.insert(id.AsInt64Or(0));
  run.fieldRows.SetRange({id}, {id});
  for (run.fieldRows.First(); !run.fieldRows.Eof(); run.fieldRows.Next()) {
    run.fieldRows.Edit();
    SetSystemValue(run.fieldRows, kNaturalKey, Value(rows, kNaturalKey));
    SetSystemValue(run.fieldRows, kHeaderNaturalKey, Value(rows, kHeaderNaturalKey));
    run.fieldRows.Post();
  }
  run.fieldRows.CancelRange();
}

void LogRename(Rewrite& run, int64_t id, const std::string& newKey, const std::string& oldKey) {
  for (const Rename& earlier : run.renames)
    if (earlier.newKey == oldKey && earlier.oldKey == newKey) run.swapped = true;
  run.renames.push_back({id, oldKey, newKey});
}

// A request row to write: its ID, keys and (field-change rows) field name.
struct RowToWrite {
  Variant id, key, headerKey;
  std::string name;
};

std::vector<RowToWrite> ModifiedRows(TStaticSet& rows) {
  std::vector<RowToWrite> modified;
  const bool named = rows.FindField(kFieldName) != nullptr;
  for (rows.First(); !rows.Eof(); rows.Next())
    if (rows.GetUpdateStatus() == UpdateStatus::Modified)
      modified.push_back({Value(rows, kID), Value(rows, kNaturalKey), Value(rows, kHeaderNaturalKey),
                          named ? Text(Value(rows, kFieldName)) : std::string()});
  return modified;
}

std::string ColumnOf(ILayerFieldsDescription& fields, const char* name) {
  if (!fields.Locate("FieldName", Variant(name)))
    throw EBaseException("TNCIUpdateNaturalKey", std::string("Нет поля ") + name, "Perform");
  return fields.Get_DBName();
}

// Writes the keys (and, given a field-name prefix, the field names after it) of the rows. Table
// and column names come from the layer's description; every value is a bound parameter.
void WriteRows(IQueryManager& queries, ILayer& layer, const std::vector<RowToWrite>& rows,
               const std::optional<std::string>& namePrefix) {
  if (rows.empty()) return;
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields()->CloneFields();
  std::string sql = "update " + layer.GetDescription()->GetTableName() + " set " + ColumnOf(*fields, kNaturalKey) +
                    " = ?, " + ColumnOf(*fields, kHeaderNaturalKey) + " = ?";
  if (namePrefix) sql += ", " + ColumnOf(*fields, kFieldName) + " = ?";
  sql += " where " + ColumnOf(*fields, kID) + " = ?";
  for (const RowToWrite& row : rows) {
    std::vector<Variant> values{row.key, row.headerKey};
    if (namePrefix) values.emplace_back(*namePrefix + row.name);
    values.push_back(row.id);
    queries.Execute(sql, values);
  }
}

// Saves the request rows, all in one transaction: the change rows, then the field-change rows,
// for a swap first under marked names and then under their own. The rows are written by ID:
// the layers' own save would carry a change row's new key to the field rows of its old key,
// which in a swap are the rows of the other record.
void SaveRequestRows(Rewrite& run, ILayer& requestLayer, ILayer& fieldLayer) {
  const std::vector<RowToWrite> changeRows = ModifiedRows(run.requestRows);
  const std::vector<RowToWrite> fieldRows = ModifiedRows(run.fieldRows);
  ComPtr<IQueryManager> queries = requestLayer.GetCustomizer()->GetLayerQueryManager();
  queries->BeginUpdates();
  try {
    WriteRows(*queries, requestLayer, changeRows, std::nullopt);
    if (run.swapped) WriteRows(*queries, fieldLayer, fieldRows, std::string(kFieldNameMark));
    WriteRows(*queries, fieldLayer, fieldRows, std::string());
  } catch (...) {
    queries->SetUpdateError(true);
    try {
      queries->EndUpdates();
    } catch (...) {
      // The save's own failure is the one to report.
    }
    throw;
  }
  if (!queries->EndUpdates())
    throw EBaseException("TNCIUpdateNaturalKey", "НСИ: натуральные ключи заявок не обновлены, транзакция отменена",
                         "Perform");
  run.requestRows.CommitUpdates();
  run.fieldRows.CommitUpdates();
}

}  // namespace

void TNCIUpdateNaturalKey::Execute(IParamValues* params) {
  CheckRequiredParams(kCaller, params, {"Слой"});
  ComPtr<ILayer> handbook = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!handbook || !handbook->GetData()->FindField(kRecordNaturalKey)) return;
  ComPtr<ILayersManager> manager = QueryAs<ILayersManager>(handbook->GetManager().Get());
  if (!manager) return;
  const std::string alias = handbook->GetDescription()->Get_Alias();
  ComPtr<IVariables> handbookContext = handbook->GetContextParams();

  ComPtr<ILayer> rowLayer = manager->CreateLayerEx(Variant(kChangesLayer), 0);
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Layer.Алиас", Variant(alias));
  for (const char* name : {"$BudgetRef", "$Layer.UpdateGroupIndex"})
    if (handbookContext->Has(name)) context->Set(name, handbookContext->Get(name));
  rowLayer->Open(context.Get(), false);
  if (rowLayer->GetData()->IsEmpty()) return;

  context = CoVariables::Create();
  if (handbookContext->Has("$BudgetRef")) context->Set("$BudgetRef", handbookContext->Get("$BudgetRef"));
  if (handbookContext->Has("$Layer.UpdateGroupIndex"))
    context->Set("$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(int32_t{1}));
  ComPtr<ILayer> requestLayer, fieldLayer;
  LoadLayerRequestChanges(alias, context.Get(), kBothRowKinds, fieldLayer, requestLayer);

  ComPtr<ILayer> scratch = ScratchCopy(*handbook, *manager);
  EnsureHeaderContextFields(rowLayer.Get(), nullptr);
  EnsureHeaderContextFields(requestLayer.Get(), fieldLayer.Get());
  LinkFieldChangesToChanges(requestLayer.Get(), fieldLayer.Get());
  fieldLayer->GetData()->SetIndexFieldNames(kOwnerChangeID);
  EnsureCaptionContext(*scratch, false);
  TNCIDisableDatasetEvents parking(*scratch);
  parking.TakeOver();

  Rewrite run{*handbook,        *handbook->GetData(), *rowLayer->GetData(), *requestLayer->GetData(),
              *fieldLayer->GetData(), *scratch,           MakeCom<TNCIPostNewRecordController>()};
  if (handbook->GetDescription()->IsMultiBudget())
    run.budgetCondition = BudgetRefCondition(Variant(GetLayerBudgetID(handbook.Get())));
  TStaticSet& rows = run.rows;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const int64_t status = Value(rows, kStatusID).AsInt64Or(0);
    const bool accepted = !Value(rows, kAcceptDate).IsNullOrEmpty();
    std::string oldKey, newKey;
    if (StoredRecordRow(status, accepted)) KeysOfStoredRecord(run, oldKey, newKey);
    if (status == kInserted && !accepted && oldKey.empty() && newKey.empty()) KeysOfAddedRecord(run, oldKey, newKey);
    if (oldKey == newKey) continue;
    const Variant id = Value(rows, kID);
    if (!run.requestRows.Locate(kID, id)) continue;
    RewriteRow(run, newKey, 0);
    LogRename(run, id.AsInt64(), newKey, oldKey);
    run.requestRows.SetFiltered(false);
  }
  SaveRequestRows(run, *requestLayer, *fieldLayer);
}

}  // namespace mv
