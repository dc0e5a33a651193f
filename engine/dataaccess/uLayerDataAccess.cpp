#include "engine/dataaccess/uLayerDataAccess.h"

#include "engine/dataaccess/uPumpWithFillID.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {
// The layer SELECT with its macros filled, as the set runs it on open.
void SetSelect(TStaticSet& set, const std::string& sql, const TLayerOpenRequest& request) {
  set.SetSQL(sql);
  set.SetMacro("pJoins", request.joins, request.joinValues);
  set.SetMacro("pDistinct", request.joins.empty() ? "" : " distinct");
  set.SetMacro("pFilter", request.filter.empty() ? std::string() : "where " + request.filter, request.filterValues);
}
}  // namespace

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
