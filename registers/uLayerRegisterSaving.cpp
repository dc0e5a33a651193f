// Saving the register's changes as movements, the dimension indexes, collapsing and index
// recalculation (TLayerRegister, uLayerRegister.h).

#include <cmath>
#include <algorithm>
#include <map>
#include <set>
#include <regex>

#include "controllers/uBudgetConditions.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "registers/uLayerRegister.h"

namespace mv {

namespace {

// Writes a register's edited rows to its storage layer as movements and maintains the index
// numbers given to combinations of dimension fields. CommitUpdates opens the query manager's
// update bracket and calls Save, which hands the changed rows of internal_ to WriteRow and commits
// storage_; internal_ accepts its changes only after the bracket has closed well. WriteRow and
// Collapse take index numbers from DimensionIndex, which works on the cached indexLayer_, and
// Save, RecalcIndexes and Collapse drop that cache because they change stored movements.
// RecalcIndexes and Collapse edit a storage layer instance of their own, not storage_.
constexpr const char* kSender = "TLayer_Register";
constexpr const char* kBeforeSave = "ДоСохраненияИзменений";

// These fields belong to the row being written, not to the source row: copying ID or LayerRef
// would carry over the identity of another record, and the delta field only steers how Save writes
// a row.
bool IsSkippedOnWrite(const std::string& name) {
  return SameText(name, "ID") || SameText(name, kRegisterDeltaField) || SameText(name, "LayerRef");
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& i) { return SameText(i, item); });
}

// The query manager's update bracket, closed exactly once whichever way the work ends.
class TUpdateBracket {
 public:
  explicit TUpdateBracket(ComPtr<IQueryManager> queries) : queries_(std::move(queries)) { queries_->BeginUpdates(); }
  // Reached with open_ still set when an exception leaves the scope before Fail or Close, for
  // example from the kBeforeSave handlers, which CommitUpdates fires outside its try block.
  ~TUpdateBracket() {
    if (open_) {
      queries_->SetUpdateError(true);
      queries_->EndUpdates();
    }
  }
  // Undoes the bracket's work and closes it.
  void Fail() {
    if (!open_) return;
    // Cleared before the manager is called, so that the destructor does not end the bracket a
    // second time if EndUpdates throws.
    open_ = false;
    queries_->SetUpdateError(true);
    queries_->EndUpdates();
  }
  // Closes it; false when the batch failed and its work was undone.
  bool Close() {
    open_ = false;
    return queries_->EndUpdates();
  }

 private:
  ComPtr<IQueryManager> queries_;
  bool open_ = true;
};

// The dimension's fields as a key list for Locate.
std::string KeyList(const std::string& fields) {
  // Joins with semicolons: "A,B" becomes "A;B". The order is that of ReadCommaList, the same one
  // DimensionIndex uses for KeyValues, so names and values stay paired.
  std::string keys;
  for (const std::string& field : ReadCommaList(fields)) keys += (keys.empty() ? "" : ";") + field;
  return keys;
}

// A single field gives its bare value and several give an array, to match the key list from
// KeyList. The values come from the current record of the row set.
Variant KeyValues(TStaticSet& row, const std::vector<std::string>& fields) {
  std::vector<Variant> values;
  for (const std::string& field : fields) values.push_back(row.FieldByName(field).Value());
  return values.size() == 1 ? values.front() : Variant::MakeArray(values);
}

// A plain SQL identifier (a table name read from the metadata), so that it can be pasted safely.
void CheckIdentifier(const std::string& name) {
  // regex_match tests the whole name, so an empty name, "1REG" or "REG X" is refused, while
  // "REG_1$" passes. The expression is static and is therefore built once.
  static const std::regex identifier("[A-Za-z_][A-Za-z0-9_$]*");
  if (!std::regex_match(name, identifier))
    throw EBaseException(kSender, "Учётный регистр: недопустимое имя таблицы \"" + name + "\"", "CommitUpdates");
}

}  // namespace

// --- commit ---------------------------------------------------------------------------------

void TLayerRegister::CommitUpdates(bool) {
  // Rows grouped by extra fields no longer correspond to the register's own rows, so they are
  // refused before any event fires or the bracket opens.
  if (flags_ & kExtraGrouping)
    throw EBaseException(kSender, "Регистр был открыт с дополнительной группировкой данных, сохранение невозможно",
                         "CommitUpdates");
  // A full rewrite goes on even without pending edits, because clearing the stored rows is itself
  // work to be done.
  if (!internal_->GetUpdatesPending() && !(flags_ & kFullRewrite)) return;
  {
    // Everything sent to the database from here to Close is one unit: the optional delete, the
    // movements and whatever the event handlers write through this query manager.
    TUpdateBracket bracket(RequireManager()->GetQueryManager());
    FireWithLayer(kBeforeSave);
    try {
      TStaticSet& data = *internal_->GetData();
      // The guards are destroyed in reverse order at the end of the try block, on failure too:
      // first the view comes back, then the position within it.
      TPositionGuard position(data, true);
      TViewGuard view(data);
      // Save walks the data set with First and Next, so a filter left on would keep changed but
      // hidden rows from being written.
      data.SetFiltered(false);
      data.SetUpdateRecordTypes(UpdateKinds::Live);
      Save();
      FireWithLayer("ПередЗакрытиемТранзакции");
    } catch (const std::exception& failure) {
      // The text is kept first; the handlers see the failure only after the bracket is undone and
      // the half-built movements are cleared from storage_.
      const std::string message = failure.what();
      bracket.Fail();
      storage_->GetData()->Clear();
      FireWithLayer("ОшибкаСохраненияИзменений");
      throw EBaseException(kSender, message, "CommitUpdates");
    }
    // Work can also fail without an exception, at the moment the bracket ends. The internal rows
    // keep their update statuses here, so the user's edits are not lost with the failed save.
    if (!bracket.Close()) {
      storage_->GetData()->Clear();
      FireWithLayer("ОшибкаСохраненияИзменений");
      throw EBaseException(kSender, "Учётный регистр: транзакция сохранения отменена", "CommitUpdates");
    }
  }
  // From here on the database work has been accepted. The data sets may now drop their pending
  // changes; doing this earlier would leave nothing to save again after a failure.
  FireWithLayer("ДоПримененияИзмененийВСлое");
  ForgetPostingState();
  internal_->GetData()->CommitUpdates();
  storage_->GetData()->CommitUpdates();
  FireWithLayer("ПослеСохраненияИзменений");
}

void TLayerRegister::CommitStorage(ILayer& storage) {
  // The grouping parameter is taken out of the layer's context before its commit; a layer without
  // context parameters is committed as it is.
  if (ComPtr<IVariables> context = storage.GetContextParams()) context->Remove("$GroupBy.Fields");
  storage.DisableEvents(kBeforeSave);
  // A local object rather than a plain call after the commit, so that the event is enabled again
  // even when CommitUpdates throws.
  struct Reenable {
    ILayer& storage;
    ~Reenable() { storage.EnableEvents(kBeforeSave); }
  } reenable{storage};
  storage.CommitUpdates(false);
}

void TLayerRegister::Save() {
  // The delete must precede CommitStorage, otherwise it would remove the movements just written.
  // Both run inside the bracket of CommitUpdates and are undone together.
  if (flags_ & kFullRewrite) DeleteStoredRows();
  const std::vector<std::string> sums = SumFields();
  TStaticSet& target = *storage_->GetData();
  if (!target.Active()) target.Open();
  // Leftovers of an earlier save must not be committed again, so the target starts empty.
  target.Clear();
  TStaticSet& data = *internal_->GetData();
  // A modified row is written as a difference unless its delta field holds 1; then its sums go out
  // as they stand, as for an inserted row. Rows of any other status write nothing.
  TField* delta = data.FindField(kRegisterDeltaField);
  for (data.First(); !data.Eof(); data.Next()) {
    const UpdateStatus status = data.GetUpdateStatus();
    if (status == UpdateStatus::Modified)
      WriteRow(target, sums, !delta || delta->AsInteger() != 1);
    else if (status == UpdateStatus::Inserted)
      WriteRow(target, sums, false);
  }
  CommitStorage(*storage_);
  // The next call of DimensionIndex reloads the combinations from the saved movements.
  DropIndexLayer();
}

std::string TLayerRegister::StorageTableName() {
  // Cuts off what stands before the last dot and then before the last "@": "A.B@REG" becomes
  // "B@REG" and then "REG". The check comes last, on exactly the text that is put into the
  // statement.
  std::string table = storage_->GetDescription()->GetTableName();
  if (const size_t dot = table.rfind('.'); dot != std::string::npos) table = table.substr(dot + 1);
  if (const size_t at = table.rfind('@'); at != std::string::npos) table = table.substr(at + 1);
  CheckIdentifier(table);
  return table;
}

void TLayerRegister::DeleteStoredRows() {
  // Without the parameter the budget is 0, which still limits the delete; only -1 drops the
  // condition and clears the rows of all budgets for this layer. The layer ID is bound as a
  // parameter.
  const int32_t budget = context_->Has("$BudgetRef") ? context_->Get("$BudgetRef").AsInt32Or(0) : 0;
  std::string sql = "/*Очистка регистра " + definition_->GetAlias() + "*/\r\n  DELETE FROM " + StorageTableName() +
                    "  WHERE LayerRef=?";
  // The budget condition is built from an integer only: no outside text reaches the statement.
  if (budget != -1) sql += " AND (" + BudgetRefCondition(Variant(budget)) + ")";
  ComPtr<IQueryManager> queries = RequireManager()->GetQueryManager();
  queries->ResetParams();
  queries->Execute(sql, {Variant(storage_->GetDescription()->Get_ID())});
}

// Appends one movement for the current internal row. The fields are copied first, then the sums
// decide whether the movement is kept, and only a kept row gets its missing indexes, so a dropped
// row does not use up a number.
void TLayerRegister::WriteRow(TStaticSet& target, const std::vector<std::string>& sums, bool difference) {
  TStaticSet& data = *internal_->GetData();
  const bool loaded = difference && data.GetUpdateStatus() == UpdateStatus::Modified;
  target.Append();
  bool material = false;
  for (int i = 0; i < data.FieldCount(); ++i) {
    TField& field = data.Fields(i);
    if (IsSkippedOnWrite(field.FieldName())) continue;
    TField* out = target.FindField(field.FieldName());
    // Fields the storage layer keeps for itself (control results and the like) are not copied.
    if (!out || out->ReadOnly()) continue;
    const bool isSum = Contains(sums, field.FieldName());
    // A sum loaded as 100 and edited to 130 gives a movement of 30, and one edited to 80 gives
    // -20, so that the stored movements add up to the new value. Nulls on either side count as 0.
    // Other fields take their current value.
    if (difference && isSum) {
      if (loaded)
        out->SetAsFloat(field.Value().AsDoubleOr(0) - field.OldValue().AsDoubleOr(0));
      else
        out->SetAsFloat(0);
    } else {
      out->SetValue(field.Value());
    }
    // The size of the amount counts, not its sign, and one sum reaching kMateriality is enough to
    // keep the row.
    if (isSum && !out->IsNull() && std::fabs(out->AsFloat()) >= kMateriality) material = true;
  }
  // With no sum fields there is nothing to measure, so the row is written regardless. Cancel
  // discards the record appended above.
  if (!sums.empty() && !material) {
    target.Cancel();
    return;
  }
  ComPtr<IList> dimensions = definition_->GetDimensions();
  for (int32_t i = 0; i < dimensions->Size(); ++i) {
    auto dimension = QueryAs<ILayerRegisterDimension>(dimensions->Get(i));
    const std::string indexField = Trim(dimension->GetIndexField());
    if (indexField.empty()) continue;
    TField* index = target.FindField(indexField);
    if (!index)
      throw EBaseException(kSender,
                           "Не найдено поле индекса " + indexField + " в слое " + definition_->GetStorageLayer(),
                           "SaveRecord");
    // An index that came over with the row is kept; only an empty one is looked up or generated.
    if (!index->IsNull()) continue;
    const int32_t value = DimensionIndex(data, *dimension);
    if (value <= 0)
      throw EBaseException(kSender, "Ошибка генерации/получения индекса по измерению регистра " + indexField,
                           "SaveRecord");
    index->SetAsInteger(value);
  }
  target.Post();
}

// --- dimension indexes ----------------------------------------------------------------------

int32_t TLayerRegister::DimensionIndex(TStaticSet& row, ILayerRegisterDimension& dimension) {
  if (Trim(dimension.GetFields()).empty())
    throw EBaseException(kSender,
                         "Для измерения " + dimension.GetName() + " не задано полей, в регистре " +
                             definition_->GetAlias(),
                         "GetDimensionIndex");
  // Loaded on the first request and kept until DropIndexLayer. The index fields have to be in the
  // grouping as well, or they would not come back beside their combinations.
  if (!indexLayer_) {
    // The distinct combinations of the dimension fields over every budget, with their indexes.
    std::vector<std::string> grouping = ReadCommaList(AllDimensionFields());
    ComPtr<IList> dimensions = definition_->GetDimensions();
    for (int32_t i = 0; i < dimensions->Size(); ++i)
      if (std::string field = Trim(QueryAs<ILayerRegisterDimension>(dimensions->Get(i))->GetIndexField());
          !field.empty() && !Contains(grouping, field))
        grouping.push_back(field);
    ComPtr<IVariables> query = CoVariables::Create();
    query->Set("$GroupBy.Fields", Variant(JoinText(grouping, ",")));
    query->Set("$BudgetRef", Variant(-1));
    query->Set("$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(1));
    indexLayer_ = NewStorageInstance();
    indexLayer_->Open(query.Get(), false);
  }
  const std::vector<std::string> fields = ReadCommaList(dimension.GetFields());
  const std::string indexField = Trim(dimension.GetIndexField());
  TStaticSet& known = *indexLayer_->GetData();
  if (known.Locate(KeyList(dimension.GetFields()), KeyValues(row, fields)))
    return static_cast<int32_t>(known.FieldByName(indexField).AsInteger());
  // One above the highest number known: 1, 2 and 7 give 8, and an empty list gives 1. Gaps are not
  // filled.
  int32_t result = 1;
  for (known.First(); !known.Eof(); known.Next())
    if (const int32_t value = static_cast<int32_t>(known.FieldByName(indexField).Value().AsInt32Or(0)); value >= result)
      result = value + 1;
  // The new combination is remembered in the cache, so the next row of the same save finds this
  // number instead of drawing another. It reaches the database only through the row the caller
  // writes.
  known.Append();
  for (const std::string& field : fields) known.FieldByName(field).SetValue(row.FieldByName(field).Value());
  known.FieldByName(indexField).SetAsInteger(result);
  known.Post();
  return result;
}

// Renumbers each dimension on its own over the movements of every budget and returns the number of
// index values changed; a movement corrected in two dimensions counts twice.
int32_t TLayerRegister::RecalcIndexes() {
  ComPtr<ILayer> movements = NewStorageInstance();
  ComPtr<IVariables> query = CoVariables::Create();
  query->Set("$BudgetRef", Variant(-1));
  query->Set("$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(1));
  movements->Open(query.Get(), true);
  TStaticSet& data = *movements->GetData();
  int32_t count = 0;
  ComPtr<IList> dimensions = definition_->GetDimensions();
  for (int32_t i = 0; i < dimensions->Size(); ++i) {
    auto dimension = QueryAs<ILayerRegisterDimension>(dimensions->Get(i));
    const std::string indexField = Trim(dimension->GetIndexField());
    if (indexField.empty()) continue;
    if (Trim(dimension->GetFields()).empty())
      throw EBaseException(kSender,
                           "Для измерения " + dimension->GetName() + " не задано полей, в регистре " +
                               definition_->GetAlias(),
                           "RecalcIndexes");
    const std::vector<std::string> fields = ReadCommaList(dimension->GetFields());
    TField& index = data.FieldByName(indexField);
    // Each combination keeps the index its first movement carries unless another combination
    // holds that number already; the others get numbers above every number in use.
    std::map<std::string, int32_t> byCombination;
    std::set<int32_t> taken;
    int32_t highest = 0;
    // A full pass before any number is given out, so that a new number cannot collide with one met
    // further down.
    for (data.First(); !data.Eof(); data.Next()) highest = std::max(highest, index.Value().AsInt32Or(0));
    for (data.First(); !data.Eof(); data.Next()) {
      std::string key;
      // The separator keeps "ab" + "c" apart from "a" + "bc", and the case folding makes spellings
      // that differ only in case one combination.
      for (const std::string& field : fields) key += FoldCase(data.FieldByName(field).AsString()) + '\x1f';
      auto [at, added] = byCombination.try_emplace(key, 0);
      if (added) {
        const int32_t current = index.Value().AsInt32Or(0);
        // With first movements A=3, B=3 and C=0, highest starts at 3: A keeps 3, B finds it taken
        // and gets 4, C has none and gets 5.
        at->second = current > 0 && !taken.contains(current) ? current : ++highest;
        taken.insert(at->second);
      }
      if (index.Value().AsInt32Or(0) != at->second) {
        data.Edit();
        index.SetAsInteger(at->second);
        data.Post();
        ++count;
      }
    }
  }
  if (count > 0) CommitStorage(*movements);
  DropIndexLayer();
  return count;
}

// --- collapse -------------------------------------------------------------------------------

int32_t TLayerRegister::Collapse(int32_t dateFrom, int32_t dateTo) {
  ComPtr<IVariables> query = CoVariables::Create();
  // An opened register collapses only what its own query selects; otherwise the movements of all
  // budgets are taken.
  const bool opened = storage_->GetData()->Active() && context_->Count() > 0;
  if (opened) {
    query->Assign(context_.Get());
    // Runs backwards because removing an entry shifts those after it. The register's own
    // parameters and its grouping must go, since single movements are needed here.
    for (int32_t i = query->Count() - 1; i >= 0; --i)
      if (query->NameAt(i).starts_with("$Register.") || SameText(query->NameAt(i), "$GroupBy.Fields"))
        query->Remove(query->NameAt(i));
  } else {
    query->Set("$BudgetRef", Variant(-1));
  }
  query->Set("$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(1));
  // A negative start is raised to 0, so -5 and 100 give "0,100".
  query->Set("$Layer.REG_DATE", Variant(std::to_string(std::max(dateFrom, 0)) + "," + std::to_string(dateTo)));
  query->Set("$Layer.REG_DATE.Ограничение", Variant("between"));
  ComPtr<ILayer> movements = NewStorageInstance();
  movements->Open(query.Get(), true);
  TStaticSet& raw = *movements->GetData();

  // One movement per combination of the dimension fields, state and budget; the index fields
  // follow their combination, so they are carried over as they stand.
  std::string keys = AllDimensionFields() + ",DocStateRef,BudgetRef";
  std::string rule = "keys=" + keys + ";insert=true;default=true";
  for (const std::string& sum : SumFields()) rule += ";" + sum + "=sum(" + sum + ")";
  TStaticSet grouped;
  OpenScratchLike(grouped, raw);
  // The grouped rows live in a data set of their own, so the source rows can be deleted
  // afterwards.
  grouped.GroupData(&raw, rule);
  // Five movements grouped into two give 3. When each combination already has one movement the
  // result is 0, and nothing is touched, not even the dates.
  const int32_t removed = raw.RecordCount() - grouped.RecordCount();
  if (removed <= 0) return 0;
  // Deletes row by row, so that the deletions are recorded as pending changes for the commit
  // below.
  while (!raw.IsEmpty()) {
    raw.First();
    raw.Delete();
  }
  for (grouped.First(); !grouped.Eof(); grouped.Next()) {
    raw.Append();
    for (int i = 0; i < grouped.FieldCount(); ++i) {
      TField& field = grouped.Fields(i);
      if (IsSkippedOnWrite(field.FieldName())) continue;
      if (TField* out = raw.FindField(field.FieldName()); out && !out->ReadOnly()) out->SetValue(field.Value());
    }
    // The whole period is now represented by its last day.
    raw.FieldByName("REG_DATE").SetAsInteger(dateTo);
    ComPtr<IList> dimensions = definition_->GetDimensions();
    for (int32_t i = 0; i < dimensions->Size(); ++i) {
      auto dimension = QueryAs<ILayerRegisterDimension>(dimensions->Get(i));
      // Looked up by the combination already copied into the row, so this has to follow the field
      // loop.
      if (TField* index = raw.FindField(Trim(dimension->GetIndexField())))
        index->SetAsInteger(DimensionIndex(raw, *dimension));
    }
    raw.Post();
  }
  // Deletions and the collapsed movements are one commit: one transaction.
  DropIndexLayer();
  CommitStorage(*movements);
  return removed;
}

}  // namespace mv
