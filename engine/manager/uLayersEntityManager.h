#pragma once
// Entity managers: how code reaches the metadata of the system as objects. Given the dotted name
// of a metadata layer (any letter case) a manager gives its entity list or its entities through
// the layer cache of that name (uLayerCache.h): one copy per context of data-changing variables,
// kept until Refresh, a save or cancel of an open layer of that name, or a moved freshness stamp.
//
// TLayersEntityManagerImpl makes its layers through the layers manager's factory with its layer
// options; TSystemLayersEntityManager (one per layers manager) makes them directly from their
// descriptions with the system data access. RegisterLayerEntities registers the named managers
// "LayersEntityManager" and "LayersEntityManagerCustomized" and the factory
// "Layers.EntityListFactory".
//
// A layer made by a manager reaches it back through a link that forwards to the manager while
// the manager lives, so a manager and its layers keep no reference cycle.
//
// Threads: host thread; the caches are not locked. Errors: the layers manager's creation errors,
// and "TSystemLayersEntityManager: не удалось создать системный слой <name>".

#include <cstdint>
#include <string>
#include <vector>

#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerCache.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

inline constexpr const char* kLayersEntityManagerName = "LayersEntityManager";
inline constexpr const char* kLayersEntityManagerCustomizedName = "LayersEntityManagerCustomized";

class TEntityManagerLink;

class TLayersEntityManagerImpl
    : public ComImplements<TBaseObject, ILayersEntityManager, IEntityManagerRefresh, IRefreshable> {
 public:
  // `variables` (may be nil) join the context of every request.
  TLayersEntityManagerImpl(ILayersManager& layersManager, ComPtr<IVariables> variables);
  ~TLayersEntityManagerImpl() override;

  ComPtr<IList> GetEntities(const std::string& layerName, IVariables* context) override;
  ComPtr<ILayerEntityList> GetEntityList(const std::string& layerName) override;
  // An open layer of a metadata name: its rows join that name's copies (see uLayerCache.h).
  void RegisterOpenLayer(ILayerStub* stub) override;
  // A registered layer posted a record: its unsaved records join the copies until it saves or cancels.
  void NoteLayerChanged(ILayerStub* stub) override;
  ComPtr<ILayer> GetLayer(const std::string& layerName, IVariables* context) override;
  void InvalidateLayer(const std::string& layerName) override;
  ComPtr<ILayer> FindCachedLayer(const std::string& layerName, IVariables* context) override;
  void PutCachedLayer(const std::string& layerName, IVariables* context, ILayer* layer) override;
  // Every cache whose table's freshness stamp moved is emptied.
  void RefreshChanged() override;
  // Drops every kept layer; the next request opens the layer again.
  void Refresh() override;
  void Finalize() override;

  void SetLayerOptions(uint8_t options) { layerOptions_ = options; }
  // Layers made by a customized manager get the block-descriptor extensions after opening (the
  // controller "Платформа.ДескрипторыБлоков.ПрименитьРасширенияКСлою", when it is registered).
  void SetCustomized(bool customized) { customized_ = customized; }

 protected:
  virtual ComPtr<ILayer> CreateLayer(const std::string& layerName);
  // Makes `layer` answer this manager as its entity manager.
  void AdoptLayer(ILayer& layer);
  ILayersManager& LayersManager() const { return *layersManager_; }

 private:
  ComPtr<IVariables> RequestContext(IVariables* context);
  // The cache of the name, made on first request.
  TLayerCache& CacheOf(const std::string& layerName);
  TLayerCache* FindCache(const std::string& layerName);
  ComPtr<IList> RegisteredLayersOf(const std::string& upperName);

  ILayersManager* layersManager_;  // the layers manager outlives its entity managers
  ComPtr<IVariables> variables_;
  uint8_t layerOptions_ = 0;
  bool customized_ = false;
  std::vector<std::pair<std::string, ComPtr<TLayerCache>>> caches_;  // by upper-cased name, in first-use order
  std::vector<std::pair<std::string, ComPtr<IList>>> registered_;  // stubs of open layers, by upper-cased name
  ComPtr<TEntityManagerLink> link_;
};

class TSystemLayersEntityManager : public ComImplements<TLayersEntityManagerImpl> {
 public:
  explicit TSystemLayersEntityManager(ILayersManager& layersManager) : ComImplements(layersManager, nullptr) {}

 protected:
  ComPtr<ILayer> CreateLayer(const std::string& layerName) override;
};

// The first registration procedure of the layers manager.
void RegisterLayerEntities();
// Drops what the registered "LayersEntityManager" and "LayersEntityManagerCustomized" keep,
// so their next lists read the metadata again (the manager's RefreshCache calls it).
void RefreshNamedEntityManagers();

}  // namespace mv
