#pragma once
// "System.WorkplaceDefs" (caption "Описания.РабочиеМеста"): the description of a workplace by its
// name, as a new layer of "Платформа.Интерфейсы.РабочиеМеста.ОписаниеРабочихМест" opened (with
// calculation) on the rows whose "Имя" is the name: the name goes to the layer's context as
// "$Layer.Имя", so the layer's field condition binds it as a parameter. A name without a row
// gives an open, empty layer. Each request makes a new layer.
//
// The factory is reached by its own name (ObjectFactory()->GetFactory): it serves every name, so
// it is no route for names asked at the root. SupportsClass answers whether the metadata layer
// exists, whatever the name; the supported names are the "Имя" of every row.
//
// Errors: CreateObject raises ECreateObjectNotSupported; RegisterClass, UnregisterClass and
// Registrator raise ENotImplemented with their names; a missing metadata layer fails as the
// layers manager's CreateLayer fails. Threads: the host thread.

#include "engine/components/uFactoryMetadataSourceItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

inline constexpr const char* kWorkplaceDefsFactoryName = "System.WorkplaceDefs";
inline constexpr const char* kWorkplaceDefsLayer = "Платформа.Интерфейсы.РабочиеМеста.ОписаниеРабочихМест";

class TWorkplaceDefFactory : public ComImplements<TBaseObject, IDynamicObjectFactory, IFactoryMetadataSource> {
 public:
  ComPtr<IUnknown> CreateObject(const std::string& name) override;
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  bool SupportsClass(const std::string& name) override;
  ComPtr<IObjectFactory> FindChild(const std::string&) override { return {}; }
  ComPtr<IObjectFactory> GetChild(const std::string&) override { return {}; }
  std::vector<std::string> GetSupportedClassNames() override;
  void RegisterClass(const std::string& name, ComPtr<IObjectFactory> child) override;
  void UnregisterClass(const std::string& name) override;
  ComPtr<IClassRegistrator> Registrator() override;

  std::string MetadataLayerName() override { return kWorkplaceDefsLayer; }
  std::string NameFieldName() override { return "Имя"; }
};

}  // namespace mv
