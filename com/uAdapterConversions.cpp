/*
 * Translates between the objects scripts pass and the engine's own layers and collections.
 * EngineLayerOf does the unwrapping that the required-layer check, the layer map and the cache
 * view all build on, while CacheView also goes the other way and wraps each layer in a new
 * adapter.
 */
#include "com/uAdapterConversions.h"

#include <algorithm>

#include "com/uAutomationAdapters.h"
#include "engine/layer/uLayerImplementatorItf.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {
constexpr const char* kSender = "TLayersAdapter";
constexpr const char* kNoData = "Нет данных";
}  // namespace

ComPtr<ILayer> EngineLayerOf(IUnknown* object) {
  if (!object) return {};
  // The implementator is asked first and its answer is final: one whose native layer is no object
  // gives null, without trying the object itself as a layer.
  if (auto implementator = QueryAs<ILayerImplementator>(object)) {
    const Variant native = implementator->GetNativeLayer();
    return native.IsUnknown() ? native.AsInterface<ILayer>() : ComPtr<ILayer>();
  }
  return QueryAs<ILayer>(object);
}

ComPtr<ILayer> RequireEngineLayer(const Variant& value, const std::string& message) {
  ComPtr<ILayer> layer = EngineLayerOf(value.IfUnknown());
  if (!layer) throw EBaseException(kSender, message);
  return layer;
}

ComPtr<IInterfaceMap> EngineLayerMap(IVariables* variables) {
  auto map = MakeCom<TInterfaceMap>();
  // A missing collection gives an empty map rather than null, so callers need no check.
  if (!variables) return map;
  for (int32_t i = 0; i < variables->Count(); ++i)
    if (ComPtr<ILayer> layer = EngineLayerOf(variables->ValueAt(i).IfUnknown())) map->Put(variables->NameAt(i), layer);
  return map;
}

int32_t ObjectHandleOf(IUnknown* object) {
  // A null object and one that is no HandleOwner both end as 0, since dynamic_cast gives null for
  // either.
  const auto* owner = dynamic_cast<const HandleOwner*>(object);
  return owner ? owner->ObjectHandle() : 0;
}

ComPtr<IVariables> CacheView(IAdapterOwner* owner, IVariables* cache) {
  if (!cache) return {};
  ComPtr<IVariables> view = CoVariables::Create();
  for (int32_t i = 0; i < cache->Count(); ++i) {
    std::string name = cache->NameAt(i);
    // Every dot is replaced, not just the first: "A.B.C" is shown as "A,B,C".
    std::replace(name.begin(), name.end(), '.', ',');
    Variant value(kNoData);
    if (ComPtr<ILayer> layer = EngineLayerOf(cache->ValueAt(i).IfUnknown())) value = Variant(MakeLayerAdapter(owner, layer));
    view->Set(name, value);
  }
  return view;
}

ComPtr<IVariables> OptionalVariables(const Variant& value) {
  IUnknown* object = value.IfUnknown();
  if (!object) return {};
  auto variables = QueryAs<IVariables>(object);
  if (!variables) throw EBaseException(kSender, "Переданный объект не является коллекцией переменных");
  return variables;
}

}  // namespace mv
