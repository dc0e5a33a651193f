#pragma once
// "System.Layouts" (caption "Раскладки"): layout managers by metadata name. Each registered name
// holds a prototype manager; every lookup answers a new, empty copy of it (CreateCopy), only as
// an interface: a plain object raises ECreateObjectNotSupported. The supported names are the
// registered ones followed by the "Имя" of every row of "Платформа.Представления.Раскладки.
// ОписаниеРаскладчиков" (a row whose manager is not registered is listed but makes nothing).
//
// Errors: GetLayoutManager of a name not registered raises EBaseException "Раскладчик не
// зарегистрирован: <name>". Threads: the GUI thread.

#include "engine/components/uMetadataRowFactory.h"
#include "platform/orvanta/uLayoutItf.h"

namespace mv {

inline constexpr const char* kLayoutsFactoryName = "System.Layouts";

class TLayoutManagerPrototype : public ComImplements<TBaseObject, IObjectFactory> {
 public:
  explicit TLayoutManagerPrototype(ComPtr<ILayoutManager> manager) : manager_(std::move(manager)) {}
  ComPtr<IUnknown> CreateObject(const std::string& name) override;
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  bool SupportsClass(const std::string&) override { return true; }

 private:
  ComPtr<ILayoutManager> manager_;
};

class TLayoutFactoryWrapper : public ComImplements<TMetadataRowFactory, ILayoutFactory> {
 public:
  TLayoutFactoryWrapper();
  void RegisterLayout(const std::string& name, ComPtr<ILayoutManager> manager);
  ComPtr<ILayoutManager> GetLayoutManager(const std::string& name) override;
};

// Registers a factory of the four standard managers (MakeStandardLayoutFactory's) as
// "System.Layouts".
void RegisterLayoutsFactory();
// The registered "System.Layouts"; raises EClassNotSupported without one.
ComPtr<ILayoutFactory> LayoutsFactory();

}  // namespace mv
