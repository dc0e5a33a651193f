#pragma once
// TLayerDataAccess: how a layer reads its rows. OpenData builds the layer SELECT
// (uLayerSelectBuilder.h), runs it through the query manager and moves the rows into the
// layer's dataset under the field mapping of the same description.
//
// Restrictions reach the statement as texts with "?" placeholders whose values travel beside
// them (the filter after "where", the joins after the table); a value is never written into
// the text. Threads: the caller's; the object keeps nothing between calls but the query manager.

#include "engine/dataaccess/uLayerDataAccessItf.h"
#include "engine/dataaccess/uLayerSelectBuilder.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

// The layer SELECT of a description as the builder reads it (the fields in cursor order).
TSelectSource SelectSourceOf(ILayerDescription& description);

// Marks (FieldFlags value 2) the fields whose columns the table lacks, by the current metadata
// cache; nothing for "CalcData" or without a cache. Unless `silent`, each marked field is
// reported: "Поле <column> не найдено в таблице <table>".
void ValidateLayerFieldsAgainstTable(ILayerDescription& description, IQueryManager* queries, bool silent);

class TLayerDataAccess : public ComImplements<TBaseObject, ILayerDataAccess> {
 public:
  ComPtr<IQueryManager> GetQueryManager() override { return queryManager_; }
  void SetQueryManager(ComPtr<IQueryManager> queries) { queryManager_ = std::move(queries); }

  // Validates the fields against the table first when a metadata cache is installed.
  void OpenData(ILayerDescription* description, TStaticSet& data, const TLayerOpenRequest& request) override;
  // The same for a layer given as its SELECT source.
  virtual void OpenData(const TSelectSource& layer, TStaticSet& data, const TLayerOpenRequest& request);

 private:
  ComPtr<IQueryManager> queryManager_;
};

}  // namespace mv
