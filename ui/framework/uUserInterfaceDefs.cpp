/*
 * Reads declared user interfaces from their definition layer and connects the handlers declared
 * for an inner object. A definition is found by name in the system list, its inner objects come
 * from child rows, and the matching inner object supplies the connection definitions that the
 * controller applies to a live object. The list class must be registered for the layer so that its
 * rows come out as interface definitions.
 */
#include "ui/framework/uUserInterfaceDefs.h"

#include "engine/components/uControllerConnections.h"
#include "engine/components/uControllersDef.h"
#include "engine/components/uDefinitionList.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "ui/framework/uDefinitionRow.h"
#include "ui/framework/uViewDefs.h"

namespace mv {

namespace {

class TUserInterfaceDef : public ComImplements<TDefinitionRow, IUserInterfaceDef, IEventedObjectDef> {
 public:
  using ComImplements::ComImplements;

  std::string Get_Name() override { return Text("Наименование"); }
  void Set_Name(const std::string& name) override { Write("Наименование", name); }
  // No return is needed: RefuseWrite raises ENotImplemented under the given method name, although
  // this is a read.
  ComPtr<IList> Get_ConnectionPoints() override { RefuseWrite("Get_ConnectionPoints"); }
  ComPtr<IList> Get_ComponentStructure() override {
    return Children(structure_, kObjectCompositionDefsLayer, "ИДЗаголовка");
  }
  // The row is its own component definition, so the handler, property and aspect lists below
  // belong to the same "ИД" as the interface.
  ComPtr<IEventedObjectDef> AsComponentDef() override { return ComPtr<IEventedObjectDef>(this); }
  ComPtr<IViewDef> Get_View() override {
    return Reference<IViewDef>(view_, "ИДПредставления", kViewDefsLayer, "Get_View");
  }
  void Set_View(IViewDef*) override { RefuseWrite("Set_View"); }
  ComPtr<IList> Get_PipelineStructure() override { return Children(pipeline_, kPipelineStepDefsLayer, "ИДЗаголовка"); }
  // Bypasses structure_ and leaves it unchanged, so a list obtained earlier from
  // Get_ComponentStructure is not replaced by this read.
  ComPtr<IList> Get_ComponentStructureFresh() override {
    return GetChildEntities(kObjectCompositionDefsLayer, "ИДЗаголовка", Text("ИД"));
  }

  ComPtr<IList> GetHandlerConnections() override {
    return Children(handlers_, kControllerConnectionDefsLayer, "ИДЗаголовка");
  }
  ComPtr<IList> GetPropertyValues() override { return Children(settings_, kPropertyValueDefsLayer, "ИДЗаголовка"); }
  ComPtr<IList> GetAspectConnections() override {
    return Children(aspects_, kAspectConnectionDefsLayer, "ИДЗаголовка");
  }
  // A user interface declares no delegates.
  ComPtr<IList> GetChildDefinitions() override { return MakeCom<TArrayList>(); }

 private:
  ComPtr<IUnknown> view_;
  // One slot per child list; a new list needs a slot of its own, since Children is handed the slot
  // together with the layer and key column.
  ComPtr<IList> structure_, pipeline_, handlers_, settings_, aspects_;
};

class TUserInterfacesDefList : public ComImplements<TDefinitionList<TUserInterfaceDef>> {
 public:
  explicit TUserInterfacesDefList(ILayer& layer) : ComImplements(layer, {"Наименование", "ИДПредставления"}) {}
};

// Also names the source of errors raised by FindObjectConnectionDefs, even when that function is
// called without the controller.
constexpr const char* kConnectClassName = "TConnectControllersToObjFromItfDef";

}  // namespace

ComPtr<IUserInterfaceDef> FindUserInterfaceDef(const std::string& name) {
  ComPtr<ILayerEntityList> definitions = SystemDefinitionList(kUserInterfaceDefsLayer);
  ComPtr<IUnknown> row;
  // The null test must come first: a database without the layer then gives the same empty result
  // as an unknown name.
  if (!definitions || !definitions->FindByKeyFields("Наименование", Variant(name), IUserInterfaceDef::IID, row))
    return {};
  return QueryAs<IUserInterfaceDef>(row);
}

ComPtr<IList> FindObjectConnectionDefs(const std::string& interfaceName, const std::string& objectName) {
  ComPtr<IUserInterfaceDef> def = FindUserInterfaceDef(interfaceName);
  if (!def)
    throw EBaseException(kConnectClassName, "Описание интерфейса с именем \"" + interfaceName + "\" не найдено",
                         "FindObjectConnectionDefs");
  ComPtr<IList> structure = def->Get_ComponentStructure();
  for (int32_t i = 0; structure && i < structure->Size(); ++i) {
    auto inner = QueryAs<IObjectCompositionDef>(structure->Get(i));
    if (!inner || !SameText(inner->Get_ObjectName(), objectName)) continue;
    // A name match ends the search only if it yields a list. With two rows named "Сетка", a null
    // list from the first lets the second answer, while an empty list from the first is returned
    // at once.
    if (auto component = QueryAs<IEventedObjectDef>(inner))
      if (ComPtr<IList> connections = component->GetHandlerConnections()) return connections;
  }
  return {};
}

void TConnectControllersToObjFromItfDef::Execute(IParamValues* params) {
  CheckRequiredParams(kConnectClassName, params, {"Объект", "ИмяИнтерфейса", "ИмяОбъекта"});
  // Cast before the lookup, so an object without events raises before the definition is searched
  // for.
  auto object = SupportsOrRaise<IEventedObject>(params->Get_Value("Объект").AsUnknown().Get(), "IEventedObject");
  ComPtr<IList> definitions =
      FindObjectConnectionDefs(params->Get_AsString("ИмяИнтерфейса"), params->Get_AsString("ИмяОбъекта"));
  // Leaves "Подключения" untouched, so a caller that reuses the parameters may still see the value
  // of an earlier run there.
  if (!definitions || definitions->IsEmpty()) return;
  ComPtr<IList> connections = ConnectControllers(QueryAs<IObject>(object).Get(), nullptr, definitions.Get(), false);
  // The parameter is the only place this method leaves the connections; a caller that wants to
  // undo them later must take the list from here.
  params->Set_AsItf("Подключения", connections);
}

// The requested IID is ignored, so a true result does not show that the object supports it; the
// caller has to query for the interface it needs.
bool TURMWorkplacesFactory::CreateObjectGetItf(const std::string& name, const GUID&, ComPtr<IUnknown>& object,
                                               IParamValues*) {
  // The description row itself is the object, whatever was asked for.
  return FindRow(name, IEntity::IID, object);
}

// Run this before definitions are looked up: FindUserInterfaceDef asks the list for rows as
// IUserInterfaceDef, which TUserInterfaceDef implements.
void RegisterUserInterfaceDefList() { RegisterEntityListClass<TUserInterfacesDefList>(kUserInterfaceDefsLayer); }

}  // namespace mv
