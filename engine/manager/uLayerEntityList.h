#pragma once
// Entity lists: an open layer seen as a list of record adapters, one per record, in the order of
// the layer's data. The data is the storage and its current record the list's cursor; the hidden
// column "$EntityIndex" of the data keeps, per record, the handle of the adapter made for it (the
// column holds one reference to it). When a record is about to be posted again or deleted, the
// list's refresh controller (connected to the layer's "ДоПринятияИзменений" and
// "ДоУдаленияЗаписи") finalizes its adapter, so the next request makes a fresh one.
//
// TLayerEntityList keeps the data's own order; TIndexedLayerEntityList indexes it by the key
// fields of the layer description; TIDIndexedLayerEntityList by "ИД", the usual key of metadata
// layers, so FindByKey with one integer finds a row by its ID. Definition lists derive from
// them, name their item class (MakeItem) and resolve their columns in InitIndex.
//
// A list is made for an open layer with its fields built (Make) and kept by the layer, which
// finalizes it with itself. Threads: the layer's thread. Errors: see each operation.

#include <string>

#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uRecordAdapter.h"
#include "platform/belmaro/uCollections.h"

namespace mv {

class TLayerEntityList : public ComImplements<TAbstractList, ILayerEntityListEx> {
 public:
  // Lists are made through Make, which completes the set-up.
  explicit TLayerEntityList(ILayer& layer);
  // A list of class L over the open `layer`: index set up, refresh controller connected.
  template <class L>
  static ComPtr<L> Make(ILayer& layer) {
    ComPtr<L> list(new L(layer));
    list->Initialize();
    return list;
  }

  // IList
  int32_t Size() override;
  // Raises EIndexOutOfBoundsException (method "Get") outside 0..Size()-1.
  ComPtr<IUnknown> Get(int32_t index) override;
  // Deletes that record from the layer's data (a cached deletion); other indexes do nothing.
  void Delete(int32_t index) override;
  // Always raise: entities come from records added to the layer.
  void Add(ComPtr<IUnknown> item) override;
  void Set(int32_t index, ComPtr<IUnknown> item) override;
  // Finalizes every adapter made so far and empties the data; the change count grows.
  void Clear() override;

  // ILayerEntityList
  bool FindByKey(const std::vector<Variant>& keyValues, const GUID& iid, ComPtr<IUnknown>& result) override;
  bool FindByKeyFields(const std::string& keyFields, const Variant& keyValues, const GUID& iid,
                       ComPtr<IUnknown>& result) override;
  ComPtr<IList> GetByFilter(const std::string& filter) override;
  ComPtr<IList> GetByRange(const std::vector<Variant>& keyValues) override;
  int32_t ChangeCount() override { return changeCount_; }
  ComPtr<ILayer> GetLayer() override { return ComPtr<ILayer>(layer_); }
  ComPtr<ILayer> GetSourceLayer() override { return GetLayer(); }

  // ILayerEntityListEx
  ComPtr<IEntity> CreateEntity(RecBuf buffer) override;
  bool LocateEntity(IEntity* entity) override;
  ComPtr<IEntity> GetCurrentEntity() override;
  bool IsFieldRequired(const std::string& fieldName) override;

  // Clears the list, disconnects the refresh controller and marks the list finalized.
  void Finalize() override;
  bool Finalized() override { return finalized_; }

  TStaticSet& DataSet() const { return *dataset_; }
  // The entity manager of the list's layer (ILayersEntityManager); empty when it has none.
  ComPtr<ILayersEntityManager> GetDataManager();
  // Finalizes and drops the adapter of the current record (not while a record is inserted).
  void ReleaseCurrentEntity();
  void NoteRecordRefreshed() { ++changeCount_; }

 protected:
  // The adapter made for a record; definition lists answer their item class.
  virtual ComPtr<TRecordAdapter> MakeItem(RecBuf buffer);
  // Sets up the data's index for the list; the base sets none.
  virtual void InitIndex(const std::string& alias);

 private:
  void Initialize();
  bool AnswerAs(const GUID& iid, ComPtr<IUnknown>& result);

  ILayer* layer_;  // the layer owns the list
  TStaticSet* dataset_;
  TSector indexSector_;
  bool finalized_ = false;
  ComPtr<IController> refreshController_;
  int32_t changeCount_ = 0;
};

class TIndexedLayerEntityList : public ComImplements<TLayerEntityList> {
 public:
  using ComImplements::ComImplements;

 protected:
  // The description's key fields (role 1), in field order, become the index.
  void InitIndex(const std::string& alias) override;
};

class TIDIndexedLayerEntityList : public ComImplements<TLayerEntityList> {
 public:
  using ComImplements::ComImplements;

 protected:
  void InitIndex(const std::string& alias) override;
  const TSector& IDSector() const { return idSector_; }

 private:
  TSector idSector_;
};

}  // namespace mv
