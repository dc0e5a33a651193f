/*
 * Serves metadata layers and their entities by name. A request merges the manager's variables into
 * the caller's context, finds or makes the cache of the upper-cased name and lets that cache
 * answer; the cache calls back into CreateLayer when it needs a new layer. Layers open elsewhere
 * report themselves through RegisterOpenLayer and NoteLayerChanged, which pass them to the cache
 * of the same name. The caches, the lists of registered stubs and the link given to the layers are
 * the state these calls share.
 */
#include "engine/manager/uLayersEntityManager.h"

#include "engine/layer/uLayerEvents.h"
#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {
constexpr const char* kBlockExtensionsController = "Платформа.ДескрипторыБлоков.ПрименитьРасширенияКСлою";
constexpr uint8_t kNamedManagerOptions = 17;

}  // namespace

// What a layer holds as its entity manager: forwards to the manager while it lives.
class TEntityManagerLink : public ComImplements<TBaseObject, ILayersEntityManager> {
 public:
  explicit TEntityManagerLink(ILayersEntityManager* manager) : manager_(manager) {}
  // Run by the manager's destructor; a layer that outlives the manager then gets an exception from
  // the link instead of a call into freed memory.
  void Cut() { manager_ = nullptr; }

  ComPtr<IList> GetEntities(const std::string& name, IVariables* context) override {
    return Manager().GetEntities(name, context);
  }
  ComPtr<ILayerEntityList> GetEntityList(const std::string& name) override { return Manager().GetEntityList(name); }
  void RegisterOpenLayer(ILayerStub* stub) override { Manager().RegisterOpenLayer(stub); }
  void NoteLayerChanged(ILayerStub* stub) override { Manager().NoteLayerChanged(stub); }
  ComPtr<ILayer> GetLayer(const std::string& name, IVariables* context) override {
    return Manager().GetLayer(name, context);
  }
  void InvalidateLayer(const std::string& name) override { Manager().InvalidateLayer(name); }
  ComPtr<ILayer> FindCachedLayer(const std::string& name, IVariables* context) override {
    return Manager().FindCachedLayer(name, context);
  }
  void PutCachedLayer(const std::string& name, IVariables* context, ILayer* layer) override {
    Manager().PutCachedLayer(name, context, layer);
  }

 private:
  ILayersEntityManager& Manager() const {
    if (!manager_) throw EBaseException("TLayersEntityManager", "Менеджер сущностей уже освобожден", "GetEntityList");
    return *manager_;
  }
  // Not counted: the manager owns the link, and a counted pointer back would keep both alive.
  ILayersEntityManager* manager_;
};

// --- TLayersEntityManagerImpl ---

TLayersEntityManagerImpl::TLayersEntityManagerImpl(ILayersManager& layersManager, ComPtr<IVariables> variables)
    : layersManager_(&layersManager), variables_(std::move(variables)) {
  link_ = MakeCom<TEntityManagerLink>(this);
}

TLayersEntityManagerImpl::~TLayersEntityManagerImpl() {
  // The layers go while the link still forwards, so one that asks its entity manager during
  // release is answered; after Cut the same call would raise.
  Refresh();
  link_->Cut();
}

// The manager's variables are written over the copied context, so they win for an equal name:
// context {A=1, B=2} with variables {A=5} gives {A=5, B=2}. The caller's object is not changed.
// When just one side exists it is returned uncopied, and with neither the result is empty.
ComPtr<IVariables> TLayersEntityManagerImpl::RequestContext(IVariables* context) {
  if (!context) return variables_;
  if (!variables_) return ComPtr<IVariables>(context);
  ComPtr<IVariables> merged = CoVariables::Create();
  merged->Assign(context);
  for (int32_t i = 0; i < variables_->Count(); ++i) merged->Set(variables_->NameAt(i), variables_->ValueAt(i));
  return merged;
}

TLayerCache* TLayersEntityManagerImpl::FindCache(const std::string& layerName) {
  const std::string upper = UpperCase(layerName);
  for (auto& [name, cache] : caches_)
    if (name == upper) return cache.Get();
  return nullptr;
}

// Answers the same list object for a name whether a cache or an open layer asks first, so stubs
// registered before the first request reach the cache made later.
ComPtr<IList> TLayersEntityManagerImpl::RegisteredLayersOf(const std::string& upperName) {
  for (auto& [name, stubs] : registered_)
    if (name == upperName) return stubs;
  ComPtr<IList> stubs = MakeCom<TArrayList>();
  registered_.emplace_back(upperName, stubs);
  return stubs;
}

TLayerCache& TLayersEntityManagerImpl::CacheOf(const std::string& layerName) {
  if (TLayerCache* cache = FindCache(layerName)) return *cache;
  const std::string upper = UpperCase(layerName);
  // The maker keeps the name as the first request spelled it and calls the virtual CreateLayer, so
  // a derived manager's override applies. The options are handed over here once; set them before
  // the first request for a name.
  auto cache = MakeCom<TLayerCache>(
      *layersManager_, [this, layerName] { return CreateLayer(layerName); }, RegisteredLayersOf(upper), layerOptions_,
      layerName);
  caches_.emplace_back(upper, cache);
  return *cache;
}

// A name without a cache gives an empty pointer and no cache is made. The context goes on without
// the manager's variables, as in PutCachedLayer, so the two stay matched.
ComPtr<ILayer> TLayersEntityManagerImpl::FindCachedLayer(const std::string& layerName, IVariables* context) {
  TLayerCache* cache = FindCache(layerName);
  return cache ? cache->FindLayer(context) : nullptr;
}

void TLayersEntityManagerImpl::PutCachedLayer(const std::string& layerName, IVariables* context, ILayer* layer) {
  CacheOf(layerName).PutLayer(context, layer);
}

ComPtr<ILayer> TLayersEntityManagerImpl::GetLayer(const std::string& layerName, IVariables* context) {
  ComPtr<IVariables> requestContext = RequestContext(context);
  return CacheOf(layerName).GetLayer(requestContext.Get());
}

ComPtr<IList> TLayersEntityManagerImpl::GetEntities(const std::string& layerName, IVariables* context) {
  ComPtr<IVariables> requestContext = RequestContext(context);
  return CacheOf(layerName).GetEntities(requestContext.Get());
}

ComPtr<ILayerEntityList> TLayersEntityManagerImpl::GetEntityList(const std::string& layerName) {
  return QueryAs<ILayerEntityList>(CacheOf(layerName).GetLayer(variables_.Get())->GetEntityList());
}

void TLayersEntityManagerImpl::InvalidateLayer(const std::string& layerName) {
  if (TLayerCache* cache = FindCache(layerName)) cache->Invalidate();
}

void TLayersEntityManagerImpl::RegisterOpenLayer(ILayerStub* stub) {
  ComPtr<ILayer> layer = stub ? stub->GetStubLayer() : nullptr;
  if (!layer) return;
  const std::string alias = layer->GetDescription()->Get_Alias();
  ComPtr<IList> stubs = RegisteredLayersOf(UpperCase(alias));
  if (stubs->IndexOf(stub) < 0) stubs->Add(ComPtr<IUnknown>(stub));
  // A cache that is already merged takes the rows at once; for any other, nothing more is done
  // than listing the stub.
  if (TLayerCache* cache = FindCache(alias); cache && cache->IsMerged()) cache->MergeLayer(layer.Get());
}

void TLayersEntityManagerImpl::NoteLayerChanged(ILayerStub* stub) {
  ComPtr<ILayer> layer = stub ? stub->GetStubLayer() : nullptr;
  if (!layer) return;
  // CacheOf makes the cache when there is none yet, so the change is kept even before the name is
  // first requested.
  CacheOf(layer->GetDescription()->Get_Alias()).AddPendingLayer(stub);
}

void TLayersEntityManagerImpl::RefreshChanged() {
  // Walks a copy of the list: if refreshing led to a request for a new name, CacheOf would append
  // to caches_ and invalidate the iterators.
  for (auto& [name, cache] : std::vector(caches_)) cache->RefreshIfChanged();
}

void TLayersEntityManagerImpl::Refresh() {
  for (auto& [name, cache] : std::vector(caches_)) cache->DropLayers();
}

void TLayersEntityManagerImpl::Finalize() {
  Refresh();
  caches_.clear();
  TBaseObject::Finalize();
}

void TLayersEntityManagerImpl::AdoptLayer(ILayer& layer) { layer.SetEntityManager(link_.Get()); }

ComPtr<ILayer> TLayersEntityManagerImpl::CreateLayer(const std::string& layerName) {
  ComPtr<ILayer> layer = layersManager_->CreateLayerEx(Variant(layerName), layerOptions_);
  AdoptLayer(*layer);
  // The block-descriptor extensions come with the block descriptors; until their controller is
  // registered, a customized manager's layers open as they are.
  if (customized_)
    if (ComPtr<IController> extensions = FindController(kBlockExtensionsController))
      layer->ConnectController("ПослеОткрытияДанныхСлоя", extensions);
  return layer;
}

// --- TSystemLayersEntityManager ---

ComPtr<ILayer> TSystemLayersEntityManager::CreateLayer(const std::string& layerName) {
  // Builds from the description and not from a prototype, because the layers manager reads handler
  // rows through this entity manager while it is still building a prototype. An unknown alias
  // comes back empty and becomes the exception below.
  ComPtr<ILayer> layer = LayersManager().CreateLayerWithConditions(Variant(layerName));
  if (!layer)
    throw EBaseException("TSystemLayersEntityManager",
                         "TSystemLayersEntityManager: не удалось создать системный слой " + layerName, "CreateLayer");
  AdoptLayer(*layer);
  return layer;
}

// --- registration ---

void RegisterLayerEntities() {
  // Start registers "TLayersManager" before it runs the registration procedures, so the lookup
  // finds the manager that is starting.
  auto layersManager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!layersManager) throw EClassNotSupported("TLayersManager");
  auto plain = MakeCom<TLayersEntityManagerImpl>(*layersManager, nullptr);
  plain->SetLayerOptions(kNamedManagerOptions);
  ObjectFactory()->RegisterObject(kLayersEntityManagerName, plain);
  auto customized = MakeCom<TLayersEntityManagerImpl>(*layersManager, nullptr);
  customized->SetLayerOptions(kNamedManagerOptions);
  customized->SetCustomized(true);
  ObjectFactory()->RegisterObject(kLayersEntityManagerCustomizedName, customized);
  RegisterEntityListFactory();
}

void RefreshNamedEntityManagers() {
  for (const char* name : {kLayersEntityManagerName, kLayersEntityManagerCustomizedName})
    if (auto manager = CreateObjectAs<IRefreshable>(name)) manager->Refresh();
}

}  // namespace mv
