#pragma once
// TLayerDataAccess: how a layer reads its rows. OpenData builds the layer SELECT
// (uLayerSelectBuilder.h), runs it through the query manager and moves the rows into the
// layer's dataset under the field mapping of the same description.
//
// Restrictions reach the statement as texts with "?" placeholders whose values travel beside
// them (the filter after "where", the joins after the table); a value is never written into
// the text.
//
// A layer text read before whose columns each land in a field of their own type, without values
// of the access's own to write, is fetched straight into the dataset (uResultShapes.h): the rows
// come in as through a set of the result's columns, without being copied a second time.
// Threads: the caller's; between calls the object keeps the query manager and the column types of
// the texts it read.

#include "engine/dataaccess/uLayerDataAccessItf.h"
#include "engine/dataaccess/uLayerSelectBuilder.h"
#include "engine/dataaccess/uResultShapes.h"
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
  void SetQueryManager(ComPtr<IQueryManager> queries) {
    queryManager_ = std::move(queries);
    shapes_.Clear();
  }

  // Validates the fields against the table first when a metadata cache is installed.
  void OpenData(ILayerDescription* description, TStaticSet& data, const TLayerOpenRequest& request) override;
  // The same for a layer given as its SELECT source. Raises EBaseException, reading nothing, for
  // a blob field whose own column (the number of its value in LayerBlobs) is not an integer
  // column: the save would write that number over the column's data. A text field narrower than
  // its column is widened to the column.
  virtual void OpenData(const TSelectSource& layer, TStaticSet& data, const TLayerOpenRequest& request);

 private:
  void CheckBlobIndexColumns(const TSelectSource& layer);
  // False, reading nothing, when the rows cannot come straight into `data`.
  bool ReadStraight(const TSelectSource& layer, TStaticSet& data, const TLayerOpenRequest& request,
                    const std::string& sql);
  void ReadThroughResult(const TSelectSource& layer, TStaticSet& data, const TLayerOpenRequest& request,
                         const std::string& sql);

  ComPtr<IQueryManager> queryManager_;
  TResultShapes shapes_;
};

}  // namespace mv
