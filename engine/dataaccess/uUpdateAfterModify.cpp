/*
 * Builds a query that reads chosen columns of a saved row back from the database into the record
 * buffer. The controller resolves the column names against the layer's dataset once and stores the
 * column indexes in the query's parameter bag. For each record the processor takes the ID from the
 * buffer, selects those columns and writes them at the stored indexes. The two halves meet only in
 * the bag, through kIdStore and kFieldMap.
 */
#include "engine/dataaccess/uUpdateAfterModify.h"

#include "engine/dataaccess/uSqlNames.h"
#include "engine/dataaccess/uUpdateQueries.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {
constexpr const char* kIdStore = "IDStore";
constexpr const char* kFieldMap = "FieldMap";
}  // namespace

void TCreateUpdateAfterModifyQuery::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "Запросы"});
  ComPtr<ILayer> layer = params->Get_AsItf("Слой").As<ILayer>();
  ComPtr<IParamValues> queries = params->Get_AsItf("Запросы").As<IParamValues>();
  // This also catches parameters that are present but of the wrong kind, and a layer without a
  // dataset.
  if (!layer || !queries || !layer->GetData())
    throw EIllegalArgumentException(ClassName(), "Параметры \"Слой\" и \"Запросы\" должны быть слоем и набором запросов",
                                    "Execute");
  TStaticSet& data = *layer->GetData();
  ComPtr<ILayerDescription> description = layer->GetDescription();
  auto query = MakeCom<TTableRecordUpdateQuery>(description->GetTableName());
  query->SetDescription("Обновление атрибутов записи после изменения: " + description->Get_Alias());
  // SetProcessor drops the query's parameters when the processor changes, so it has to come before
  // SetParams below.
  query->SetProcessor(MakeCom<TUpdateAfterModifyProcessor>(layer->GetCustomizer()->GetLayerQueryManager(), data));

  auto bag = MakeCom<TParamValues>();
  bag->Set_AsInteger(kIdStore, data.SectorByName("ID").Index());
  auto fieldMap = MakeCom<TParamValues>();
  for (const std::string& item : SplitText(columns_, ',')) {
    const std::string column = Trim(item);
    // Columns the dataset lacks are left out. If none remains, the map is empty and ProcessQuery
    // returns without a query.
    if (TSector sector = data.FindSector(column)) fieldMap->Set_AsInteger(column, sector.Index());
  }
  bag->Set_AsItf(kFieldMap, fieldMap);
  query->SetParams(bag);
  queries->Set_AsItf("ОбновлениеПослеИзменений", query);
}

TUpdateAfterModifyProcessor::TUpdateAfterModifyProcessor(ComPtr<IQueryManager> queryManager, TStaticSet& data)
    : queryManager_(std::move(queryManager)), data_(data) {
  if (!queryManager_) throw EIllegalArgumentException(ClassName(), "QM = nil", "Create");
}

bool TUpdateAfterModifyProcessor::ProcessQuery(IUpdateQuery* query, RecBuf data, RecBuf) {
  ComPtr<ITableRecordUpdateQuery> table = QueryAs<ITableRecordUpdateQuery>(query);
  ComPtr<IParamValues> bag = query->GetParams();
  if (!table || !bag) return true;
  ComPtr<IParamValues> fieldMap = bag->Get_AsItf(kFieldMap).As<IParamValues>();
  if (!fieldMap || fieldMap->GetCount() == 0) return true;
  TRelation& relation = data_.Relation();
  // The ID is read from the buffer passed in, at the index stored by the controller, so no name
  // lookup is needed for each record.
  const Variant id = relation.SectorAt(bag->Get_AsInteger(kIdStore)).AsVariant(data);

  const std::vector<std::string> columns = fieldMap->Names();
  std::string list;
  for (const std::string& column : columns) list += (list.empty() ? "" : ",") + CheckSqlName(column, "поля");
  // Without an ID there is no row to look for, and the record stays as it is.
  if (id.IsNull()) return true;
  // The ID is bound, so every row of a save runs the one statement the query manager prepared.
  TStaticSet stored;
  stored.SetQueryManager(queryManager_);
  stored.SetSQL("[PumpData] {select " + list + " from " + CheckSqlTableName(table->GetTableName()) +
                " where ID = @pRecordID}");
  stored.SetParam("pRecordID", std::to_string(id.AsInt64()));
  stored.Open();
  stored.SetQueryManager({});
  if (stored.RecordCount() != 1) return true;
  stored.First();
  // The names of the map serve twice, as the select list and as the keys to the target indexes, so
  // the values are matched by name and not by position.
  for (const std::string& column : columns)
    relation.SectorAt(fieldMap->Get_AsInteger(column)).SetVariant(data, stored.FieldByName(column).Value());
  return true;
}

}  // namespace mv
