/*
 * Builds the update queries that save a layer's records. The Execute methods take "Слой" and
 * "Запросы" through TargetOf, and the builders make a query whose values are bound to the layer's
 * data and leave it in the set under a name; insert, modify and delete share the name "Основной".
 * TCreateModifyQueryForDetailLayer adds a check to that main query, so it has to run after its
 * builder. TBatchDelete takes a built delete as a pattern and, when nothing was changed on it,
 * removes many records with one statement. GenerateModifySystemFieldsQuery stands apart: it works
 * from lists of IDs and returns its queries.
 */
#include "engine/dataaccess/uLayerUpdateQueryBuilders.h"

#include "engine/dataaccess/uNaturalKeyCheck.h"
#include "engine/dataaccess/uQueryParams.h"
#include "engine/dataaccess/uReferenceCheck.h"
#include "engine/dataaccess/uRowVersionChecks.h"
#include "engine/dataaccess/uSQLQueryProcessors.h"
#include "engine/dataaccess/uSaveConditions.h"
#include "engine/dataaccess/uSqlNames.h"
#include "engine/dataaccess/uUpdateQueries.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr int32_t kMainOrder = 1000;
constexpr size_t kIdsPerStatement = 1024;
constexpr int32_t kMemoFieldType = 24;
// Same bit as kFieldNotInTable in uLayerSelectBuilder.h: a field that the SELECT reads as a typed
// null must not be written to the table either.
constexpr int32_t kNotStoredFlag = 2;

struct SaveTarget {
  ComPtr<ILayer> layer;
  ComPtr<IParamValues> queries;
};

// CheckRequiredParams deals with missing parameters; the test after it catches values that are
// there but do not give the wanted interface. The builders can then use both references without a
// null test.
SaveTarget TargetOf(const std::string& className, IParamValues* params) {
  CheckRequiredParams(className, params, {"Слой", "Запросы"});
  SaveTarget target{params->Get_AsItf("Слой").As<ILayer>(), params->Get_AsItf("Запросы").As<IParamValues>()};
  if (!target.layer || !target.queries)
    throw EIllegalArgumentException(className, "Параметры \"Слой\" и \"Запросы\" должны быть слоем и набором запросов",
                                    "Execute");
  return target;
}

TStaticSet& DataOf(ILayer& layer) {
  TStaticSet* data = layer.GetData();
  if (!data) throw EIllegalArgumentException("ILayer", "У слоя нет данных", "GetData");
  return *data;
}

// A new query of the layer's table with the settings every main statement shares.
template <class Query, class Processor>
ComPtr<Query> NewMainQuery(ILayer& layer, const std::string& descriptionPrefix, int32_t expectedRows) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  auto query = MakeCom<Query>(description->GetTableName());
  query->SetOrder(kMainOrder);
  query->SetDescription(descriptionPrefix + description->Get_Alias());
  query->SetFailAction(faStop);
  query->SetExpectedRowsAffected(expectedRows);
  // Starts off: code that connects a listener to the can-execute event also has to switch it on,
  // as TCreateModifyQueryForDetailLayer does.
  query->SetCheckCanExecute(false);
  query->SetProcessor(MakeCom<Processor>(layer.GetCustomizer()->GetLayerQueryManager()));
  return query;
}

// Roles below 0 pass as well, unlike in the SELECT, which reads roles 0 to 2 from the table. Blobs
// and fields kept in several columns stay out of the main statement.
bool IsStoredColumn(ILayerFieldsDescription& field) {
  return field.Get_FieldRole() < 3 && field.Get_SaveIntoDB() != 0 && !field.IsCompositeDBName() && !field.IsBlob() &&
         (field.Get_FieldFlags() & kNotStoredFlag) == 0;
}

// The stored fields in description order.
std::vector<TStoredColumn> StoredColumns(ILayer& layer) {
  // The last flag of an entry is off for negative roles and for NaturalKey; those columns are
  // still written, as AddStoredColumns does not look at it. The same list is given to
  // GuardByReadValues.
  std::vector<TStoredColumn> stored;
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next())
    if (IsStoredColumn(*fields))
      stored.push_back({fields->Get_DBName(), fields->Get_FieldName(), fields->Get_FieldType() == kMemoFieldType,
                        fields->Get_FieldRole() >= 0 && !SameText(fields->Get_FieldName(), "NaturalKey")});
  return stored;
}

// One column per stored field, its value read from the record's current values.
void AddStoredColumns(ILayer& layer, const std::vector<TStoredColumn>& stored, IInterfaceMap& columns) {
  TStaticSet& data = DataOf(layer);
  for (const TStoredColumn& column : stored) {
    ComPtr<IQueryValue> value;
    if (column.memo) value = MakeCom<TBlobStringSectorQueryParam>(data, column.fieldName, false, true);
    else value = MakeCom<TSectorQueryParam>(data, column.fieldName, false);
    columns.Put(column.column, value);
  }
}

std::string IdColumn(ILayer& layer) { return layer.GetDescription()->Fields()->FindByName("ID")->Get_DBName(); }

// The record's ID column equals its current ID.
ComPtr<IDocCondition> RecordKeyCondition(ILayer& layer) {
  auto conditions = MakeCom<TConditionConstructor>();
  return conditions->CreateCondition(
      coEqual, {Variant(conditions->CreateFieldOperand(IdColumn(layer))),
                Variant(conditions->CreateParamOperand(MakeCom<TSectorQueryParam>(DataOf(layer), "ID", false)))});
}

}  // namespace

// The checks attach to "Основной" through its "МожноВыполнятьЗапрос".
void TCreateInsertQueryForLayer::Execute(IParamValues* params) {
  const SaveTarget target = TargetOf(ClassName(), params);
  auto query = NewMainQuery<TInsertRecordQuery, TInsertSQLQueryProcessor>(*target.layer, "Вставка записи в слой: ", 1);
  AddStoredColumns(*target.layer, StoredColumns(*target.layer), *query->GetFields());
  AttachNaturalKeyCheck(*target.layer, *query, false);
  AttachCaptionsRowVersionCheck(*target.layer, *query);
  // Put into the set last, so an error while the fields or checks are being made does not leave a
  // half-built query there.
  target.queries->Set_AsItf("Основной", query);
}

void TCreateModifyQueryForLayer::Execute(IParamValues* params) {
  const SaveTarget target = TargetOf(ClassName(), params);
  auto query = NewMainQuery<TModifyRecordQuery, TModifySQLQueryProcessor>(*target.layer, "Изменение записи в слое: ", 1);
  const std::vector<TStoredColumn> stored = StoredColumns(*target.layer);
  AddStoredColumns(*target.layer, stored, *query->GetFields());
  AttachNaturalKeyCheck(*target.layer, *query, true);
  AttachReferenceChecks(*target.layer, *query, ReferenceCheckMode::Modify);
  AttachRowVersionCheck(*target.layer, *query);
  // The record is addressed by its key together with the guard from GuardByReadValues, and one
  // affected row is expected: a record that fails either part is not updated and the count falls
  // short.
  query->SetCondition(AndConditions(RecordKeyCondition(*target.layer), GuardByReadValues(*target.layer, *query, stored)));
  target.queries->Set_AsItf("Основной", query);
}

namespace {

// The main delete of a layer's record with what its builder gave it, for the batch form to tell
// whether that is still all it holds.
class TLayerRecordDeleteQuery : public ComImplements<TDeleteRecordQuery> {
 public:
  using ComImplements::ComImplements;
  // TBatchDelete::Of compares these objects by identity, so replacing the condition or processor
  // with an equal one counts as a change too.
  ComPtr<IDocCondition> builtCondition;
  ComPtr<IUpdateQueryProcessor> builtProcessor;
  ComPtr<IController> rowVersionCheck;
};

}  // namespace

void TCreateDeleteQueryForLayer::Execute(IParamValues* params) {
  const SaveTarget target = TargetOf(ClassName(), params);
  auto query =
      NewMainQuery<TLayerRecordDeleteQuery, TDeleteSQLQueryProcessor>(*target.layer, "Удаление записи из слоя: ", -1);
  query->SetCondition(
      AndConditions(RecordKeyCondition(*target.layer), GuardByReadValues(*target.layer, *query, StoredColumns(*target.layer))));
  target.queries->Set_AsItf("Основной", query);
  AttachReferenceChecks(*target.layer, *query, ReferenceCheckMode::Delete);
  query->rowVersionCheck = AttachRowVersionCheck(*target.layer, *query);
  // Remembered only after the checks are attached, so what they did to the query counts as its
  // original state. Taken earlier, the snapshot could differ from the finished query and Of would
  // refuse the batch.
  query->builtCondition = query->GetCondition();
  query->builtProcessor = query->GetProcessor();
}

// Decides whether a record's delete can stand for many. A second query in the list, another query
// class, a changed condition or processor, a handler after execution or a foreign listener gives
// null, because one joint statement would leave that work undone. A listener from the reference
// checks would count as foreign too: only the row-version check is remembered.
std::unique_ptr<TBatchDelete> TBatchDelete::Of(ILayer& layer, IList& queries) {
  if (queries.Size() != 1) return {};
  // The temporary reference is gone after this line; the raw pointer stays valid because the list
  // still holds the query.
  auto* main = dynamic_cast<TLayerRecordDeleteQuery*>(queries.Get(0).As<IUpdateQuery>().Get());
  if (!main || main->GetCondition().Get() != main->builtCondition.Get() ||
      main->GetProcessor().Get() != main->builtProcessor.Get() ||
      main->GetCheckCanExecute() != static_cast<bool>(main->rowVersionCheck) || main->HasHandlers(kAfterExecuteQueryEvent))
    return {};
  for (const ComPtr<IControllerDelegate>& delegate : main->Delegates())
    for (const DelegateListener& listener : delegate->Listeners())
      if (listener.controller.Get() != main->rowVersionCheck.Get() || !SameText(delegate->Get_EventName(), kCanExecuteQueryEvent))
        return {};
  return std::unique_ptr<TBatchDelete>(new TBatchDelete(layer, main->GetTableName(), static_cast<bool>(main->rowVersionCheck)));
}

// Keeps a reference to the layer's data, so the data must outlive the object. The statement gets
// no listeners here; the row-version check made per record is replaced by the condition of each
// batch.
TBatchDelete::TBatchDelete(ILayer& layer, const std::string& tableName, bool checksRowVersion)
    : data_(DataOf(layer)),
      queryManager_(layer.GetCustomizer()->GetLayerQueryManager()),
      statement_(MakeCom<TDeleteRecordQuery>(tableName)),
      idColumn_(IdColumn(layer)),
      checksRowVersion_(checksRowVersion) {
  statement_->SetDescription("Удаление записей из слоя: " + layer.GetDescription()->Get_Alias());
  statement_->SetProcessor(MakeCom<TDeleteSQLQueryProcessor>(queryManager_));
}

bool TBatchDelete::Delete(const std::vector<RecBuf>& rows) {
  // With row versions every record has to match: for 50 rows the statement expects 50, so one
  // record no longer as it was read leaves 49 and misses the count. Without them the IDs alone
  // select the rows and -1 is passed.
  if (checksRowVersion_) {
    statement_->SetCondition(RecordsAsReadCondition(data_, idColumn_, rows));
    statement_->SetExpectedRowsAffected(static_cast<int32_t>(rows.size()));
  } else {
    const TSector id = data_.SectorByName("ID");
    std::vector<Variant> ids;
    ids.reserve(rows.size());
    for (RecBuf row : rows) ids.emplace_back(id.AsInteger(row));
    auto conditions = MakeCom<TConditionConstructor>();
    statement_->SetCondition(
        conditions->CreateCondition(coIn, {Variant(conditions->CreateFieldOperand(idColumn_)), Variant::MakeArray(std::move(ids))}));
    statement_->SetExpectedRowsAffected(-1);
  }
  // The statement is reused from batch to batch, so parameters of the previous one are cleared
  // before it runs.
  statement_->SetParams({});
  // EndUpdates closes this both on success and on a false result, where RollBack comes first to
  // undo what the batch has done.
  queryManager_->BeginUpdates();
  bool deleted = false;
  try {
    deleted = statement_->GetProcessor()->ProcessQuery(statement_.Get(), kNoBuffer, kNoBuffer);
    if (!deleted) queryManager_->RollBack();
  } catch (...) {
    // Errors of the clean-up are swallowed, so the throw below passes on the error that broke the
    // delete and not a later one.
    try {
      queryManager_->RollBack();
      queryManager_->EndUpdates();
    } catch (...) {
      // The savepoint is beyond reach: the save's transaction, failed anyway, undoes it all.
    }
    throw;
  }
  queryManager_->EndUpdates();
  return deleted;
}

void TCreateModifyQueryForDetailsLayer::Execute(IParamValues* params) {
  const SaveTarget target = TargetOf(ClassName(), params);
  ComPtr<ILayer> layerObject = params->Get_Value("ОбъектСлоя").AsInterface<ILayer>();
  if (!layerObject)
    throw EIllegalArgumentException(ClassName(), "Параметр \"ОбъектСлоя\" должен быть объектом слоя", "Execute");
  auto query = NewMainQuery<TModifyRecordQuery, TModifySQLQueryProcessor>(*target.layer, "Изменение записи в слое: ", 1);
  query->SetProcessor(QueryAs<IUpdateQueryProcessor>(layerObject->NewSystemFieldsDetailsProcessor(inserted_).Get()));
  TStaticSet& data = DataOf(*target.layer);
  for (const char* name : {"DocStateRef", "FacialAccCls", "AcceptDate", "RejectDate", "DateOpen", "DateClose"})
    query->GetFields()->Put(name, MakeCom<TSectorQueryParam>(data, name, false));
  // SenderID alone is looked up first; the six fields above are put in without asking whether the
  // data has them.
  if (data.FindField("SenderID")) query->GetFields()->Put("SenderID", MakeCom<TSectorQueryParam>(data, "SenderID", false));
  target.queries->Set_AsItf("ОбновлениеСистемныхПолейДет", query);
}

void TCreateModifyQueryForDetailLayer::Execute(IParamValues* params) {
  const SaveTarget target = TargetOf(ClassName(), params);
  auto main = QueryAs<ITableRecordFieldsUpdateQuery>(target.queries->Get_AsItf("Основной").Get());
  if (!main) return;
  QueryAs<IConnectionPoints>(main.Get())
      ->ConnectController(kCanExecuteQueryEvent, MakeCom<TRunCheckHasCaptionQuery>(*target.layer, *links_, match_));
  main->SetCheckCanExecute(true);
}

// Switches the controllers already connected to this layer, in place; ones connected later keep
// their own setting. An event without handlers may have no delegate and is passed over.
void CheckDetailRowsAgainstTheirOwnHeaders(ILayer& detail) {
  ComPtr<IConnectionPoints> events = detail.Get_ConnectionPoints();
  for (const char* event : {"ФормированиеЗапросовНаВставку", "ФормированиеЗапросовНаИзменение"}) {
    ComPtr<IControllerDelegate> handlers = events->FindDelegate(event);
    if (!handlers) continue;
    for (const DelegateListener& listener : handlers->Listeners())
      if (auto* check = dynamic_cast<TCreateModifyQueryForDetailLayer*>(listener.controller.Get()))
        check->SetHeaderRecordMatch(HeaderRecordMatch::AnyByLinks);
  }
}

namespace {

// The IDs as integers: a list that is not made of integers never reaches a statement.
std::vector<std::string> ParseIds(const std::string& ids) {
  std::vector<std::string> parsed;
  for (int64_t id : ParseIntegerList(ids, "GenerateModifySystemFieldsQuery", "недопустимый ID записи"))
    parsed.push_back(std::to_string(id));
  return parsed;
}

// The position "to" is left out: for "5", "8", "9" with from 0 and to 2 the result is "5,8".
std::string JoinIds(const std::vector<std::string>& ids, size_t from, size_t to) {
  std::string joined;
  for (size_t i = from; i < to; ++i) joined += (i == from ? "" : ",") + ids[i];
  return joined;
}

// A name missing from values takes the record's current value, a name present with null or an
// empty string writes NULL, and another value is written as given. Missing and null are therefore
// different requests.
ComPtr<IQueryValue> SystemFieldValue(ILayer& layer, IQueryParam& param, IParamValues* values) {
  const std::string name = param.GetName();
  if (!values || !values->HasValue(name)) return MakeCom<TSectorQueryParam>(DataOf(layer), name, false);
  const Variant value = values->Get_Value(name);
  if (value.IsNullOrEmpty() || (value.IsString() && value.AsString().empty()))
    return MakeCom<TConstantQueryValue>("NULL");
  return MakeCom<TValueQueryParam>(value);
}

}  // namespace

// IDs and versions are paired by position, so both lists must come in the same order. Too few
// versions raise, even for a layer that does not check them; surplus ones are ignored.
ComPtr<IList> GenerateModifySystemFieldsQuery(ILayer* layer, IList* fields, IParamValues* values,
                                              const std::string& rversions, const std::string& ids) {
  if (!fields || fields->IsEmpty()) return {};
  const std::vector<std::string> idList = ParseIds(ids);
  if (!rversions.empty() && SplitText(rversions, ',').size() < idList.size())
    throw EBaseException("GenerateModifySystemFieldsQuery",
                         "GenerateModifySystemFieldsQuery: Несовпадение числа ID и числа значений RVersion",
                         "GenerateModifySystemFieldsQuery");
  std::vector<std::string> versionList;
  if (!rversions.empty() && NeedsRowVersionCheck(*layer))
    for (const std::string& version : SplitText(rversions, ',')) versionList.push_back(Trim(version));
  ComPtr<ILayerFieldsDescription> descriptions = layer->GetDescription()->Fields();
  auto conditions = MakeCom<TConditionConstructor>();
  ComPtr<IList> queries = MakeCom<TArrayList>();
  // 2500 IDs give three statements, for positions 0 to 1023, 1024 to 2047 and 2048 to 2499.
  // Versions are cut by the same bounds, which keeps the pairs together.
  for (size_t from = 0; from < idList.size(); from += kIdsPerStatement) {
    const size_t to = std::min(idList.size(), from + kIdsPerStatement);
    auto query = NewMainQuery<TModifyRecordQuery, TModifySQLQueryProcessor>(*layer, "Каскадное изменение записей в слое: ", -1);
    for (int32_t i = 0; i < fields->Size(); ++i) {
      ComPtr<IQueryParam> param = fields->Get(i).As<IQueryParam>();
      const std::string column = descriptions->FindByName(param->GetName())->Get_DBName();
      query->GetFields()->Put(column, SystemFieldValue(*layer, *param, values));
    }
    if (!versionList.empty()) {
      QueryAs<IConnectionPoints>(query.Get())
          ->ConnectController(kCanExecuteQueryEvent, MakeCom<TRunCheckRVersionMultipleQuery>(
                                                         *query, *layer, JoinIds(idList, from, to), JoinIds(versionList, from, to)));
      query->SetCheckCanExecute(true);
    }
    query->SetCondition(conditions->CreateCondition(
        coIn, {Variant(conditions->CreateFieldOperand("ID")), Variant(JoinIds(idList, from, to))}));
    queries->Add(query);
  }
  return queries;
}

}  // namespace mv
