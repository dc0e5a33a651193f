#pragma once
// Definitions of declared user interfaces, read from "Платформа.Интерфейсы.ОписаниеИнтерфейсов":
// one row per interface ("ИД", "Наименование", "ИДПредставления"), with child rows keyed by
// "ИДЗаголовка" in the component layers: its inner objects ("...ОписаниеСтруктурыКомпонента"),
// the steps of its initialisation pipeline ("Платформа.Контроллеры.Конвейеры.
// ОписаниеСтруктурыКонвейера"), its handler connections, property settings and aspect
// connections. Child lists and the view are kept by the row and read again as uDefinitionRow.h
// says.
//
// Also here, without a screen:
//   "System.URMWorkplaces" (caption "РабочиеМестаУРМ"): the row of "Платформа.Интерфейсы.
//     РабочиеМеста.ОписаниеРабочихМестУРМ" whose "ИмяРабочегоМестаУРМ" is the name (any letter
//     case), handed out itself whatever interface is asked; false for an unknown name.
//   "Платформа.Интерфейсы.ПодключитьОбработчикиКОбъектуПоОписанию" (TConnectControllersToObjFromItfDef):
//     required "Объект" (an evented object), "ИмяИнтерфейса", "ИмяОбъекта"; connects the handlers
//     that the definition declares for that inner object and answers them in "Подключения"
//     (nothing is written when it declares none, or for an unknown inner object).
//
// Errors: "Описание интерфейса с именем \"<name>\" не найдено"; writing the view or asking for
// connection points raises ENotImplemented ("Set_View", "Get_ConnectionPoints"); an unresolved
// required view raises EUnresolvRef ("Get_View"). Threads: the thread of the system entity manager.

#include "engine/components/uMetadataRowFactory.h"
#include "platform/orvanta/uControllerItf.h"
#include "ui/framework/uViewDefsItf.h"

namespace mv {

inline constexpr const char* kUserInterfaceDefsLayer = "Платформа.Интерфейсы.ОписаниеИнтерфейсов";
inline constexpr const char* kURMWorkplaceDefsLayer = "Платформа.Интерфейсы.РабочиеМеста.ОписаниеРабочихМестУРМ";
inline constexpr const char* kUserInterfacesFactoryName = "System.UserInterfaces";
inline constexpr const char* kURMWorkplacesFactoryName = "System.URMWorkplaces";
inline constexpr const char* kConnectControllersByItfDefName =
    "Платформа.Интерфейсы.ПодключитьОбработчикиКОбъектуПоОписанию";

struct IUserInterfaceDef : virtual IEntity {
  MV_INTERFACE("{081E3D9C-DEB4-483C-9C9C-E16990DA142F}", IEntity);
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  virtual ComPtr<IList> Get_ConnectionPoints() = 0;
  // IObjectCompositionDef rows, kept.
  virtual ComPtr<IList> Get_ComponentStructure() = 0;
  virtual ComPtr<IEventedObjectDef> AsComponentDef() = 0;
  // Empty for a null or dangling "ИДПредставления" unless the column is required.
  virtual ComPtr<IViewDef> Get_View() = 0;
  virtual void Set_View(IViewDef* view) = 0;
  // IPipelineStepDef rows, kept.
  virtual ComPtr<IList> Get_PipelineStructure() = 0;
  // The inner objects read anew.
  virtual ComPtr<IList> Get_ComponentStructureFresh() = 0;
};

// The definition named so (any letter case) in the system entity manager's list; empty when
// there is none or the database has no definition layer.
ComPtr<IUserInterfaceDef> FindUserInterfaceDef(const std::string& name);

// The handler connections the definition `interfaceName` declares for its inner object
// `objectName` (the first of that name, any letter case, in structure order); empty when the
// object is not there. Raises "Описание интерфейса с именем ..." for an unknown interface.
ComPtr<IList> FindObjectConnectionDefs(const std::string& interfaceName, const std::string& objectName);

class TConnectControllersToObjFromItfDef : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TURMWorkplacesFactory : public ComImplements<TMetadataRowFactory> {
 public:
  TURMWorkplacesFactory() : ComImplements(kURMWorkplaceDefsLayer, "ИмяРабочегоМестаУРМ") {}
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
};

// Maps the definition layer to its list class in "Layers.EntityListFactory" (the first step of
// the screens' RegisterUserInterfacesDef, uUserInterfacesFactory.h).
void RegisterUserInterfaceDefList();

}  // namespace mv
