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

// The variables of a context as one text, so that equal contexts find the same kept layer.
std::string ContextKey(IVariables* context) {
  std::string key;
  for (int32_t i = 0; context && i < context->Count(); ++i) {
    const Variant value = context->ValueAt(i);
    key += UpperCase(context->NameAt(i)) + "\x1F" + std::to_string(static_cast<int>(value.Type())) + "\x1F" +
           (value.IsUnknown() ? std::to_string(reinterpret_cast<uintptr_t>(value.AsUnknown().Get())) : value.AsString()) +
           "\x1E";
  }
  return key;
}
}  // namespace

// What a layer holds as its entity manager: forwards to the manager while it lives.
class TEntityManagerLink : public ComImplements<TBaseObject, ILayersEntityManager> {
 public:
  explicit TEntityManagerLink(ILayersEntityManager* manager) : manager_(manager) {}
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
  ILayersEntityManager* manager_;
};

// --- TLayersEntityManagerImpl ---

TLayersEntityManagerImpl::TLayersEntityManagerImpl(ILayersManager& layersManager, ComPtr<IVariables> variables)
    : layersManager_(&layersManager), variables_(std::move(variables)) {
  link_ = MakeCom<TEntityManagerLink>(this);
}

TLayersEntityManagerImpl::~TLayersEntityManagerImpl() {
  Refresh();
  link_->Cut();
}

ComPtr<IVariables> TLayersEntityManagerImpl::RequestContext(IVariables* context) {
  if (!context) return variables_;
  if (!variables_) return ComPtr<IVariables>(context);
  ComPtr<IVariables> merged = CoVariables::Create();
  merged->Assign(context);
  for (int32_t i = 0; i < variables_->Count(); ++i) merged->Set(variables_->NameAt(i), variables_->ValueAt(i));
  return merged;
}

TLayersEntityManagerImpl::CachedLayer* TLayersEntityManagerImpl::Find(const std::string& layerName,
                                                                      IVariables* context) {
  const std::string upper = UpperCase(layerName);
  const std::string key = ContextKey(context);
  for (CachedLayer& cached : cache_)
    if (cached.upperName == upper && cached.contextKey == key) return &cached;
  return nullptr;
}

ComPtr<ILayer> TLayersEntityManagerImpl::FindCachedLayer(const std::string& layerName, IVariables* context) {
  CachedLayer* cached = Find(layerName, context);
  return cached ? cached->layer : nullptr;
}

void TLayersEntityManagerImpl::PutCachedLayer(const std::string& layerName, IVariables* context, ILayer* layer) {
  if (CachedLayer* cached = Find(layerName, context)) {
    cached->layer = ComPtr<ILayer>(layer);
    return;
  }
  cache_.push_back({UpperCase(layerName), ContextKey(context), ComPtr<ILayer>(layer)});
}

ComPtr<ILayer> TLayersEntityManagerImpl::GetLayer(const std::string& layerName, IVariables* context) {
  ComPtr<IVariables> requestContext = RequestContext(context);
  if (ComPtr<ILayer> layer = FindCachedLayer(layerName, requestContext.Get())) return layer;
  ComPtr<ILayer> layer = CreateLayer(layerName);
  layer->Open(requestContext.Get(), false);
  PutCachedLayer(layerName, requestContext.Get(), layer.Get());
  return layer;
}

ComPtr<IList> TLayersEntityManagerImpl::GetEntities(const std::string& layerName, IVariables* context) {
  auto list = QueryAs<ILayerEntityList>(GetLayer(layerName, context)->GetEntityList());
  auto entities = MakeCom<TArrayList>();
  for (int32_t i = 0; i < list->Size(); ++i) entities->Add(list->Get(i));
  return entities;
}

ComPtr<ILayerEntityList> TLayersEntityManagerImpl::GetEntityList(const std::string& layerName) {
  return QueryAs<ILayerEntityList>(GetLayer(layerName, nullptr)->GetEntityList());
}

void TLayersEntityManagerImpl::InvalidateLayer(const std::string& layerName) {
  const std::string upper = UpperCase(layerName);
  std::erase_if(cache_, [&](const CachedLayer& cached) { return cached.upperName == upper; });
}

void TLayersEntityManagerImpl::Refresh() {
  // Layers go after the cache is empty: finalizing one must not find itself still kept.
  std::vector<CachedLayer> dropped = std::exchange(cache_, {});
  for (CachedLayer& cached : dropped) cached.layer->Finalize();
}

void TLayersEntityManagerImpl::Finalize() {
  Refresh();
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
  ComPtr<ILayer> layer = LayersManager().CreateLayerWithConditions(Variant(layerName));
  if (!layer)
    throw EBaseException("TSystemLayersEntityManager",
                         "TSystemLayersEntityManager: не удалось создать системный слой " + layerName, "CreateLayer");
  AdoptLayer(*layer);
  return layer;
}

// --- registration ---

void RegisterLayerEntities() {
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

}  // namespace mv
