#pragma once
// "System.UserInterfaces" (caption "Интерфейсы"): a new declared user interface
// (uUserInterface.h) for every request of a definition name (any letter case), handed the
// request's parameters as its initialisation parameters; "Создание интерфейса <name>" is logged
// first. An unknown name answers false; an interface that does not answer the interface asked
// for is finalised and answers false. The factory keeps nothing. Its names are those of the
// registered children, then every definition's "Наименование". The root object factory routes a
// bare definition name here.
//
// RegisterUserInterfacesDef (the engine's registration "RegisterUserInterfacesDef"): the list
// class of the definitions, "System.UserInterfaces", "System.URMWorkplaces" (caption
// "РабочиеМестаУРМ") and "Платформа.Интерфейсы.ПодключитьОбработчикиКОбъектуПоОписанию", in
// that order.
//
// Threads: the GUI thread. Errors: those of building the interface pass on.

#include "ui/framework/uUserInterfaceDefs.h"

namespace mv {

class TUserInterfacesFactory : public ComImplements<TMetadataRowFactory> {
 public:
  TUserInterfacesFactory() : ComImplements(kUserInterfaceDefsLayer, "Наименование") {}
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  // A registered child, else the factory itself for a definition name.
  ComPtr<IObjectFactory> FindChild(const std::string& name) override;
};

void RegisterUserInterfacesDef();

}  // namespace mv
