/*
 * Chooses the list class that wraps an open layer, using a child factory keyed by layer name.
 * Classes are registered under the bare name but asked for with a suffix, which FindChild strips
 * and GetSupportedClassNames adds. CreateEntityListFor builds the suffixed name and passes the
 * layer as a parameter, which LayerOfParams unpacks on the other side.
 */
#include "engine/manager/uEntityListFactory.h"

#include <string_view>

#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"

namespace mv {

namespace {
constexpr const char* kLayerParam = "Слой";
constexpr std::string_view kSuffix = kEntityListSuffix;
}  // namespace

ComPtr<IObjectFactory> TEntityListFactory::FindChild(const std::string& name) {
  const size_t at = name.find(kSuffix);
  // The first suffix found must also end the name, so a doubled suffix is refused.
  if (at == std::string::npos || at + kSuffix.size() != name.size()) return {};
  return TDynamicObjectFactory::FindChild(name.substr(0, at));
}

std::vector<std::string> TEntityListFactory::GetSupportedClassNames() {
  std::vector<std::string> names = TDynamicObjectFactory::GetSupportedClassNames();
  for (std::string& name : names) name += kSuffix;
  return names;
}

void RegisterEntityListFactory() {
  ObjectFactory()->RegisterFactory(kEntityListFactoryName, MakeCom<TEntityListFactory>(), "Списки сущностей слоев");
}

ComPtr<IDynamicObjectFactory> EntityListFactory() {
  if (auto factory = ObjectFactory()->GetFactory(kEntityListFactoryName)) return factory;
  throw EClassNotSupported(kEntityListFactoryName);
}

ComPtr<ILayer> LayerOfParams(IParamValues* params) {
  // Null parameters and a value that is no layer end in the same error.
  ComPtr<ILayer> layer = params ? params->Get_Value(kLayerParam).AsInterface<ILayer>() : nullptr;
  if (!layer)
    throw EBaseException("TEntityListClassFactory", "В параметре \"Слой\" не передан слой", "CreateObject");
  return layer;
}

ComPtr<ILayerEntityListEx> CreateEntityListFor(ILayer& layer) {
  const std::string name = layer.GetDescription()->Get_Alias() + std::string(kSuffix);
  ComPtr<IDynamicObjectFactory> factory = ObjectFactory()->GetFactory(kEntityListFactoryName);
  if (factory && factory->SupportsClass(name)) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value(kLayerParam, Variant(ComPtr<ILayer>(&layer)));
    ComPtr<IUnknown> list;
    // A creation that reports failure falls through to the plain list, as does a missing factory
    // or an unregistered name.
    if (factory->CreateObjectGetItf(name, ILayerEntityListEx::IID, list, params.Get()))
      return list.As<ILayerEntityListEx>();
  }
  return TLayerEntityList::Make<TLayerEntityList>(layer);
}

}  // namespace mv
