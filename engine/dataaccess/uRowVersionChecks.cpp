/*
 * Refuses to save a layer's record when the database rows it relies on no longer match what was
 * read. Most checks are controllers connected to an update query's can-execute event: they look
 * for the row by ID and RVersion, or for the header row a detail belongs to, and throw when it is
 * not found. Layers that do not qualify for the version check can be guarded by their column
 * values instead, with a second controller that looks at the number of changed rows after the
 * update. Record numbers of the new and old data reach the controllers through the event's
 * parameters.
 */
#include "engine/dataaccess/uRowVersionChecks.h"

#include <charconv>
#include <set>

#include "engine/dataaccess/uQueryParams.h"
#include "engine/dataaccess/uSQLQueryProcessors.h"
#include "engine/dataaccess/uSaveConditions.h"
#include "engine/dataaccess/uSqlNames.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostRecordLocks.h"
#include "platform/zelmar5/db/uFbError.h"
#include "platform/orvanta/uDetailRefFieldInfoItf.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"

namespace mv {

namespace {

constexpr const char* kRowVersion = "RVersion";
constexpr size_t kRecordsPerCount = 128;
constexpr int32_t kStringFieldType = 3;

// The column holds the value the parameter reads, a null matching a null.
ComPtr<IDocCondition> SameValueCondition(const std::string& column, ComPtr<IQueryParam> read) {
  auto conditions = MakeCom<TConditionConstructor>();
  const Variant field(conditions->CreateFieldOperand(column));
  const Variant value(conditions->CreateParamOperand(read));
  // In SQL an equality with null is not true even for a null column, so equality alone would
  // refuse a record whose column was null when read. The whole reads: column = value, or both are
  // null.
  ComPtr<IDocCondition> bothNull = conditions->CreateCondition(
      coAnd, {Variant(conditions->CreateCondition(coIsNull, {field})), Variant(conditions->CreateCondition(coIsNull, {value}))});
  return conditions->CreateCondition(coOr, {Variant(conditions->CreateCondition(coEqual, {field, value})), Variant(bothNull)});
}

// Record numbers travel in the parameters as 64-bit integers; the cast brings back the record
// number type.
RecBuf RecordParam(IParamValues* params, const char* name) {
  return static_cast<RecBuf>(params->Get_Value(name).AsInt64());
}

// The record numbers of the layer's current row: its change-log entry's, or the current record
// as both.
std::pair<RecBuf, RecBuf> CurrentRecordBuffers(TStaticSet& data) {
  // The pair is (new, old). A record that no change-log entry names has no separate old copy, so
  // it serves as its own.
  const RecBuf current = data.CurrentRecord();
  for (const TChangeLogEntry& change : data.ChangeLog())
    if (change.buffer == current) return {change.buffer, change.oldBuffer};
  return {current, current};
}

}  // namespace

// The text only supposes another user's change, because the checks learn no more than that no
// matching row was found.
std::string StaleDataMessage(ILayer& layer) {
  return "Не удалось сохранить данные слоя: \"" + layer.GetDescription()->Get_Name() +
         "\". Возможно, другой пользователь уже изменил или удалил сохраняемые данные.";
}

namespace {

// The number the server gives of the transaction a conflict was with ("concurrent transaction
// number is N" in its text); 0 when it names none.
int64_t ConcurrentTransactionOf(const EDatabaseError& error) {
  // The phrase ends with a blank, so the digits start right behind it: "... number is 4711" gives
  // 4711.
  constexpr std::string_view kNamed = "concurrent transaction number is ";
  const std::string& text = error.ServerText();
  const size_t at = text.find(kNamed);
  if (at == std::string::npos) return 0;
  // from_chars leaves the number untouched when no digits follow, so that case also ends as 0.
  int64_t number = 0;
  const char* from = text.data() + at + kNamed.size();
  std::from_chars(from, text.data() + text.size(), number);
  return number;
}

}  // namespace

// Tries to name the user holding the record: the transaction number in the server's text leads to
// the context variable stored for that transaction under kRecordLockHolderVariable. With no
// number, no row or a failed read the answer is StaleDataMessage; a blank value still gives the
// lock message, only without a name.
std::string ConcurrentUpdateMessage(ILayer& layer, const EDatabaseError& error) {
  const int64_t transaction = ConcurrentTransactionOf(error);
  if (transaction == 0) return StaleDataMessage(layer);
  std::string holder;
  try {
    TStaticSet holders;
    layer.GetCustomizer()->GetLayerQueryManager()->FetchInto(
        "select MON$VARIABLE_VALUE from MON$CONTEXT_VARIABLES where MON$TRANSACTION_ID = ? and MON$VARIABLE_NAME = ?",
        {Variant(transaction), Variant(kRecordLockHolderVariable)}, holders);
    if (holders.IsEmpty()) return StaleDataMessage(layer);
    holders.First();
    holder = Trim(holders.Fields(0).AsString());
  } catch (const std::exception&) {
    // Monitoring other attachments is not allowed to every user: the plain refusal then.
    return StaleDataMessage(layer);
  }
  return "Запись заблокирована другим пользователем" + (holder.empty() ? std::string() : " (" + holder + ")") +
         ": данные слоя \"" + layer.GetDescription()->Get_Name() +
         "\" не сохранены. Сохраните их снова, когда блокировка будет снята.";
}

bool NeedsRowVersionCheck(ILayer& layer) {
  // Whatever non-empty text the property holds turns the check off, so "0" does so too.
  if (!SystemProperties().Get("Платформа.ОтключитьКонтрольАктуальностиДанных").empty()) return false;
  return layer.IsLayerDataClass() && layer.GetData() && layer.GetData()->FindField(kRowVersion);
}

// The query's own condition fixes the record by ID, while the version test stays out of it. Both
// variants of that test, "is null" and "equals", travel in the query's parameters together with
// the reader of the version, because which one applies depends on the record being saved.
ComPtr<IModifyRecordQuery> CreateRowVersionCheckQuery(ILayer& layer) {
  TStaticSet& data = *layer.GetData();
  ComPtr<IModifyRecordQuery> query = NewExistsCheckQuery(layer, "Проверка актуальности записи слоя: ", 1);
  query->SetCondition(AndConditions(query->GetCondition(), EqualsParamCondition(data, "ID", "ID")));
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("FieldRVersion", ComPtr<IQueryParam>(MakeCom<TSectorQueryParam>(data, kRowVersion, false)));
  params->Set_AsItf("NullConstraint", NullCondition(kRowVersion, false));
  params->Set_AsItf("EqualConstraint", EqualsParamCondition(data, kRowVersion, kRowVersion));
  query->SetParams(params);
  return query;
}

TRunCheckRVersionQuery::TRunCheckRVersionQuery(ComPtr<IModifyRecordQuery> checkQuery, ILayer& layer)
    : query_(std::move(checkQuery)),
      id_(MakeCom<TSectorQueryParam>(*layer.GetData(), "ID", false)),
      message_(StaleDataMessage(layer)),
      calculated_(layer.IsCalculatedLayer()) {
  // The query must carry the three entries CreateRowVersionCheckQuery puts there; they are taken
  // out once and reused for each record.
  ComPtr<IParamValues> params = query_->GetParams();
  rowVersion_ = params->Get_AsItf("FieldRVersion").As<IQueryParam>();
  nullConstraint_ = params->Get_AsItf("NullConstraint").As<IDocCondition>();
  equalConstraint_ = params->Get_AsItf("EqualConstraint").As<IDocCondition>();
}

void TRunCheckRVersionQuery::Execute(IParamValues* params) {
  const RecBuf data = RecordParam(params, "Данные");
  const RecBuf oldData = RecordParam(params, "СтарыеДанные");
  // In a calculated layer a record without an old version, or with a null ID in it, has no key to
  // find a stored row by, so nothing is compared. kNoBuffer is tested first so that the ID is not
  // read from a record that does not exist.
  if (calculated_ && (oldData == kNoBuffer || id_->IsNull(oldData))) return;
  // A version of 7 is checked as RVersion = 7, a null one as RVersion is null, since an equality
  // with null would match no row.
  const ComPtr<IDocCondition>& version = rowVersion_->IsNull(data) ? nullConstraint_ : equalConstraint_;
  if (!RunCheckQuery(*query_, version, data, oldData)) throw EBaseException(ClassName(), message_, "Execute");
}

void TRunCheckRVersionQueryForCaptions::Execute(IParamValues*) {
  // The set starts with the layer itself and ends the climb when a header comes up again: a chain
  // A, B, A stops after B. A header that needs no check is passed over, but the climb goes on to
  // its own header.
  std::set<ILayer*> seen{&layer_};
  for (ComPtr<ILayer> header = layer_.GetCaption(); header && seen.insert(header.Get()).second;
       header = header->GetCaption()) {
    if (!NeedsRowVersionCheck(*header)) continue;
    // The event's parameters describe the saved layer's record, so the header's own record numbers
    // are packed here under the names the nested check reads.
    const auto [data, oldData] = CurrentRecordBuffers(*header->GetData());
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Данные", Variant(static_cast<int64_t>(data)));
    params->Set_Value("СтарыеДанные", Variant(static_cast<int64_t>(oldData)));
    MakeCom<TRunCheckRVersionQuery>(CreateRowVersionCheckQuery(*header), *header)->Execute(params.Get());
  }
}

// The guarded query gives only its table name; the conditions are built portion by portion in
// Execute. The two texts are parallel lists, the version at a position belonging to the ID at the
// same position.
TRunCheckRVersionMultipleQuery::TRunCheckRVersionMultipleQuery(ITableRecordUpdateQuery& guarded, ILayer& layer,
                                                               const std::string& ids, const std::string& rowVersions)
    : query_(MakeCom<TModifyRecordQuery>(guarded.GetTableName())),
      message_(StaleDataMessage(layer)),
      ids_(ParseIntegerList(ids, "TRunCheckRVersionMultipleQuery", "недопустимый ID записи")),
      rowVersions_(ParseIntegerList(rowVersions, "TRunCheckRVersionMultipleQuery", "недопустимое значение RVersion")) {
  // Lists of unequal length cannot be paired, so they are refused before a query is run.
  if (ids_.size() != rowVersions_.size())
    throw EBaseException(ClassName(), "Проверка актуальности данных: несовпадение числа ИД записи и значений RVersion",
                         "Create");
  query_->SetDescription("Проверка актуальности данных по набору записей в слое " + layer.GetDescription()->Get_Alias());
  query_->SetProcessor(MakeCom<TCountRecordsQueryProcessor>(layer.GetCustomizer()->GetLayerQueryManager()));
}

void TRunCheckRVersionMultipleQuery::Execute(IParamValues* params) {
  const RecBuf data = RecordParam(params, "Данные");
  auto conditions = MakeCom<TConditionConstructor>();
  auto field = [&](const char* name) { return Variant(conditions->CreateFieldOperand(name)); };
  // Portions keep a single condition from growing with the whole list: 300 records go as 128, 128
  // and 44. A refusal in one portion ends the check without running the rest.
  for (size_t from = 0; from < ids_.size(); from += kRecordsPerCount) {
    const size_t to = std::min(ids_.size(), from + kRecordsPerCount);
    ComPtr<IDocCondition> chunk;
    for (size_t i = from; i < to; ++i) {
      ComPtr<IDocCondition> version = conditions->CreateCondition(coEqual, {field(kRowVersion), Variant(rowVersions_[i])});
      // The lists hold plain integers, so 0 also stands for a version that is null in the table.
      // ID 5 with version 0 becomes ID = 5 and (RVersion = 0 or RVersion is null).
      if (rowVersions_[i] == 0)
        version = conditions->CreateCondition(
            coOr, {Variant(version), Variant(conditions->CreateCondition(coIsNull, {field(kRowVersion)}))});
      ComPtr<IDocCondition> record = conditions->CreateCondition(
          coAnd, {Variant(conditions->CreateCondition(coEqual, {field("ID"), Variant(ids_[i])})), Variant(version)});
      chunk = chunk ? conditions->CreateCondition(coOr, {Variant(chunk), Variant(record)}) : record;
    }
    query_->SetCondition(chunk);
    // The expected number is the portion's size, so one record deleted or changed meanwhile leaves
    // the count short. An ID listed twice would raise the expected number without adding a row, so
    // IDs must be distinct.
    query_->SetExpectedRowsAffected(static_cast<int32_t>(to - from));
    query_->SetParams({});
    if (!query_->GetProcessor()->ProcessQuery(query_.Get(), data, data)) {
      // The query object outlives this call, so the portion's condition is taken off before the
      // refusal as well as after the loop.
      query_->SetCondition({});
      throw EBaseException(ClassName(), message_, "Execute");
    }
  }
  query_->SetCondition({});
}

TRunCheckHasCaptionQuery::TRunCheckHasCaptionQuery(ILayer& detail, IList& links, HeaderRecordMatch match)
    : detailAlias_(detail.GetDescription()->Get_Alias()) {
  const std::string sender = "\"TRunCheckHasCaptionQuery\"";
  ComPtr<ILayer> header = detail.GetCaption();
  if (!header)
    throw EBaseException(ClassName(), sender + ": Ошибка получения заголовка для слоя \"" + detailAlias_ + "\"", "Create");
  // The header has to be positioned for this detail before its ID is read below, or the ID could
  // be that of another header record.
  header->LocateForDetail(&detail);
  const TField* headerID = header->GetData()->FindField("ID");
  const bool current = match == HeaderRecordMatch::Current;
  // The ID matters only in the Current mode, where it enters the condition at the end; otherwise
  // the link fields alone pick the header row.
  if (current && (!headerID || headerID->IsNull()))
    throw EBaseException(ClassName(), sender + ": Не определено поле ID заголовка для слоя \"" + detailAlias_ + "\"",
                         "Create");
  query_ = NewExistsCheckQuery(detail, "Проверка записи заголовка на наличие и корректность: ", 1);
  // The query is created for the detail but must search the header's table, so the table name is
  // replaced.
  query_->SetTableName(header->GetDescription()->GetTableName());
  TStaticSet& detailData = *detail.GetData();
  ComPtr<ILayerFieldsDescription> headerFields = header->GetDescription()->Fields();
  for (int32_t i = 0; i < links.Size(); ++i) {
    ComPtr<IDetailRefFieldInfo> link = links.Get(i).As<IDetailRefFieldInfo>();
    if (!link || !link->Flag() || link->IsLiteral()) continue;
    ILayerFieldsDescription* field = headerFields->FindByName(link->MasterField());
    if (field->Get_FieldRole() > 2) continue;
    const std::string column = ColumnExpression(field->Get_DBName());
    const std::string detailField = link->DetailFieldName();
    // Each link compares a header column with the detail's field. Both the equality and the null
    // test are prepared here, because only Execute knows whether a given record has a value.
    linkFields_.push_back({MakeCom<TSectorQueryParam>(detailData, detailField, false),
                           EqualsParamCondition(detailData, detailField, column),
                           NullCondition(column, field->Get_FieldType() == kStringFieldType)});
  }
  if (current)
    query_->SetCondition(AndConditions(query_->GetCondition(), EqualsValueCondition("ID", Variant(headerID->AsInteger()))));
}

void TRunCheckHasCaptionQuery::Execute(IParamValues* params) {
  const RecBuf data = RecordParam(params, "Данные");
  const RecBuf oldData = RecordParam(params, "СтарыеДанные");
  ComPtr<IDocCondition> link;
  // The link tests are joined by AND: a first link holding 5 and an empty second one give "first =
  // 5 and second is null". Emptiness is judged by the value's text, so an empty string is treated
  // like a null.
  for (const LinkField& field : linkFields_)
    link = AndConditions(link, field.param->AsString(data).empty() ? field.null : field.equal);
  if (!RunCheckQuery(*query_, link, data, oldData))
    throw EBaseException(ClassName(),
                         "Не удалось сохранить данные детализации: " + detailAlias_ +
                             ". Возможно, документ был изменен или удален другим пользователем",
                         "Execute");
}

// Returns the connected controller, or null when the layer needs no version check and the query is
// left as it was.
ComPtr<IController> AttachRowVersionCheck(ILayer& layer, IUpdateQuery& query) {
  if (!NeedsRowVersionCheck(layer)) return {};
  ComPtr<IController> check = MakeCom<TRunCheckRVersionQuery>(CreateRowVersionCheckQuery(layer), layer);
  QueryAs<IConnectionPoints>(&query)->ConnectController(kCanExecuteQueryEvent, check);
  query.SetCheckCanExecute(true);
  return check;
}

// Builds one OR over the rows, reading IDs and versions from the dataset. Row 5 with version 2 and
// row 6 with a null version give (ID = 5 and RVersion = 2) or (ID = 6 and RVersion is null). Only
// the ID column's name can be chosen; the dataset must have both ID and RVersion.
ComPtr<IDocCondition> RecordsAsReadCondition(TStaticSet& data, const std::string& idColumn, const std::vector<RecBuf>& rows) {
  const TSector id = data.SectorByName("ID");
  const TSector version = data.SectorByName(kRowVersion);
  auto conditions = MakeCom<TConditionConstructor>();
  std::vector<Variant> records;
  records.reserve(rows.size());
  for (RecBuf row : rows) {
    const Variant idField(conditions->CreateFieldOperand(idColumn));
    const Variant versionField(conditions->CreateFieldOperand(kRowVersion));
    ComPtr<IDocCondition> sameVersion =
        version.IsNull(row) ? conditions->CreateCondition(coIsNull, {versionField})
                            : conditions->CreateCondition(coEqual, {versionField, Variant(version.AsInteger(row))});
    records.emplace_back(conditions->CreateCondition(
        coAnd, {Variant(conditions->CreateCondition(coEqual, {idField, Variant(id.AsInteger(row))})), Variant(sameVersion)}));
  }
  return conditions->CreateCondition(coOr, records);
}

// Stands in for the version check where a layer does not qualify for it, comparing the columns
// with the values read. The condition is only returned, not set on the query, so the caller must
// put it into the update itself.
ComPtr<IDocCondition> GuardByReadValues(ILayer& layer, IUpdateQuery& query, const std::vector<TStoredColumn>& columns) {
  if (!SystemProperties().Get("Платформа.ОтключитьКонтрольАктуальностиДанных").empty() || NeedsRowVersionCheck(layer))
    return {};
  TStaticSet& data = *layer.GetData();
  ComPtr<IDocCondition> guard;
  for (const TStoredColumn& stored : columns) {
    if (!stored.read) continue;
    ComPtr<IQueryParam> read;
    if (stored.memo) read = MakeCom<TBlobStringSectorQueryParam>(data, stored.fieldName, true, true);
    else read = MakeCom<TSectorQueryParam>(data, stored.fieldName, true);
    guard = AndConditions(guard, SameValueCondition(stored.column, read));
  }
  // An update whose condition matches no row is no error to the server, so a record changed
  // meanwhile shows only in the row count. The controller connected here reads that count and
  // turns zero into a refusal.
  query.SetExpectedRowsAffected(1);
  QueryAs<IConnectionPoints>(&query)->ConnectController(kAfterExecuteQueryEvent, MakeCom<TRefuseUnreachedRecord>(layer));
  return guard;
}

TRefuseUnreachedRecord::TRefuseUnreachedRecord(ILayer& layer) : message_(StaleDataMessage(layer)) {}

void TRefuseUnreachedRecord::Execute(IParamValues* params) {
  // Only zero is refused here; other counts pass.
  if (params->Get_Value("ИзмененоЗаписей").AsInt64() == 0) throw EBaseException(ClassName(), message_, "Execute");
}

void AttachCaptionsRowVersionCheck(ILayer& layer, IUpdateQuery& query) {
  // The layer's own need decides: when it needs no version check, its headers are not checked
  // through this call either. The controller walks the headers when the event fires, so their
  // current records at that moment count.
  if (!NeedsRowVersionCheck(layer)) return;
  QueryAs<IConnectionPoints>(&query)->ConnectController(kCanExecuteQueryEvent,
                                                        MakeCom<TRunCheckRVersionQueryForCaptions>(layer));
}

}  // namespace mv
