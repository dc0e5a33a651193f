/*
 * Builds declared user interfaces from their definitions and registers the factories that offer
 * them. FindChild answers the factory itself for a definition name, and CreateObjectGetItf then
 * finds the definition again and builds a new interface from it.
 */
#include "ui/framework/uUserInterfacesFactory.h"

#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "ui/framework/uUserInterface.h"

namespace mv {

bool TUserInterfacesFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                                IParamValues* params) {
  // Cleared first, so both false returns leave the caller with an empty pointer.
  object.Reset();
  Log::Format(LogLevel::Info, ClassName(), "Создание интерфейса {}", name);
  ComPtr<IUserInterfaceDef> definition = FindUserInterfaceDef(name);
  if (!definition) return false;
  ComPtr<TDeclaredUserInterface> ui = TDeclaredUserInterface::Create(definition.Get(), params);
  ComPtr<IUnknown> made(static_cast<IUserInterface*>(ui.Get()));
  if (!Supports(made.Get(), iid)) {
    // Nobody holds it: let it go now, since its cache holds the interface itself.
    ui->Finalize();
    return false;
  }
  // Handed over only after the interface check has passed.
  object = made;
  return true;
}

ComPtr<IObjectFactory> TUserInterfacesFactory::FindChild(const std::string& name) {
  // Registered children come first and hide a definition of the same name.
  if (auto child = TDynamicObjectFactory::FindChild(name)) return child;
  // Only a yes or no leaves the lookup; the definition row is not kept.
  const bool found = GuardedRowLookup([&] { return static_cast<bool>(FindUserInterfaceDef(name)); });
  return found ? ComPtr<IObjectFactory>(this) : nullptr;
}

void RegisterUserInterfacesDef() {
  RegisterUserInterfaceDefList();
  ObjectFactory()->RegisterFactory(kUserInterfacesFactoryName, MakeCom<TUserInterfacesFactory>(), "Интерфейсы");
  ObjectFactory()->RegisterFactory(kURMWorkplacesFactoryName, MakeCom<TURMWorkplacesFactory>(), "РабочиеМестаУРМ");
  ControllersFactory()->Registrator()->RegisterInstance(kConnectControllersByItfDefName,
                                                        MakeCom<TConnectControllersToObjFromItfDef>());
}

}  // namespace mv
