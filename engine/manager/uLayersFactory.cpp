/*
 * Turns a layer name into a new layer: the name is resolved to an ID, the ID to a prototype, and
 * the layer is made from that prototype. Creation gets the manager through GetLayersManager, which
 * makes one when there is none, while Refresh and the questions about names use just a manager
 * already registered. That split keeps a question about a name from starting the engine.
 */
#include "engine/manager/uLayersFactory.h"

#include "engine/layer/uLayer.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv {

namespace {

constexpr const char* kSender = "TLayersFactory";
constexpr uint8_t kAllUpdateKinds = 15;
constexpr uint8_t kEditable = 1;

TLayerKindMaker layerKindMaker = nullptr;

// The manager as the object factory holds it; empty while there is none. Looking it up asks the
// object factory, which may ask this factory again: the inner question finds nothing.
ComPtr<ILayersManager> RegisteredManager() {
  // Kept per thread, so a lookup on one thread does not hide the manager from another. It is reset
  // on both exits; left set after an exception, it would make later lookups on the thread answer
  // empty.
  thread_local bool asking = false;
  if (asking) return {};
  asking = true;
  ComPtr<ILayersManager> manager;
  try {
    manager = CreateObjectAs<ILayersManager>("TLayersManager");
  } catch (...) {
    asking = false;
    throw;
  }
  asking = false;
  return manager;
}

// A name of decimal digits only is a layer ID.
bool ParseLayerID(const std::string& name, int32_t& id) {
  // Nine digits at most, since 999999999 fits int32_t and ten digits may not. "105" builds up as
  // 1, 10, 105. A failed parse can leave a partial number in id ("12a" leaves 12), which
  // ResolveLayerID overwrites.
  if (name.empty() || name.size() > 9) return false;
  id = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return false;
    id = id * 10 + (c - '0');
  }
  return true;
}

uint8_t OptionsOf(IParamValues* params) {
  // Just the low byte counts: 257 becomes 1. Without parameters the options are 0.
  return params && params->HasValue("Опции") ? static_cast<uint8_t>(params->Get_AsInteger("Опции") & 0xFF) : 0;
}

// "МенеджерДанных": an entity manager itself, or the entity manager of a layer.
ComPtr<IUnknown> EntityManagerOf(IParamValues* params) {
  if (!params || !params->HasValue("МенеджерДанных")) return {};
  ComPtr<IUnknown> value = params->Get_AsItf("МенеджерДанных");
  if (auto layer = QueryAs<ILayer>(value.Get())) return layer->GetEntityManager();
  return value;
}

int32_t ResolveLayerID(ILayersManager& manager, const std::string& name) {
  int32_t id = -1;
  // A number is returned without checking that the layer exists; GetPrototype raises later when it
  // does not. -1 means the name led to no layer.
  if (ParseLayerID(name, id)) return id;
  id = manager.GetLayerID(name, true);
  if (id != -1) return id;
  if (auto prototype = manager.FindPrototype(Variant(name))) return prototype->GetLayerID();
  return -1;
}

ComPtr<ILayer> MakeLayer(ILayersManager& manager, int32_t id, uint8_t options, IParamValues* params) {
  ComPtr<ILayer> prototype = manager.GetPrototype(Variant(id));
  ComPtr<IUnknown> entityManager = EntityManagerOf(params);
  if (options & LayerOptions::CustomizeAsComponent) {
    // A component layer gets its own clone of the description, so customizing it leaves the
    // prototype's as it is, and its standard controllers are connected anew.
    ComPtr<TLayer> layer = TLayer::Create(prototype->GetDescription()->CloneDescription(), false, options);
    if (entityManager) layer->SetEntityManager(entityManager.Get());
    layer->ConnectReferenceCorrector();
    manager.ConnectStandardControllers(layer.Get());
    return layer;
  }
  auto* prototypeLayer = dynamic_cast<TLayer*>(prototype.Get());
  if (!prototypeLayer) throw EBaseException(kSender, "Прототип слоя не является слоем движка", "CreateObjectGetItf");
  ComPtr<TLayer> layer = TLayer::CreateFromPrototype(prototypeLayer, entityManager);
  // The layer takes the options it was asked for, not the prototype's: a prototype is built
  // without linked fields, a layer gets the handlers of its linked fields unless asked not to.
  layer->Customize(options);
  return layer;
}

}  // namespace

ComPtr<IUnknown> TLayersFactory::CreateObject(const std::string& name) { throw ECreateObjectNotSupported(name); }

bool TLayersFactory::CreateObjectGetItf(const std::string& name, const GUID&, ComPtr<IUnknown>& object,
                                        IParamValues* params) {
  const uint8_t options = OptionsOf(params);
  ComPtr<ILayersManager> manager = GetLayersManager(nullptr);
  const int32_t id = ResolveLayerID(*manager, name);
  // The maker is asked after both the alias index and the prototypes failed, so it cannot shadow a
  // known layer. Its layer is returned as made, without the options customizer added below.
  if (id == -1 && layerKindMaker) {
    if (ComPtr<ILayer> layer = layerKindMaker(name, options)) {
      object = ComPtr<IUnknown>(layer);
      return true;
    }
  }
  if (id == -1) throw EComError(E_FAIL, "Слой не найден: " + name, kSender);
  ComPtr<ILayer> layer = MakeLayer(*manager, id, options, params);
  // A layer without a bound list is still returned, with no customizer.
  if (auto customizers = QueryAs<ILayerBoundList>(layer.Get()))
    customizers->GetBoundList()->Add(ComPtr<IUnknown>(static_cast<IObjectCustomizer*>(
        MakeCom<TLayerOptionsCustomizer>(options).Get())));
  object = ComPtr<IUnknown>(layer);
  return static_cast<bool>(object);
}

bool TLayersFactory::SupportsClass(const std::string& name) {
  // No manager, or a lookup already running on this thread, counts as not supported. Digits are
  // not parsed as an ID here.
  ComPtr<ILayersManager> manager = RegisteredManager();
  return manager && manager->GetLayerID(name, true) >= 0;
}

ComPtr<IObjectFactory> TLayersFactory::FindChild(const std::string& name) {
  if (!SupportsClass(name)) return {};
  return ComPtr<IObjectFactory>(static_cast<IDynamicObjectFactory*>(this));
}

std::vector<std::string> TLayersFactory::GetSupportedClassNames() {
  ComPtr<ILayersManager> manager = RegisteredManager();
  return manager ? manager->GetLayerAliases() : std::vector<std::string>{};
}

void TLayersFactory::RegisterClass(const std::string&, ComPtr<IObjectFactory>) {
  throw ENotImplemented(kSender, "Не реализовано", "RegisterClass");
}

void TLayersFactory::UnregisterClass(const std::string&) {
  throw ENotImplemented(kSender, "Не реализовано", "UnregisterClass");
}

ComPtr<IClassRegistrator> TLayersFactory::Registrator() { throw ENotImplemented(kSender, "Не реализовано", "Registrator"); }

void TLayersFactory::Refresh() {
  if (ComPtr<ILayersManager> manager = RegisteredManager()) manager->RefreshCache();
}

void TLayerOptionsCustomizer::Customize(IUnknown* object) {
  if (applied_) return;
  auto layer = QueryAs<ILayer>(object);
  if (!layer)
    throw EBaseException(ClassName(), "Расширяемый объект должен поддерживать интерфейс ILayer", "Customize");
  layer->SetLayerOptions(options_);
  layer->GetCustomizer()->SetEditMode(kEditable);
  layer->GetData()->SetUpdateRecordTypes(kAllUpdateKinds);
  // Set last, so an attempt that raised is repeated by the next Customize.
  applied_ = true;
}

void SetLayerKindMaker(TLayerKindMaker maker) { layerKindMaker = maker; }

void RegisterLayersFactory() { ObjectFactory()->RegisterFactory(kLayersFactoryName, MakeCom<TLayersFactory>(), "Слои"); }

}  // namespace mv
