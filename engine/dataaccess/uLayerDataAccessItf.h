#pragma once
// How a layer reads its rows: the data access the layers manager hands each layer (the default
// one, or that of an additional database).
//
// Threads: the caller's. Errors: EBaseException with the engine's messages; errors of the
// statement come unchanged from the query manager.

#include <string>
#include <vector>

#include "platform/com/uVariant.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

struct ILayerDescription;

// What a layer gathered for one opening. Restrictions are texts with "?" placeholders whose
// values travel beside them; a value is never written into a text.
struct TLayerOpenRequest {
  std::string filter;  // the condition after "where"; empty for none
  std::vector<Variant> filterValues;
  std::string joins;  // join clauses after the table; non-empty makes the select distinct
  std::vector<Variant> joinValues;
  IVariables* aggregates = nullptr;  // field name -> aggregate function
  std::string fieldList;             // "СписокПолейДляВыборки": replaces the column list
  std::string groupBy;               // comma list of grouping field names
  bool grouping = false;             // "ГруппироватьДанные" = 1
  IVariables* context = nullptr;     // the layer's context variables; accesses may add to them
  // The filter holds for no row whatever the table holds: an access that knows the result's
  // columns already may open the data empty without running the statement.
  bool holdsForNoRow = false;
};

struct ILayerDataAccess : virtual IUnknown {
  MV_INTERFACE("{0F6B3D2A-8C47-4E19-B5A1-7D93C2E4F860}", IUnknown);
  // The query manager the access reads through; empty until its owner gives one.
  virtual ComPtr<IQueryManager> GetQueryManager() = 0;
  // Closes `data`, reads the layer's rows into it (the layer SELECT of the description) and
  // leaves it open, with the statement run as its SQL. Raises "TLayerDataAccess.OpenData: объект
  // не соединён с базой данных" without a query manager. On any failure `data` stays closed.
  virtual void OpenData(ILayerDescription* description, TStaticSet& data, const TLayerOpenRequest& request) = 0;
};

}  // namespace mv
