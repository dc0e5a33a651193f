/*
 * Hands out layout managers by name, copying a stored prototype for each request. Registration
 * wraps a manager in a small factory of its own, and GetLayoutManager goes through the general
 * lookup to reach that factory's copy. The whole set is published in the root object factory,
 * where LayoutsFactory finds it again.
 */
#include "ui/framework/construction/uLayoutFactoryWrapper.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "ui/framework/uLayoutDefs.h"
#include "ui/framework/uNamedLayoutFactory.h"

namespace mv {

ComPtr<IUnknown> TLayoutManagerPrototype::CreateObject(const std::string& name) {
  throw ECreateObjectNotSupported(name);
}

// The name is ignored because one prototype serves one registered name. A missing copy or an
// interface it does not answer gives false and an empty object, not an exception.
bool TLayoutManagerPrototype::CreateObjectGetItf(const std::string&, const GUID& iid, ComPtr<IUnknown>& object,
                                                 IParamValues*) {
  object = {};
  ComPtr<ILayoutManager> copy = manager_->CreateCopy();
  if (!copy || !Supports(copy.Get(), iid)) return false;
  object = copy;
  return true;
}

TLayoutFactoryWrapper::TLayoutFactoryWrapper() : ComImplements(kLayoutManagerDefsLayer, "Имя") {}

void TLayoutFactoryWrapper::RegisterLayout(const std::string& name, ComPtr<ILayoutManager> manager) {
  RegisterClass(name, MakeCom<TLayoutManagerPrototype>(std::move(manager)));
}

ComPtr<ILayoutManager> TLayoutFactoryWrapper::GetLayoutManager(const std::string& name) {
  ComPtr<IUnknown> manager;
  if (!CreateObjectGetItf(name, ILayoutManager::IID, manager))
    throw EBaseException(ClassName(), "Раскладчик не зарегистрирован: " + name, "GetLayoutManager");
  return manager.As<ILayoutManager>();
}

void RegisterLayoutsFactory() {
  auto factory = MakeCom<TLayoutFactoryWrapper>();
  // The managers are added before the factory is published under its name.
  for (auto& [name, manager] : StandardLayoutManagers()) factory->RegisterLayout(name, manager);
  ObjectFactory()->RegisterFactory(kLayoutsFactoryName, factory, "Раскладки");
}

ComPtr<ILayoutFactory> LayoutsFactory() {
  auto factory = ObjectFactory()->GetFactory(kLayoutsFactoryName).As<ILayoutFactory>();
  if (!factory) throw EClassNotSupported(kLayoutsFactoryName);
  return factory;
}

}  // namespace mv
