#pragma once
// Record adapters: one record of a dataset as an object whose attributes (and named properties)
// are the dataset's columns. The adapter keeps no copy: it reads and writes the record buffer in
// place through the columns' sectors, with no edit state, posting or dataset events.
//
// TBaseRecordAdapter serves any TStaticSet; TRecordAdapter belongs to an entity list over a layer
// (uLayerEntityList.h) and adds the way back to its layer, detail fields and the natural-key text.
// Definition classes of metadata layers derive from TRecordAdapter.
//
// Threads: the thread that owns the dataset. Errors: an unknown column is rejected by the
// dataset's sector lookup (EBaseException) before any buffer is touched.

#include <string>
#include <vector>

#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/com/uObjectHandles.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TLayerEntityList;
struct ILayersEntityManager;

class TBaseRecordAdapter : public ComImplements<TBaseObject, IRecordAdapter, IFinalizable> {
 public:
  // Bound to `buffer` of `dataset`; no buffer means the dataset's current record.
  TBaseRecordAdapter(TStaticSet& dataset, RecBuf buffer);

  // IEntity
  Variant Get_AttributeValue(const std::string& name) override;
  void Set_AttributeValue(const std::string& name, const Variant& value) override;
  ComPtr<IUnknown> Get_Metadata() override { return {}; }
  bool IsNull(const std::string& name) override;
  // Whether the dataset has a field of that name.
  bool HasAttribute(const std::string& name) override;

  // IRecordAdapter, IFinalizable
  RecBuf GetRecordBuffer() override { return buffer_; }
  bool Finalized() override { return finalized_; }
  // Empties the sector cache and marks the adapter finalized for good.
  void Finalize() override;

  // A property name is the column name itself.
  Variant Get_PropValue(const std::string& name) override { return Get_AttributeValue(name); }
  void Set_PropValue(const std::string& name, const Variant& value) override { Set_AttributeValue(name, value); }

  TStaticSet& DataSet() const { return *dataset_; }

 protected:
  // The column's sector, looked up once per name.
  const TSector& SectorOf(const std::string& name);

 private:
  TStaticSet* dataset_;
  RecBuf buffer_;
  bool finalized_ = false;
  std::vector<std::pair<std::string, TSector>> sectors_;
};

class TRecordAdapter : public ComImplements<TBaseRecordAdapter, ILayerEntity> {
 public:
  // Outside any list.
  TRecordAdapter(TStaticSet& dataset, RecBuf buffer) : ComImplements(dataset, buffer) {}
  // An item of `list`, over `buffer` (no buffer: the list's current record).
  TRecordAdapter(TLayerEntityList& list, RecBuf buffer);

  // A null detail field (type 14) of a layer of layer data reads as its opened detail layer.
  Variant Get_AttributeValue(const std::string& name) override;
  // An item of a list marks its record modified before the first change, so that the record
  // keeps the values it was read with: its save reaches the row only while they still stand.
  void Set_AttributeValue(const std::string& name, const Variant& value) override;
  // Outside a list the base text; inside, "label=text" of each natural-key store field of the
  // record the list's data stands on, joined by ",".
  std::string ToString() override;
  ComPtr<ILayer> GetOwnerLayer() override;
  // A finalized item forgets its list, which may be gone before the item's last holder.
  void Finalize() override;

  TLayerEntityList* OwnerList() const { return list_; }
  // Whether the entity list of the metadata layer changed since it was opened.
  bool IsChildListChanged(const std::string& layerName);
  // The entities of the metadata layer whose `keyColumn` equals `value` ("is null" for an empty value).
  ComPtr<IList> GetChildEntities(const std::string& layerName, const std::string& keyColumn, const std::string& value);

 protected:
  // A reference of a definition: the entity of `targetLayer` whose key is the integer in `column`,
  // as `iid`, kept in `cache` while it lives. An unresolved reference answers nil, or raises
  // EUnresolvRef (method `getterName`) when the list declares the column required; without a
  // getter name it never raises.
  ComPtr<IUnknown> ResolveReference(ComPtr<IUnknown>& cache, const std::string& column, const std::string& targetLayer,
                                    const GUID& iid, const char* getterName);
  // A child collection of a definition: the entities of `layerName` whose `keyColumn` holds this
  // record's "ИД", kept in `cache` and fetched again when it is empty or that layer's list changed.
  ComPtr<IList> ChildCollection(ComPtr<IList>& cache, const std::string& layerName, const std::string& keyColumn);

 private:
  ComPtr<ILayersEntityManager> EntityManager();
  TLayerEntityList* list_ = nullptr;
};

// False for nil and for a finalized entity; an entity that cannot tell counts as alive.
bool IsEntityAlive(IUnknown* entity);
bool IsEntityListChanged(ILayerEntityList* list);
// Marks the entity's record of the manager's list of `layerName` modified (when it was
// unmodified), commits the layer and restores the data's order; nothing when the list does not hold it.
void MarkEntityModified(IEntity* entity, ILayersEntityManager* manager, const std::string& layerName);
// Deletes the entity's record from that list's layer and commits it; nothing when not held.
void DeleteEntity(IEntity* entity, ILayersEntityManager* manager, const std::string& layerName);

}  // namespace mv
