#pragma once
// The entity-list factory "Layers.EntityListFactory": which list class wraps a metadata layer.
// A definition unit registers its list class under the exact dotted name of its metadata layer
// (RegisterEntityListClass); the factory then makes that class for the name followed by
// "$Список", given the open layer in the parameter "Слой". A layer asks for its list through
// CreateEntityListFor, which falls back to a plain TLayerEntityList for a name nobody registered.
//
// Threads: host thread. Errors: EClassNotSupported for a name that is not a registered layer name
// followed once by "$Список"; EBaseException when "Слой" holds no layer.

#include <string>

#include "engine/manager/uLayerEntityList.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv {

inline constexpr const char* kEntityListFactoryName = "Layers.EntityListFactory";
inline constexpr const char* kEntityListSuffix = "$Список";

class TEntityListFactory : public ComImplements<TDynamicObjectFactory> {
 public:
  // The registered layer name before a single trailing "$Список"; nothing for any other name.
  ComPtr<IObjectFactory> FindChild(const std::string& name) override;
  // Each registered layer name followed by "$Список".
  std::vector<std::string> GetSupportedClassNames() override;
};

// Registers a new TEntityListFactory as the child factory "Layers.EntityListFactory".
void RegisterEntityListFactory();

// The registered "Layers.EntityListFactory"; raises EClassNotSupported before it is registered.
ComPtr<IDynamicObjectFactory> EntityListFactory();

// The open layer handed to list classes in the parameter "Слой".
ComPtr<ILayer> LayerOfParams(IParamValues* params);

// Maps the metadata layer `layerName` to the list class L in "Layers.EntityListFactory".
template <class L>
void RegisterEntityListClass(const std::string& layerName) {
  EntityListFactory()->Registrator()->RegisterClass(layerName, [](IParamValues* params) {
    ComPtr<ILayer> layer = LayerOfParams(params);
    return ComPtr<IUnknown>(TLayerEntityList::Make<L>(*layer));
  });
}

// The entity list of an open layer: the registered class of its alias, else a TLayerEntityList.
ComPtr<ILayerEntityListEx> CreateEntityListFor(ILayer& layer);

}  // namespace mv
