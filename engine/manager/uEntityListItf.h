#pragma once
// Metadata as objects: a record of a dataset seen as an entity (a record adapter), an open layer
// seen as a list of such entities, and the entity manager that gives the entity list of a
// metadata layer by its dotted name.
//
// An entity that its list lets go (its record was posted again, deleted, or the list cleared)
// is finalized, never freed under its holders: holders test IsEntityAlive (uRecordAdapter.h)
// and look the entity up again.
//
// Threads: everything here runs on the thread that owns the layer; nothing is locked. Errors
// are EBaseException (or a descendant) with the messages of the operations.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/orvanta/uEntityItf.h"

namespace mv {

// Whether an object was let go by its owner (it still answers calls, but holders drop it).
struct IFinalizable : virtual IUnknown {
  MV_INTERFACE("{F11CB4DB-DCF2-4605-BFD8-9E0487ABB357}", IUnknown);
  virtual bool Finalized() = 0;
};

// An entity over a record buffer of a dataset; reads and writes go straight to the buffer.
struct IRecordAdapter : virtual IEntity {
  MV_INTERFACE("{BDE97CD0-AAB7-4ED9-AC11-E4A8312BC950}", IEntity);
  virtual RecBuf GetRecordBuffer() = 0;
  virtual bool Finalized() = 0;
};

// An entity that belongs to an entity list over a layer.
struct ILayerEntity : virtual IObject {
  MV_INTERFACE("{64515BD8-7D57-4201-8648-1C138E62EE6C}", IObject);
  // The list's layer, positioned on this entity's record; empty outside a list.
  virtual ComPtr<ILayer> GetOwnerLayer() = 0;
};

// A layer as a list of IEntity objects (one per record, in the data's order) with lookups.
struct ILayerEntityList : virtual IList {
  MV_INTERFACE("{EA3E025D-6A93-49E8-9B1E-2F580544AA93}", IList);
  // The record with these values of the data's index fields; when found, `result` is its entity
  // as interface `iid` (raises "TLayerEntityList.FindByKey: Запрашиваемый интерфейс не
  // поддерживается объектом" when the entity does not answer it).
  virtual bool FindByKey(const std::vector<Variant>& keyValues, const GUID& iid, ComPtr<IUnknown>& result) = 0;
  // As above, by the fields named ("A;B") and their values (one value, or an array), ignoring case.
  virtual bool FindByKeyFields(const std::string& keyFields, const Variant& keyValues, const GUID& iid,
                               ComPtr<IUnknown>& result) = 0;
  // A new list of the entities whose records pass the filter text; the data is left unfiltered.
  virtual ComPtr<IList> GetByFilter(const std::string& filter) = 0;
  // A new list of the entities within the scope of these index values, in index order.
  virtual ComPtr<IList> GetByRange(const std::vector<Variant>& keyValues) = 0;
  // Grows by one on every refresh of a record and every Clear; never goes down.
  virtual int32_t ChangeCount() = 0;
  virtual ComPtr<ILayer> GetLayer() = 0;
  virtual ComPtr<ILayer> GetSourceLayer() = 0;
};

struct ILayerEntityListEx : virtual ILayerEntityList {
  MV_INTERFACE("{5FE18EB2-8B79-41C9-ABD7-00ABD8757193}", ILayerEntityList);
  // A new adapter over the buffer, not kept by the list (LocateEntity cannot find it).
  virtual ComPtr<IEntity> CreateEntity(RecBuf buffer) = 0;
  // Positions the data on the entity's record; false when the list does not hold it.
  virtual bool LocateEntity(IEntity* entity) = 0;
  // The entity of the current record, made on first request.
  virtual ComPtr<IEntity> GetCurrentEntity() = 0;
  // The "Required" flag of the field in the layer description (raises for an unknown field).
  virtual bool IsFieldRequired(const std::string& fieldName) = 0;
};

// Gives the entity lists of metadata layers by their dotted names (any letter case).
struct ILayersEntityManager : virtual IUnknown {
  MV_INTERFACE("{B1028C38-304A-4268-B7D4-ECA1E33930B6}", IUnknown);
  // The entities of the layer that pass its restrictions under the context (may be nil).
  virtual ComPtr<IList> GetEntities(const std::string& layerName, IVariables* context) = 0;
  // The entity list of the layer, opened on first request and kept until Refresh.
  virtual ComPtr<ILayerEntityList> GetEntityList(const std::string& layerName) = 0;
  virtual void RegisterOpenLayer(ILayerStub* stub) = 0;
  virtual void NoteLayerChanged(ILayerStub* stub) = 0;
  virtual ComPtr<ILayer> GetLayer(const std::string& layerName, IVariables* context) = 0;
  // Drops the kept layer of that name (nothing for a name never asked for).
  virtual void InvalidateLayer(const std::string& layerName) = 0;
  virtual ComPtr<ILayer> FindCachedLayer(const std::string& layerName, IVariables* context) = 0;
  virtual void PutCachedLayer(const std::string& layerName, IVariables* context, ILayer* layer) = 0;
};

struct IEntityManagerRefresh : virtual IUnknown {
  MV_INTERFACE("{53AE4D59-CFE3-4446-8880-75DE6C629300}", IUnknown);
  // Drops the kept layers whose data changed.
  virtual void RefreshChanged() = 0;
};

}  // namespace mv
