/*
 * Gives the rows of six metadata layers typed interfaces for binds, their kinds, child binds and
 * aspect connections, and builds live binds from them. Each layer has a list class that fixes its
 * columns and, for two of them, the order, and a row class whose getters read columns, follow an
 * id to another definition or collect the rows that point back by id. FindBindDef leads from a
 * name to a definition, and TObjectBindsFactory makes a bind of it. RegisterObjectsBindDef ties
 * the layers to their list classes and has to run before the rest can be reached by name.
 */
#include "engine/components/uObjectsBindDef.h"

#include "engine/components/uAspectControllers.h"
#include "engine/components/uControllersDef.h"
#include "engine/components/uCoreEntitiesDef.h"
#include "engine/components/uDefinitionList.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {
struct TObjectsBindTypeDefList : ComImplements<TDefinitionList<TObjectsBindTypeDef>> {
  explicit TObjectsBindTypeDefList(ILayer& layer) : ComImplements(layer, {"Имя"}) {}
};
struct TObjectsBindDefList : ComImplements<TDefinitionList<TObjectsBindDef>> {
  explicit TObjectsBindDefList(ILayer& layer) : ComImplements(layer, {"Имя", "ИДВидаСвязи"}) {}
};
struct TBindTypesObjectNameDefList : ComImplements<TDefinitionList<TBindTypesObjectNameDef>> {
  explicit TBindTypesObjectNameDefList(ILayer& layer) : ComImplements(layer, {"Имя", "ИДВидаСвязи"}) {}
};
struct TChildObjectPathDefList : ComImplements<TDefinitionList<TChildObjectPathDef>> {
  explicit TChildObjectPathDefList(ILayer& layer) : ComImplements(layer, {"ИмяОбъекта", "ПутьКОбъекту", "ИДЗаголовка"}) {}
};
struct TChildObjectsBindDefList : ComImplements<TDefinitionList<TChildObjectsBindDef>> {
  // The last argument is the sort order, where the minus puts high values first: for the main bind
  // 7, rows with priorities 1 and 5 come out as 5, then 1.
  explicit TChildObjectsBindDefList(ILayer& layer)
      : ComImplements(layer, {"ИДПодчиненнойСвязи", "Приоритет", "ИДГлавнойСвязи"}, "ИДГлавнойСвязи;-Приоритет") {}
};
struct TAspectConnectDefList : ComImplements<TDefinitionList<TAspectConnectDef>> {
  // Sorted by header and then by descending connection priority, so the connections of one header
  // stand together with the strongest first.
  explicit TAspectConnectDefList(ILayer& layer)
      : ComImplements(layer, {"ИДЗаголовка", "ИДАспекта", "Отключено", "ПриоритетПодключения", "Контекст"},
                      "ИДЗаголовка;-ПриоритетПодключения") {}
};

std::string Text(TRecordAdapter& row, const char* column) { return row.Get_AttributeValue(column).AsString(); }
// Falls back to 0, so a row without a priority counts as priority 0 and one without "Отключено" as
// enabled.
int32_t Integer(TRecordAdapter& row, const char* column) { return row.Get_AttributeValue(column).AsInt32Or(0); }

// The class name comes from the row and the method from the caller, so one helper can name the
// exact setter in the error.
[[noreturn]] void RefuseReferenceChange(TRecordAdapter& row, const char* method) {
  throw ENotImplemented(row.ClassName(), "Ссылка на описание не изменяется", method);
}

// Matches this row's "ИД" against "ИДЗаголовка" in the given layer: a row with "ИД" 12 gets the
// rows whose "ИДЗаголовка" is 12. The result is not kept in a field, so a caller that needs a
// stable list should hold on to the one it got.
ComPtr<IList> RowsOf(TRecordAdapter& row, const char* layer) {
  return row.GetChildEntities(layer, "ИДЗаголовка", Text(row, "ИД"));
}
}  // namespace

std::string TObjectsBindTypeDef::Get_Name() { return Text(*this, "Имя"); }
void TObjectsBindTypeDef::Set_Name(const std::string& name) { Set_AttributeValue("Имя", name); }
// The field is passed along with the layer and the column that points back to this row, unlike in
// RowsOf, which has no field to fill.
ComPtr<IList> TObjectsBindTypeDef::Get_ObjectNames() {
  return ChildCollection(objectNames_, kBindObjectNameDefsLayer, "ИДВидаСвязи");
}

std::string TObjectsBindDef::Get_Name() { return Text(*this, "Имя"); }
void TObjectsBindDef::Set_Name(const std::string& name) { Set_AttributeValue("Имя", name); }
// The reference field is a plain IUnknown, so the result is converted to the typed interface on
// each call. The method name is passed for the error raised when the reference cannot be resolved.
ComPtr<IObjectsBindTypeDef> TObjectsBindDef::Get_BindType() {
  return ResolveReference(bindType_, "ИДВидаСвязи", kBindTypeDefsLayer, IObjectsBindTypeDef::IID, "Get_BindType")
      .As<IObjectsBindTypeDef>();
}
void TObjectsBindDef::Set_BindType(ComPtr<IObjectsBindTypeDef>) { RefuseReferenceChange(*this, "Set_BindType"); }
ComPtr<IList> TObjectsBindDef::Get_HandlerConnections() {
  return ChildCollection(handlerConnections_, kControllerConnectionDefsLayer, "ИДЗаголовка");
}
ComPtr<IList> TObjectsBindDef::Get_ChildBinds() {
  return ChildCollection(childBinds_, kChildBindDefsLayer, "ИДГлавнойСвязи");
}

std::string TBindTypesObjectNameDef::Get_Name() { return Text(*this, "Имя"); }
void TBindTypesObjectNameDef::Set_Name(const std::string& name) { Set_AttributeValue("Имя", name); }

std::string TChildObjectPathDef::Get_ObjectName() { return Text(*this, "ИмяОбъекта"); }
void TChildObjectPathDef::Set_ObjectName(const std::string& name) { Set_AttributeValue("ИмяОбъекта", name); }
std::string TChildObjectPathDef::Get_ObjectPath() { return Text(*this, "ПутьКОбъекту"); }
void TChildObjectPathDef::Set_ObjectPath(const std::string& path) { Set_AttributeValue("ПутьКОбъекту", path); }

// Leads from the link row to the child's own definition in the bind layer, the same layer that
// FindBindDef searches by name.
ComPtr<IObjectsBindDef> TChildObjectsBindDef::Get_ChildBind() {
  return ResolveReference(childBind_, "ИДПодчиненнойСвязи", kBindDefsLayer, IObjectsBindDef::IID, "Get_ChildBind")
      .As<IObjectsBindDef>();
}
void TChildObjectsBindDef::Set_ChildBind(ComPtr<IObjectsBindDef>) { RefuseReferenceChange(*this, "Set_ChildBind"); }
ComPtr<IList> TChildObjectsBindDef::Get_PathSettings() {
  return ChildCollection(pathSettings_, kChildObjectPathDefsLayer, "ИДЗаголовка");
}
int32_t TChildObjectsBindDef::Get_Priority() { return Integer(*this, "Приоритет"); }

int32_t TAspectConnectDef::Get_HeaderID() { return Integer(*this, "ИДЗаголовка"); }
void TAspectConnectDef::Set_HeaderID(int32_t id) { Set_AttributeValue("ИДЗаголовка", id); }
// Searches the bind definitions directly instead of using ResolveReference, and keeps nothing in
// the row, so a changed "ИДАспекта" takes effect on the next call.
ComPtr<IObjectsBindDef> TAspectConnectDef::Get_Aspect() {
  const Variant id = Get_AttributeValue("ИДАспекта");
  ComPtr<IUnknown> found;
  auto binds = SystemDefinitionList(kBindDefsLayer);
  // An empty id, an absent definition list and an id without a row all end in the same exception;
  // an id of 12 that is not found is reported as "Не удалось найти аспект 12".
  if (!id.IsNullOrEmpty() && binds && binds->FindByKey({Variant(id.AsInt32())}, IObjectsBindDef::IID, found))
    return found.As<IObjectsBindDef>();
  throw EBaseException(ClassName(), "Не удалось найти аспект " + id.AsString(), "Get_Aspect");
}
void TAspectConnectDef::Set_Aspect(ComPtr<IObjectsBindDef>) { RefuseReferenceChange(*this, "Set_Aspect"); }
// Any non-zero value means disabled, so a stored 1 reads the same as the -1 that Set_Disabled
// writes.
bool TAspectConnectDef::Get_Disabled() { return Integer(*this, "Отключено") != 0; }
void TAspectConnectDef::Set_Disabled(bool disabled) { Set_AttributeValue("Отключено", disabled ? -1 : 0); }
int32_t TAspectConnectDef::Get_Priority() { return Integer(*this, "ПриоритетПодключения"); }
void TAspectConnectDef::Set_Priority(int32_t priority) { Set_AttributeValue("ПриоритетПодключения", priority); }
ComPtr<IList> TAspectConnectDef::Get_PropertyValues() { return RowsOf(*this, kPropertyValueDefsLayer); }
std::string TAspectConnectDef::Get_Context() { return Text(*this, "Контекст"); }
ComPtr<IList> TAspectConnectDef::Get_HandlerConnections() { return RowsOf(*this, kControllerConnectionDefsLayer); }

ComPtr<IObjectsBindDef> FindBindDef(const std::string& name) {
  auto binds = SystemDefinitionList(kBindDefsLayer);
  ComPtr<IUnknown> found;
  // A missing definition list and an unknown name both answer empty, so callers cannot tell the
  // two apart.
  if (!binds || !binds->FindByKeyFields("Имя", Variant(name), IObjectsBindDef::IID, found)) return {};
  return found.As<IObjectsBindDef>();
}

std::vector<std::string> TObjectBindsFactory::GetSupportedClassNames() {
  // Uses the same layer and column as FindBindDef, so the declared names listed here are the ones
  // Build can look up.
  return RegisteredAndDeclaredNames(kBindDefsLayer, "Имя");
}

// An unknown name answers empty instead of raising. Otherwise the new bind is wrapped in a factory
// that holds this one instance, so requests to that factory share the bind, while another Build of
// the same name makes a separate one.
ComPtr<IObjectFactory> TObjectBindsFactory::Build(const std::string& name) {
  auto definition = FindBindDef(name);
  if (!definition) return {};
  return MakeCom<TSingletoneBasedFactory>(ComPtr<IObjectsBind>(TStdObjectsBind::Create(definition.Get())));
}

// Each layer must be paired with the list whose rows offer the interface its readers ask for:
// Get_ChildBind, Get_Aspect and FindBindDef request IObjectsBindDef from kBindDefsLayer. The
// layers of property values and handler connections are read by the rows above but are not mapped
// here.
void RegisterObjectsBindDef() {
  RegisterEntityListClass<TObjectsBindTypeDefList>(kBindTypeDefsLayer);
  RegisterEntityListClass<TObjectsBindDefList>(kBindDefsLayer);
  RegisterEntityListClass<TBindTypesObjectNameDefList>(kBindObjectNameDefsLayer);
  RegisterEntityListClass<TChildObjectPathDefList>(kChildObjectPathDefsLayer);
  RegisterEntityListClass<TChildObjectsBindDefList>(kChildBindDefsLayer);
  RegisterEntityListClass<TAspectConnectDefList>(kAspectConnectionDefsLayer);
  ObjectFactory()->RegisterFactory(kObjectBindsFactoryName, MakeCom<TObjectBindsFactory>(), "СоединенияОбъектов");
  ControllersFactory()->Registrator()->RegisterInstance(kConnectAspectControllerName, MakeConnectAspectController());
}

}  // namespace mv
