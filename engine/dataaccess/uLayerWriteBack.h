#pragma once
// Write-back into another layer: an update query whose target is a layer's data in memory, not a
// table. For each source record the processor finds the target records whose key columns equal
// the key values and copies the values into them, appends a record when none matches, or
// deletes the matches when every copied value is empty. The target layer is saved later by its
// owner.

#include <string>

#include "engine/dataaccess/uUpdateQueries.h"
#include "engine/layer/uLayerItf.h"

namespace mv {

// A modify query whose TableName is the alias (or ID) of the target layer, whose Fields are the
// columns to copy and whose Condition restricts the records opened; KeyFields find the records.
struct ILayerModifyQuery : virtual IModifyRecordQuery {
  MV_INTERFACE("{3D6579F0-C3A7-4614-B369-AE39717A29DB}", IModifyRecordQuery);
  virtual ComPtr<IInterfaceMap> GetKeyFields() = 0;
};

class TLayerModifyQuery : public ComImplements<TModifyRecordQuery, ILayerModifyQuery> {
 public:
  explicit TLayerModifyQuery(std::string targetLayer);
  ComPtr<IInterfaceMap> GetKeyFields() override { return keyFields_; }

 private:
  ComPtr<IInterfaceMap> keyFields_;
};

// A column of the target layer's data and the value it takes.
struct ISectorToValueMapping : virtual IObject {
  MV_INTERFACE("{DE111D37-235C-4791-B6AD-0FA3E9007F6B}", IObject);
  virtual TField& GetField() = 0;
  virtual ComPtr<IQueryValue> GetValue() = 0;
};

class TSectorToValueMapping : public ComImplements<TBaseObject, ISectorToValueMapping> {
 public:
  TSectorToValueMapping(TField& field, ComPtr<IQueryValue> value) : field_(field), value_(std::move(value)) {}
  TField& GetField() override { return field_; }
  ComPtr<IQueryValue> GetValue() override { return value_; }

 private:
  TField& field_;
  ComPtr<IQueryValue> value_;
};

// Carries out ILayerModifyQuery. The target layer, opened once (calculated, restricted by the
// query's condition as the context's "Condition") or put into the query's bag as "Слой" by the
// caller, and the mappings ("КлючевыеПоля", "КопируемыеПоля") are kept in the query's bag, so
// records appended for one source record are found by the next. True when the number of
// records found meets ExpectedRowsAffected (-1: any; no match counts as one).
class TCalcLayerToSourceQueryProcessor : public ComImplements<TBaseObject, IUpdateQueryProcessor> {
 public:
  // `layersManager` (ILayersManager) opens target layers not handed in the bag.
  explicit TCalcLayerToSourceQueryProcessor(ComPtr<IUnknown> layersManager);
  // Raises EIllegalArgumentException "Query not support ILayerModifyQuery" for another query.
  bool ProcessQuery(IUpdateQuery* query, RecBuf data, RecBuf oldData) override;
  bool GetDeleteWhenEmpty() const { return deleteWhenEmpty_; }
  void SetDeleteWhenEmpty(bool on) { deleteWhenEmpty_ = on; }

 protected:
  struct Prepared {
    ComPtr<ILayer> layer;
    ComPtr<IList> keys;
    ComPtr<IList> copied;
  };
  virtual Prepared PrepareLayer(ILayerModifyQuery& query);

 private:
  ComPtr<IUnknown> layersManager_;
  bool deleteWhenEmpty_ = true;
};

}  // namespace mv
