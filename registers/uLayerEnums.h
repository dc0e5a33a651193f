#pragma once
// The factory "System.LayerEnums" (TEnumsFactory): any caller of the object factory creates the
// value table of an enumeration by the enumeration's name, from the engine's enumeration store.
// Its supported class names are the base factory's followed by the "Имя" of every row of
// "Платформа.Слои.ОписанияПеречислений", in the metadata layer's order.
//
// Threads: the caller's. Errors: creation with an interface raises ENotImplemented; an unknown
// enumeration raises the store's error; a process without a layers manager raises.

#include "engine/components/uFactoryMetadataSourceItf.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv {

inline constexpr const char* kLayerEnumsFactoryName = "System.LayerEnums";

class TEnumsFactory : public ComImplements<TDynamicObjectFactory, IFactoryMetadataSource> {
 public:
  // A dataset adapter (IStaticSet) that owns a new table of the enumeration's values.
  ComPtr<IUnknown> CreateObject(const std::string& name) override;
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  std::vector<std::string> GetSupportedClassNames() override;

  std::string MetadataLayerName() override { return "Платформа.Слои.ОписанияПеречислений"; }
  std::string NameFieldName() override { return "Имя"; }
};

// Registers the one factory as a child of the global object factory.
void RegisterLayerEnumsFactory();

}  // namespace mv
