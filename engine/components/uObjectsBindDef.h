#pragma once
// Object binds and aspects as metadata declares them, and the factory "System.ObjectBinds".
//
//   "Платформа.Компоненты.Соединения.ОписаниеВидовСоединений"        IObjectsBindTypeDef: "Имя";
//       its object slot names are the rows of ОписаниеИменОбъектов with its "ИД" in "ИДВидаСвязи"
//   "Платформа.Компоненты.Соединения.ОписаниеСоединений"             IObjectsBindDef: "Имя",
//       "ИДВидаСвязи" (the kind); handler connections by "ИДЗаголовка", child binds by "ИДГлавнойСвязи"
//   "Платформа.Компоненты.Соединения.ОписаниеИменОбъектов"           IBindTypeObjectNameDef: "Имя"
//   "Платформа.Компоненты.Соединения.ОписаниеНастроекПодчиненныхСоединений"
//                                                                     IChildObjectPathDef: "ИмяОбъекта",
//       "ПутьКОбъекту"; rows of a child bind by "ИДЗаголовка"
//   "Платформа.Компоненты.Соединения.ОписаниеПодчиненныхСоединений"  IChildObjectsBindDef:
//       "ИДПодчиненнойСвязи" (the child's bind definition), "Приоритет" (highest first)
//   "Платформа.Компоненты.ОписаниеПодключенийАспектов"               IAspectConnectDef: "ИДЗаголовка",
//       "ИДАспекта" (a bind definition), "Отключено", "ПриоритетПодключения" (highest first),
//       "Контекст"; property settings and handler connections by "ИДЗаголовка", read anew on every call
//
// A reference that leads nowhere raises EUnresolvRef ("Get_BindType", "Get_ChildBind") when its
// column is required and answers empty otherwise; an aspect row whose "ИДАспекта" is not found
// raises "Не удалось найти аспект <ИД>". References cannot be written (ENotImplemented).
// Threads: the thread of the system entity manager.

#include <string>
#include <vector>

#include "engine/components/uControllerFactory.h"
#include "engine/manager/uRecordAdapter.h"
#include "platform/orvanta/uObjectsBindDefItf.h"

namespace mv {

inline constexpr const char* kBindTypeDefsLayer = "Платформа.Компоненты.Соединения.ОписаниеВидовСоединений";
inline constexpr const char* kBindDefsLayer = "Платформа.Компоненты.Соединения.ОписаниеСоединений";
inline constexpr const char* kBindObjectNameDefsLayer = "Платформа.Компоненты.Соединения.ОписаниеИменОбъектов";
inline constexpr const char* kChildObjectPathDefsLayer =
    "Платформа.Компоненты.Соединения.ОписаниеНастроекПодчиненныхСоединений";
inline constexpr const char* kChildBindDefsLayer = "Платформа.Компоненты.Соединения.ОписаниеПодчиненныхСоединений";
inline constexpr const char* kObjectBindsFactoryName = "System.ObjectBinds";

class TObjectsBindTypeDef : public ComImplements<TRecordAdapter, IObjectsBindTypeDef> {
 public:
  TObjectsBindTypeDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  std::string Get_Name() override;
  void Set_Name(const std::string& name) override;
  ComPtr<IList> Get_ObjectNames() override;

 private:
  ComPtr<IList> objectNames_;
};

class TObjectsBindDef : public ComImplements<TRecordAdapter, IObjectsBindDef> {
 public:
  TObjectsBindDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  std::string Get_Name() override;
  void Set_Name(const std::string& name) override;
  ComPtr<IObjectsBindTypeDef> Get_BindType() override;
  void Set_BindType(ComPtr<IObjectsBindTypeDef>) override;
  ComPtr<IList> Get_HandlerConnections() override;
  ComPtr<IList> Get_ChildBinds() override;

 private:
  ComPtr<IUnknown> bindType_;
  ComPtr<IList> handlerConnections_;
  ComPtr<IList> childBinds_;
};

class TBindTypesObjectNameDef : public ComImplements<TRecordAdapter, IBindTypeObjectNameDef> {
 public:
  TBindTypesObjectNameDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  std::string Get_Name() override;
  void Set_Name(const std::string& name) override;
};

class TChildObjectPathDef : public ComImplements<TRecordAdapter, IChildObjectPathDef> {
 public:
  TChildObjectPathDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  std::string Get_ObjectName() override;
  void Set_ObjectName(const std::string& name) override;
  std::string Get_ObjectPath() override;
  void Set_ObjectPath(const std::string& path) override;
};

class TChildObjectsBindDef : public ComImplements<TRecordAdapter, IChildObjectsBindDef> {
 public:
  TChildObjectsBindDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  ComPtr<IObjectsBindDef> Get_ChildBind() override;
  void Set_ChildBind(ComPtr<IObjectsBindDef>) override;
  ComPtr<IList> Get_PathSettings() override;
  int32_t Get_Priority() override;

 private:
  ComPtr<IUnknown> childBind_;
  ComPtr<IList> pathSettings_;
};

class TAspectConnectDef : public ComImplements<TRecordAdapter, IAspectConnectDef> {
 public:
  TAspectConnectDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  int32_t Get_HeaderID() override;
  void Set_HeaderID(int32_t id) override;
  ComPtr<IObjectsBindDef> Get_Aspect() override;
  void Set_Aspect(ComPtr<IObjectsBindDef>) override;
  bool Get_Disabled() override;
  // Stores true as -1 and false as 0.
  void Set_Disabled(bool disabled) override;
  int32_t Get_Priority() override;
  void Set_Priority(int32_t priority) override;
  ComPtr<IList> Get_PropertyValues() override;
  std::string Get_Context() override;
  ComPtr<IList> Get_HandlerConnections() override;
};

// The bind definition whose "Имя" equals the name without regard to case, or empty.
ComPtr<IObjectsBindDef> FindBindDef(const std::string& name);

// "System.ObjectBinds": a name registered in it, else a new bind (IObjectsBind) built from the
// bind definition of that name on every lookup; EClassNotSupported when neither exists.
class TObjectBindsFactory : public ComImplements<TMetadataBackedFactory, IFactoryMetadataSource> {
 public:
  // The registered names, then every "Имя" of the bind definitions, each once.
  std::vector<std::string> GetSupportedClassNames() override;
  std::string MetadataLayerName() override { return kBindDefsLayer; }
  std::string NameFieldName() override { return "Имя"; }

 protected:
  ComPtr<IObjectFactory> Build(const std::string& name) override;
};

// Maps the six definition layers to their list classes in "Layers.EntityListFactory", registers
// "System.ObjectBinds" (captioned "СоединенияОбъектов") and the controller "Платформа.ПодключитьАспект".
void RegisterObjectsBindDef();

}  // namespace mv
