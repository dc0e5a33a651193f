#pragma once
// TLayerDataAccess: how a layer reads its rows. OpenData builds the layer SELECT
// (uLayerSelectBuilder.h), runs it through the query manager and moves the rows into the
// layer's dataset under the field mapping of the same description.
//
// Restrictions reach the statement as texts with "?" placeholders whose values travel beside
// them (the filter after "where", the joins after the table); a value is never written into
// the text. Threads: the caller's; the object keeps nothing between calls but the query manager.

#include <string>
#include <vector>

#include "engine/dataaccess/uLayerSelectBuilder.h"
#include "platform/com/uVariant.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv {

class TStaticSet;

// What a layer gathered for one opening.
struct TLayerOpenRequest {
  std::string filter;  // the condition after "where"; empty for none
  std::vector<Variant> filterValues;
  std::string joins;  // join clauses after the table; non-empty makes the select distinct
  std::vector<Variant> joinValues;
  IVariables* aggregates = nullptr;  // field name -> aggregate function
  std::string fieldList;             // "СписокПолейДляВыборки": replaces the column list
  std::string groupBy;               // comma list of grouping field names
  bool grouping = false;             // "ГруппироватьДанные" = 1
};

class TLayerDataAccess {
 public:
  virtual ~TLayerDataAccess() = default;

  const ComPtr<IQueryManager>& QueryManager() const { return queryManager_; }
  void SetQueryManager(ComPtr<IQueryManager> queries) { queryManager_ = std::move(queries); }

  // Closes `data`, reads the layer's rows into it and leaves it open, its SQL the statement run.
  // Raises "TLayerDataAccess.OpenData: объект не соединён с базой данных" without a query
  // manager; errors of the statement come unchanged from the query manager. On any failure the
  // dataset stays closed.
  virtual void OpenData(const TSelectSource& layer, TStaticSet& data, const TLayerOpenRequest& request);

 private:
  ComPtr<IQueryManager> queryManager_;
};

}  // namespace mv
