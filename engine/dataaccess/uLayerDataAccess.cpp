#include "engine/dataaccess/uLayerDataAccess.h"

#include "engine/dataaccess/uPumpWithFillID.h"
#include "engine/manager/uLayerDescription.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

// The layer SELECT with its macros filled, as the set runs it on open.
void SetSelect(TStaticSet& set, const std::string& sql, const TLayerOpenRequest& request) {
  set.SetSQL(sql);
  set.SetMacro("pJoins", request.joins, request.joinValues);
  set.SetMacro("pDistinct", request.joins.empty() ? "" : " distinct");
  set.SetMacro("pFilter", request.filter.empty() ? std::string() : "where " + request.filter, request.filterValues);
}

bool IsFixedBlobColumn(const std::string& dbName) {
  return dbName.size() > 4 && StartsText("BLOB", dbName) && dbName[4] >= '0' && dbName[4] <= '9';
}

// Whether the field stands for table columns that validation checks.
bool IsCheckedColumn(ILayerFieldsDescription& fields) {
  const int32_t role = fields.Get_FieldRole();
  return fields.Get_SaveIntoDB() != 0 && role != 3 && role != 4 && role != 5 && role != -1 &&
         !IsFixedBlobColumn(fields.Get_DBName());
}

bool ColumnsExist(IMetadataCache& cache, const std::string& dbName, const std::string& table) {
  for (const auto& column : SplitText(dbName, ','))
    if (!cache.FieldExists(Trim(column), table)) return false;
  return true;
}

}  // namespace

TSelectSource SelectSourceOf(ILayerDescription& description) {
  TSelectSource source;
  source.id = description.Get_ID();
  source.name = description.Get_Name();
  source.alias = description.Get_Alias();
  source.tableName = description.GetTableName();
  ComPtr<ILayerFieldsDescription> fields = description.Fields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    TSelectField& field = source.fields.emplace_back();
    field.fieldName = fields->Get_FieldName();
    field.dbName = fields->Get_DBName();
    field.fieldType = fields->Get_FieldType();
    field.fieldRole = fields->Get_FieldRole();
    field.fieldSize = fields->Get_FieldSize();
    field.fieldFlags = fields->Get_FieldFlags();
    field.validateValues = fields->Get_ValidateValues() != 0;
  }
  return source;
}

void ValidateLayerFieldsAgainstTable(ILayerDescription& description, IQueryManager* queries, bool silent) {
  const std::string table = description.GetTableName();
  ComPtr<IMetadataCache> cache = GetCurrentMetadataCache();
  if (table == "CalcData" || !cache) return;
  cache->LoadTable(table, queries);
  ComPtr<ILayerFieldsDescription> fields = description.Fields();
  TStaticSet& rows = fields->Data();
  const TSector flags = rows.SectorByName("FieldFlags");
  for (fields->First(); !fields->Eof(); fields->Next()) {
    int32_t fieldFlags = fields->Get_FieldFlags();
    // Written to the row's storage: the description stays unchanged for its readers.
    if (IsCheckedColumn(*fields) && !ColumnsExist(*cache, fields->Get_DBName(), table)) {
      fieldFlags |= kFieldNotInTable;
      flags.SetInteger(rows.CurrentRecord(), fieldFlags);
    }
    if ((fieldFlags & kFieldNotInTable) && !silent)
      ShowWarning("Поле " + fields->Get_DBName() + " не найдено в таблице " + table, "TLayerDataAccess");
  }
}

void TLayerDataAccess::OpenData(ILayerDescription* description, TStaticSet& data, const TLayerOpenRequest& request) {
  if (!description)
    throw EIllegalArgumentException("TLayerDataAccess", "TLayerDataAccess.OpenData: нет описания слоя", "OpenData");
  if (queryManager_ && GetCurrentMetadataCache())
    ValidateLayerFieldsAgainstTable(*description, queryManager_.Get(), false);
  OpenData(SelectSourceOf(*description), data, request);
}

void TLayerDataAccess::OpenData(const TSelectSource& layer, TStaticSet& data, const TLayerOpenRequest& request) {
  data.Close();
  data.ClearParams();
  if (!queryManager_)
    throw EBaseException("TLayerDataAccess", "TLayerDataAccess.OpenData: объект не соединён с базой данных",
                         "OpenData");
  const std::string sql = BuildSelectSQL(layer, request.aggregates, request.grouping, request.groupBy, request.fieldList);
  TStaticSet result;
  result.SetQueryManager(queryManager_);
  SetSelect(result, sql, request);
  result.Open();

  data.SetSQL("");
  data.Open();
  const bool hasID = result.FindField("ID") != nullptr;
  const bool mapByResult = !request.fieldList.empty() || !hasID;
  // Rows as read are unchanged rows of the layer, not rows to insert.
  const std::string mapping =
      "$updatestatus=0;" + BuildFieldMapping(layer, request.grouping, mapByResult ? &result : nullptr);
  try {
    if (hasID)
      data.GroupData(&result, "keys=*;" + mapping);
    else
      PumpWithFillID(result, data, mapping);
  } catch (...) {
    data.Close();
    throw;
  }
  SetSelect(data, sql, request);
}

}  // namespace mv
