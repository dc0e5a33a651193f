#pragma once
// The layer description (a row of Layers with its fields) and the control rules a layer
// requires, as read from the metadata tables.
//
// Two ways a description comes into being:
//   - read for one layer (or all, -1) through a query manager given to its dataset (Open);
//   - cut out of a template that holds every layer and every field (the template constructor):
//     the layers manager reads the template once and cuts each description it hands out.
// Statements go through the dataset's statement script with bound parameters. In the
// database-compatibility mode the column list of Layers is cut to the columns the database has
// (SetCurrentMetadataCache).

#include "engine/manager/uGroupDataSet.h"
#include "engine/manager/uLayerFieldsDescription.h"
#include "engine/manager/uMetadataCacheItf.h"

namespace mv {

class TLayerControlDescription : public ComImplements<TGroupDataSet, ILayerControlDescription> {
 public:
  TLayerControlDescription();
  void Set_ControlRef(int32_t value) override;
  int32_t Get_ControlRef() override;
  void PrepareSQL() override;
  void Open(int32_t layerId) override;
};

class TLayerDescription : public ComImplements<TGroupDataSet, ILayerDescription> {
 public:
  // readOnlyFields: the fields description follows no change notifications (the template).
  explicit TLayerDescription(bool readOnlyFields = false);
  // Cut from a template: the template's row of the layer and its fields. A layer the template
  // lacks gives a description without rows.
  TLayerDescription(ILayerDescription* templateDescription, int32_t layerId);
  ~TLayerDescription() override;

  // ILayerDescription
  int32_t Get_ID() override;
  std::string Get_Name() override;
  int32_t Get_LayerType() override;
  std::string GetTableName() override;
  std::string GetDatabaseName() override;
  int32_t Get_ReadOnly() override;
  int32_t Get_UseVersions() override;
  std::string Get_MacrosName() override;
  int32_t Get_FacialAccCls() override;
  std::string Get_Alias() override;
  ComPtr<ILayerControlDescription> GetControlDescription() override;
  std::string GetKeyFieldList() override;
  std::string GetDataFieldList() override;
  std::string GetGroupMapping(bool withAggregates) override;
  std::string GetGroupMappingWithAggregates() override { return GetGroupMapping(true); }
  std::string GetGroupMappingWithoutAggregates() override { return GetGroupMapping(false); }
  ComPtr<ILayerFieldsDescription> Fields() override { return fields_; }
  int32_t GetDataLayerID() override;
  std::string GetBlobText() override;
  bool IsGeneralized() override;
  bool IsMultiBudget() override;
  void Open(int32_t layerId) override;
  ComPtr<ILayerDescription> CloneDescription() override;
  void Pump(ILayerDescription* source) override;
  bool IsDefineNaturalKey() override;
  std::string GetNaturalKeyList(bool withMarkers) override;
  std::string GetNaturalKeyStoreList() override;
  std::string GetExtendedNaturalKeyStoreList() override;
  void ResetNaturalKey() override;
  void AddSystemFields() override;
  void AddLevelFields() override;

  ComPtr<IObject> Clone() override;

  // Whether the layer's physical table is a shared layer-data table (also behind "A_"), or
  // "CalcData".
  bool IsDataTable();
  bool IsCalcTable();

 protected:
  void InitFields() override;

 private:
  // A copy of `source`: its columns and rows, and a copy of its fields.
  explicit TLayerDescription(TLayerDescription* source);
  struct Columns {
    TField *id = nullptr, *name = nullptr, *layerType = nullptr, *tableName = nullptr, *readOnly = nullptr,
           *useVersions = nullptr, *macrosName = nullptr, *facialAccCls = nullptr, *alias = nullptr,
           *version = nullptr, *isMultiBudget = nullptr;
  };
  struct NaturalKeyLists {
    std::string fields, markers, store;
  };
  const Columns& Cols();
  void ComputeNaturalKey();
  // Appends the natural-key fields (by ascending "NaturalKey") to the lists.
  void CollectNaturalKey(NaturalKeyLists& lists);
  // The names of the fields linked to the field `id` whose role is at most `maxRole`.
  void AddLinkedStoreNames(int32_t id, int32_t maxRole, std::string& store);

  Columns cols_;
  ComPtr<TLayerFieldsDescription> fields_;
  ComPtr<TLayerControlDescription> control_;
  NaturalKeyLists naturalKey_;
  std::string extendedStoreList_;  // "" not computed; "-" computed and empty
  int naturalKeyState_ = 0;        // 0 not computed, 1 computed and empty, 2 computed
};

// The process-wide metadata cache the readers of descriptions cut their column lists by;
// nullptr clears it (outside the database-compatibility mode).
void SetCurrentMetadataCache(ComPtr<IMetadataCache> cache);
ComPtr<IMetadataCache> GetCurrentMetadataCache();
// Sets the statement of a dataset of layer descriptions (the columns of Layers the descriptions
// read): every layer when `all`, else the layers of the bound parameter "pID". In the
// database-compatibility mode the columns that `database` lacks are read as nulls, so the
// statement runs on an older database too.
void SetLayersListSQL(TStaticSet& data, bool all, IQueryManager* database);
// Whether multi-budget working is on for the system (the system property
// "Платформа.ВключитьМногобюджетность" is set and not "0").
bool IsMultiBudgetEnabled();
// The next temporary ID for records and layers not stored yet: -10001, -10002, ... (atomic).
int32_t NextTemporaryID();

}  // namespace mv
