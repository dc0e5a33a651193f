/*
 * Turns update query objects into SQL text with an ordered parameter list, runs them for a
 * record's new and old buffers, and judges each run by a row count. Queries are collected and
 * merged into running order; the batch runner then asks each whether it can execute and passes it
 * to the processor it carries. A processor builds the text at the query's first run and reads it
 * back from the query's bag afterwards, so later edits to the query's fields or condition do not
 * reach it. Parameters are bound by position in the list, so each builder must gather them in the
 * order their placeholders appear in the text.
 */
#include "engine/dataaccess/uSQLQueryProcessors.h"

#include <optional>

#include "engine/dataaccess/uQueryParams.h"
#include "engine/dataaccess/uSqlNames.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uOneRowChangesItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr size_t kMaxParamNameLength = 30;
constexpr const char* kLineEnd = "\r\n";

// The query's typed interface, or an exception. A processor paired with the wrong kind of query
// thus fails while building, before anything is bound or run.
template <class Query>
ComPtr<Query> Require(IUpdateQuery* query, const char* interfaceName) {
  ComPtr<Query> typed = QueryAs<Query>(query);
  if (!typed)
    throw EIllegalArgumentException("TAbstractSQLQueryProcessor", std::string("Query not support ") + interfaceName,
                                    "BuildQuery");
  return typed;
}

// Appends the values of the map that are parameters, in map order.
void AppendFieldParams(IInterfaceMap& fields, IList& params) {
  // Other values add nothing here because ValueText has written them into the statement. Both walk
  // the map by index, which keeps placeholders and parameters in step.
  for (int32_t i = 0; i < fields.Count(); ++i)
    if (ComPtr<IQueryParam> param = fields.Value(i).As<IQueryParam>()) params.Add(param);
}

std::string ValueText(IInterfaceMap& fields, int32_t index) {
  // A field whose value is missing or is no IQueryValue is written as the literal NULL.
  ComPtr<IQueryValue> value = fields.Value(index).As<IQueryValue>();
  return value ? value->ToString() : std::string("NULL");
}

// Lines of "    text," joined, without the last ",\r\n".
std::string JoinLines(const std::vector<std::string>& items) {
  std::string lines;
  for (const std::string& item : items) lines += "    " + item + "," + kLineEnd;
  // Three is the length of the last comma, CR and LF: A and B give 16 characters, cut to 13. The
  // guard keeps the size from wrapping below zero for an empty list.
  if (lines.size() >= 3) lines.resize(lines.size() - 3);
  return lines;
}

TBuiltStatement Finish(std::string text, ComPtr<IList> params) {
  // An empty list becomes a null one, so PrepareSQL stores no parameters and ProcessQuery skips
  // binding.
  if (params->IsEmpty()) params = {};
  return {std::move(text), std::move(params)};
}

const char* kBagText = "SQLText";
const char* kBagParams = "SQLParams";

}  // namespace

TAbstractSQLQueryProcessor::TAbstractSQLQueryProcessor(ComPtr<IQueryManager> queryManager)
    : queryManager_(std::move(queryManager)) {
  if (!queryManager_) throw EIllegalArgumentException(ClassName(), "QM = nil", "Create");
}

void TAbstractSQLQueryProcessor::PrepareSQL(IUpdateQuery* query) {
  // The bag's presence is the only sign that the statement is built. It is attached last, so when
  // BuildQuery raises the query stays without one and the next run builds again.
  if (query->GetParams()) return;
  auto bag = MakeCom<TParamValues>();
  TBuiltStatement built = BuildQuery(query);
  bag->Set_AsString(kBagText, built.text);
  if (built.params) bag->Set_AsItf(kBagParams, built.params);
  query->SetParams(bag);
}

bool TAbstractSQLQueryProcessor::ProcessQuery(IUpdateQuery* query, RecBuf data, RecBuf oldData) {
  PrepareSQL(query);
  ComPtr<IParamValues> bag = query->GetParams();
  const std::string text = bag->Get_AsString(kBagText);
  if (text.empty()) return true;
  ComPtr<IList> params = bag->HasValue(kBagParams) ? bag->Get_AsItf(kBagParams).As<IList>() : ComPtr<IList>();

  IQueryManager& manager = *queryManager_;
  manager.ResetParams();
  manager.BeginExec(UpdateKind());
  if (params) {
    // The counter restarts for each run, so the same parameter list gets the same shortened names
    // every time.
    int counter = 0;
    for (int32_t i = 0; i < params->Size(); ++i) {
      ComPtr<IQueryParam> param = params->Get(i).As<IQueryParam>();
      // Chosen per parameter: one statement can write a column's new value and still find the row
      // by the value that was read.
      const RecBuf record = param->GetUseOldData() ? oldData : data;
      manager.AddParam(ShortenParamName(param->GetName(), counter), param->GetParamData(record));
    }
  }
  RunStatement(query, text);
  // On a server the count is a round trip of its own: the check and the event share one answer.
  std::optional<int64_t> rows;
  // The base check does not ask for the count when any number is expected, and the select
  // processors never do. The first request then comes from the event below, after EndExec.
  const RowsAffectedFn rowsAffected = [&] {
    if (!rows) rows = manager.RowsAffected();
    return *rows;
  };
  const bool done = CheckRowsAffected(query, rowsAffected);
  // Comes after the check, because the select processors read the manager's result there.
  manager.EndExec(UpdateKind());

  // Fired before a failed check is returned, so a handler that raises, as TRefuseUnreachedRecord
  // is meant to, ends the save before the query's FailAction is looked at.
  if (ComPtr<IConnectionPoints> events = QueryAs<IConnectionPoints>(query)) {
    auto eventParams = MakeCom<TParamValues>();
    eventParams->Set_Value("Данные", Variant(static_cast<int64_t>(data)));
    eventParams->Set_Value("СтарыеДанные", Variant(static_cast<int64_t>(oldData)));
    eventParams->Set_Value("ИзмененоЗаписей", Variant(rowsAffected()));
    events->FireEvent("ПослеВыполненияЗапроса", eventParams.Get());
  }
  return done;
}

void TAbstractSQLQueryProcessor::RunStatement(IUpdateQuery* query, const std::string& text) {
  const int32_t expected = query->GetExpectedRowsAffected();
  ComPtr<IOneRowChanges> oneRow;
  // Selects, changes expecting any number (-1) and changes expecting several rows take the general
  // route, as does a manager without IOneRowChanges.
  if (UpdateKind() != UpdateStatus::Unmodified && (expected == 0 || expected == 1))
    oneRow = QueryAs<IOneRowChanges>(queryManager_.Get());
  if (oneRow) oneRow->ProcessOneRowChange(text);
  else queryManager_->ProcessQuery(UpdateKind() == UpdateStatus::Unmodified, text);
}

bool TAbstractSQLQueryProcessor::CheckRowsAffected(IUpdateQuery* query, const RowsAffectedFn& rowsAffected) {
  const int32_t expected = query->GetExpectedRowsAffected();
  // The -1 test stands first so that no count is requested when the answer cannot matter.
  return expected == -1 || rowsAffected() == expected;
}

TBuiltStatement TInsertSQLQueryProcessor::BuildQuery(IUpdateQuery* query) {
  ComPtr<IInsertRecordQuery> insert = Require<IInsertRecordQuery>(query, "IInsertRecordQuery");
  ComPtr<IInterfaceMap> fields = insert->GetFields();
  // Filled in one pass over the map, so the nth value belongs to the nth column.
  std::vector<std::string> columns, values;
  for (int32_t i = 0; i < fields->Count(); ++i) {
    columns.push_back(CheckSqlName(fields->Key(i), "поля"));
    values.push_back(ValueText(*fields, i));
  }
  ComPtr<IList> params = MakeCom<TArrayList>();
  AppendFieldParams(*fields, *params);
  return Finish("insert into " + CheckSqlTableName(insert->GetTableName()) + "(" + kLineEnd + JoinLines(columns) + kLineEnd +
                    ") values (" + kLineEnd + JoinLines(values) + kLineEnd + ")",
                std::move(params));
}

TBuiltStatement TModifySQLQueryProcessor::BuildQuery(IUpdateQuery* query) {
  ComPtr<IModifyRecordQuery> modify = Require<IModifyRecordQuery>(query, "IModifyRecordQuery");
  ComPtr<IInterfaceMap> fields = modify->GetFields();
  std::vector<std::string> assignments;
  for (int32_t i = 0; i < fields->Count(); ++i) assignments.push_back(CheckSqlName(fields->Key(i), "поля") + " = " + ValueText(*fields, i));
  ComPtr<IList> params = MakeCom<TArrayList>();
  AppendFieldParams(*fields, *params);
  // Must follow the field parameters, since "where" comes after "set" in the text. With A = ?, B =
  // 0 and the condition ID = ?, the list is A, then ID.
  const std::string where = ConditionSqlWithParams(modify->GetCondition().Get(), *params);
  return Finish("update " + CheckSqlTableName(modify->GetTableName()) + " set" + kLineEnd + JoinLines(assignments) + kLineEnd + "where" +
                    kLineEnd + "    " + where,
                std::move(params));
}

TBuiltStatement TDeleteSQLQueryProcessor::BuildQuery(IUpdateQuery* query) {
  ComPtr<IDeleteRecordQuery> remove = Require<IDeleteRecordQuery>(query, "IDeleteRecordQuery");
  ComPtr<IList> params = MakeCom<TArrayList>();
  // The query needs a condition: a null one gives empty text, while the word "where" is written
  // regardless.
  const std::string where = ConditionSqlWithParams(remove->GetCondition().Get(), *params);
  return Finish("delete from " + CheckSqlTableName(remove->GetTableName()) + " where " + where, std::move(params));
}

bool TExistSQLQueryProcessor::TableAndCondition(IUpdateQuery* query, std::string& table,
                                                ComPtr<IDocCondition>& condition) {
  // Delete is tried first, so an object supporting both interfaces is read as a delete query.
  if (ComPtr<IDeleteRecordQuery> remove = QueryAs<IDeleteRecordQuery>(query)) {
    table = CheckSqlTableName(remove->GetTableName());
    condition = remove->GetCondition();
    return true;
  }
  if (ComPtr<IModifyRecordQuery> modify = QueryAs<IModifyRecordQuery>(query)) {
    table = CheckSqlTableName(modify->GetTableName());
    condition = modify->GetCondition();
    return true;
  }
  return false;
}

TBuiltStatement TExistSQLQueryProcessor::ConditionStatement(IUpdateQuery* query, const std::string& refusal,
                                                            const std::string& head, const std::string& tail) {
  std::string table;
  ComPtr<IDocCondition> condition;
  if (!TableAndCondition(query, table, condition))
    throw EIllegalArgumentException("TExistSQLQueryProcessor", refusal, "BuildQuery");
  ComPtr<IList> params = MakeCom<TArrayList>();
  const std::string where = ConditionSqlWithParams(condition.Get(), *params);
  return Finish(head + table + " where " + where + tail, std::move(params));
}

TBuiltStatement TExistSQLQueryProcessor::BuildQuery(IUpdateQuery* query) {
  // The inner select names ID, so the table must have that column. Five matching rows still give
  // cnt 1 here, where TCountRecordsQueryProcessor gives 5.
  return ConditionStatement(query, "Query not support IDeleteRecordQuery or IModifyRecordQuery",
                            "select Count(*) cnt from Single where exists (select ID from ", ")");
}

// Compares the selected cnt, not the affected rows. The expected number must be set exactly: -1
// does not mean "any number" here, and an empty result fails even when 0 is expected.
bool TExistSQLQueryProcessor::CheckRowsAffected(IUpdateQuery* query, const RowsAffectedFn&) {
  TStaticSet& result = QueryManager().GetSource();
  result.First();
  return !result.IsEmpty() && result.FieldByName("cnt").AsInteger() == query->GetExpectedRowsAffected();
}

TBuiltStatement TCountRecordsQueryProcessor::BuildQuery(IUpdateQuery* query) {
  return ConditionStatement(query, "Query does not support neither IDeleteRecordQuery nor IModifyRecordQuery",
                            "select Count(*) cnt from ", "");
}

std::string ShortenParamName(const std::string& name, int& counter) {
  // No more bytes than the limit is no more characters either: the count is spared for the
  // usual short names, bound for every row a save writes.
  if (name.size() <= kMaxParamNameLength || CharacterCount(name) <= kMaxParamNameLength) return name;
  // The counter keeps long names with the same beginning apart. The first one keeps 28 characters
  // plus "_1", the tenth 27 plus "_10", 30 in both cases. The cut is made on code points, so a
  // multi-byte letter is never split.
  const std::string suffix = std::to_string(++counter);
  const std::u32string points = ToCodePoints(name);
  return FromCodePoints(std::u32string_view(points).substr(0, kMaxParamNameLength - 1 - suffix.size())) + "_" + suffix;
}

std::string ConditionSqlWithParams(IDocCondition* condition, IList& params) {
  if (!condition) return {};
  std::vector<Variant> values;
  const std::string text = condition->SqlText(values);
  for (Variant& value : values) {
    // An unknown variant is one that may hold an interface. If that is no query parameter, the
    // variant is wrapped as a fixed value, so every placeholder still gets its entry.
    ComPtr<IQueryParam> param = value.IsUnknown() ? value.AsInterface<IQueryParam>() : ComPtr<IQueryParam>();
    if (param) params.Add(param);
    else params.Add(MakeCom<TValueQueryParam>(std::move(value)));
  }
  return text;
}

ComPtr<IList> CollectConditionParams(IDocCondition* condition) {
  ComPtr<IList> params = MakeCom<TArrayList>();
  // The text is rendered only to obtain the values in placeholder order and is then dropped.
  // Without parameters the result is an empty list, not a null one.
  ConditionSqlWithParams(condition, *params);
  return params;
}

void BindQueryParams(IQueryManager& queryManager, RecBuf data, IList* params) {
  if (!params) return;
  int counter = 0;
  for (int32_t i = 0; i < params->Size(); ++i) {
    ComPtr<IQueryParam> param = params->Get(i).As<IQueryParam>();
    queryManager.AddParam(ShortenParamName(param->GetName(), counter), param->GetParamData(data));
  }
}

ComPtr<IList> CollectUpdateQueries(IParamValues* queries) {
  ComPtr<IList> collected = MakeCom<TArrayList>();
  for (const std::string& name : queries->Names()) {
    const Variant value = queries->Get_Value(name);
    // Plain values in the container are passed over. Whether an object really is an update query
    // is tested later, by AsUpdateQuery.
    if (!value.IsUnknown()) continue;
    if (ComPtr<IObject> object = value.AsInterface<IObject>()) collected->Add(object);
  }
  return collected;
}

namespace {

ComPtr<IUpdateQuery> AsUpdateQuery(const ComPtr<IUnknown>& item) {
  ComPtr<IUpdateQuery> query = item.As<IUpdateQuery>();
  if (!query)
    throw EIllegalArgumentException("MergeUpdateQueriesByOrder", "Объект не является запросом на изменение данных",
                                    "MergeUpdateQueriesByOrder");
  return query;
}

// Runs one query and, when it fails, what its FailAction says.
bool RunUpdateQuery(IUpdateQuery& query, RecBuf data, RecBuf oldData) {
  ComPtr<IUpdateQueryProcessor> processor = query.GetProcessor();
  // Raised whatever the FailAction, which governs only a processor that answers false; exceptions
  // from the run also pass it by.
  if (!processor)
    throw EIllegalArgumentException("ProcessUpdates", "Запросу \"" + query.GetDescription() + "\" не задан обработчик",
                                    "ProcessUpdates");
  if (processor->ProcessQuery(&query, data, oldData)) return true;
  switch (query.GetFailAction()) {
    case faIgnore:
      return true;
    case faRollback:
      throw EBaseException("uQueryObjectsStd", "uQueryObjectsStd.ProcessUpdates: Откат операций обновления не поддерживается",
                           "ProcessUpdates");
    case faRaise:
      throw EBaseException("uQueryObjectsStd",
                           "Выполнение запроса на изменение данных завершилось неудачей: измененные данные не "
                           "сохранены или сохранены не полностью.",
                           "ProcessUpdates");
    case faFallback:
      // The fallback runs on the same buffers under its own processor and FailAction, without its
      // CanExecute being asked. A chain of fallbacks must not lead back to itself.
      if (ComPtr<IUpdateQuery> fallback = query.GetFallbackQuery()) return RunUpdateQuery(*fallback, data, oldData);
      return false;
    default:
      return false;
  }
}

}  // namespace

void MergeUpdateQueriesByOrder(IList* source, IList& target) {
  if (!source) return;
  for (int32_t i = 0; i < source->Size(); ++i) {
    ComPtr<IUpdateQuery> query = AsUpdateQuery(source->Get(i));
    const int32_t order = query->GetOrder();
    // Passing equal orders too is what keeps arrival order. The target must already be descending:
    // a new 20 in 30, 20, 10 gets place 2.
    int32_t place = 0;
    while (place < target.Size() && AsUpdateQuery(target.Get(place))->GetOrder() >= order) ++place;
    // Add only makes the list one longer. The tail then shifts right from its end, so nothing is
    // overwritten before it is copied, and the query takes the freed place.
    target.Add(query);
    for (int32_t j = target.Size() - 1; j > place; --j) target.Set(j, target.Get(j - 1));
    target.Set(place, query);
  }
}

bool ProcessUpdates(IList& queries, RecBuf data, RecBuf oldData) {
  bool result = true;
  for (int32_t i = 0; result && i < queries.Size(); ++i) {
    ComPtr<IUpdateQuery> query = AsUpdateQuery(queries.Get(i));
    // Asked just before the query's turn, when the earlier ones have already run. A skipped query
    // leaves the result true, and so does an empty list.
    if (query->CanExecute(data, oldData)) result = RunUpdateQuery(*query, data, oldData);
  }
  return result;
}

}  // namespace mv
