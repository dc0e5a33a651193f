/*
 * Presents rows of the view metadata layers as definition interfaces. The row classes hold almost
 * no data of their own: values are read and written by column name, while child lists and
 * references are fetched on request and kept in members of the row. Reading usually starts at
 * FindViewDef and goes from a view to its components, from a component to its handlers and
 * settings, and from a handler to its parameter passes. The list classes near the end state the
 * columns each layer must have and make the rows. RegisterViewDefWith ties the layers to those
 * lists and has to run before the definitions can be found.
 */
#include "ui/framework/uViewDefs.h"

#include "engine/components/uControllersDef.h"
#include "engine/components/uDefinitionList.h"
#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uObjectFactory.h"
#include "ui/framework/uDefinitionRow.h"
#include "ui/framework/uLayoutDefs.h"
#include "ui/framework/uStyleDefs.h"

namespace mv {

namespace {

// Makes a separate list for each call, so a caller that adds to its list does not change what
// another caller sees.
ComPtr<IList> NewEmptyList() { return MakeCom<TArrayList>(); }

// --- views ---

class TViewDef : public ComImplements<TDefinitionRow, IViewDef, IEventedObjectDef> {
 public:
  using ComImplements::ComImplements;

  std::string Get_Name() override { return Text("ИмяПредставления"); }
  void Set_Name(const std::string& name) override { Write("ИмяПредставления", name); }
  // The last argument names the column of the child layer that points back to this row; the member
  // passed first keeps the opened list.
  ComPtr<IList> Get_ConnectionPoints() override {
    return Children(connectionPoints_, kConnectionPointDefsLayer, "ИДПредставления");
  }
  ComPtr<IList> Get_Properties() override { return Children(properties_, kViewPropertyDefsLayer, "ИДПредставления"); }
  // The view and its component side are one object, so the result is another reference to this row
  // and keeps it alive.
  ComPtr<IEventedObjectDef> AsComponentDef() override { return ComPtr<IEventedObjectDef>(this); }

  // A view's own events carry no handlers or settings in its definition: only its delegates.
  ComPtr<IList> GetHandlerConnections() override { return NewEmptyList(); }
  ComPtr<IList> GetPropertyValues() override { return NewEmptyList(); }
  ComPtr<IList> GetAspectConnections() override { return NewEmptyList(); }
  // Delegates lie in a layer of the components, not of the views, and point to their owner through
  // "ИДЗаголовка" instead of "ИДПредставления".
  ComPtr<IList> GetChildDefinitions() override {
    return Children(delegates_, kComponentDelegateDefsLayer, "ИДЗаголовка");
  }

 private:
  // One member for each child layer. A new child list needs a member of its own, since sharing one
  // would mix rows of two layers.
  ComPtr<IList> connectionPoints_, properties_, delegates_;
};

// Adds the composite side to a plain view row. Everything TViewDef answers, events and delegates
// included, stays available on the same object.
class TCompositeViewDef : public ComImplements<TViewDef, ICompositeViewDef> {
 public:
  using ComImplements::ComImplements;

  ComPtr<IList> Get_Components() override {
    return Children(components_, kViewComponentDefsLayer, "ИДПредставления");
  }
  ComPtr<ILayoutStyle> Get_Layout() override {
    // The last argument is the getter's name, which the error carries when a required reference
    // cannot be resolved. Keep it equal to the method's name when copying such a line.
    return Reference<ILayoutStyle>(layout_, "ИДРаскладки", kLayoutDefsLayer, "Get_Layout");
  }
  void Set_Layout(ILayoutStyle*) override { RefuseWrite("Set_Layout"); }
  ComPtr<IViewStyleSheetDef> Get_StyleSheet() override {
    return Reference<IViewStyleSheetDef>(styleSheet_, "ИДТаблицыСтилей", kStyleSheetDefsLayer, "Get_StyleSheet");
  }
  void Set_StyleSheet(IViewStyleSheetDef*) override { RefuseWrite("Set_StyleSheet"); }
  // Pipeline steps use the "ИДЗаголовка" key, as the delegates do, and not the "ИДПредставления"
  // key of the components.
  ComPtr<IList> Get_InitPipeline() override { return Children(initPipeline_, kPipelineStepDefsLayer, "ИДЗаголовка"); }

 private:
  ComPtr<IList> components_, initPipeline_;
  // Kept as IUnknown whatever the definition type; the template argument of Reference gives the
  // type back at each getter.
  ComPtr<IUnknown> layout_, styleSheet_;
};

class TViewDefList : public ComImplements<TDefinitionList<TViewDef>> {
 public:
  // The columns are demanded of the layer as a whole. The layout and style sheet columns must
  // therefore exist even if the layer holds only control views, whose row class does not read
  // them.
  explicit TViewDefList(ILayer& layer)
      : ComImplements(layer, {"ИмяПредставления", "Вид", "ИДРаскладки", "ИДТаблицыСтилей"}) {}

 protected:
  // "Вид" 1 is a composite view; any other value, null included, a control view.
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override {
    // The kind can only be read through a row, so a plain one is made first. With "Вид" null,
    // AsInt32Or gives 0, 0 differs from 1, and the plain row is the answer. With "Вид" 1 the plain
    // row is dropped and a composite row is made over the same buffer.
    auto plain = MakeCom<TViewDef>(*this, buffer);
    if (plain->Get_AttributeValue("Вид").AsInt32Or(0) != kCompositeViewKind) return plain;
    return MakeCom<TCompositeViewDef>(*this, buffer);
  }
};

// --- events and properties of views ---

class TConnectionPointDef : public ComImplements<TDefinitionRow, IConnectionPointDef> {
 public:
  using ComImplements::ComImplements;
  std::string Get_Name() override { return Text("ИмяТочкиПодключения"); }
  void Set_Name(const std::string& name) override { Write("ИмяТочкиПодключения", name); }
  // Leads back from the event to the view that offers it. TViewComponentListenerDef::Get_Target
  // relies on this step.
  ComPtr<IViewDef> Get_Obj() override { return Reference<IViewDef>(view_, "ИДПредставления", kViewDefsLayer, "Get_Obj"); }
  void Set_Obj(IViewDef*) override { RefuseWrite("Set_Obj"); }

 private:
  ComPtr<IUnknown> view_;
};

class TViewPropertyDef : public ComImplements<TDefinitionRow, IComponentPropertyDef> {
 public:
  using ComImplements::ComImplements;
  std::string Get_Name() override { return Text("ИмяСвойства"); }
  void Set_Name(const std::string& name) override { Write("ИмяСвойства", name); }
  // The default is handed out as stored text; no conversion to the property's type takes place
  // here.
  std::string Get_DefaultValue() override { return Text("ЗначениеПоУмолчанию"); }
  void Set_DefaultValue(const std::string& value) override { Write("ЗначениеПоУмолчанию", value); }
  ComPtr<IViewDef> Get_Obj() override { return Reference<IViewDef>(view_, "ИДПредставления", kViewDefsLayer, "Get_Obj"); }
  void Set_Obj(IViewDef*) override { RefuseWrite("Set_Obj"); }

 private:
  ComPtr<IUnknown> view_;
};

// --- components of composite views ---

class TViewComponentDef : public ComImplements<TDefinitionRow, IViewComponentDef, IEventedObjectDef> {
 public:
  using ComImplements::ComImplements;

  ComPtr<IViewDef> Get_Owner() override {
    return Reference<IViewDef>(owner_, "ИДПредставления", kViewDefsLayer, "Get_Owner");
  }
  void Set_Owner(IViewDef*) override { RefuseWrite("Set_Owner"); }
  std::string Get_Name() override { return Text("ИмяКомпонента"); }
  void Set_Name(const std::string& name) override { Write("ИмяКомпонента", name); }
  // Owner and kind both refer to the view layer, but through different columns: the owner is the
  // composite view that contains the component, the kind is the view definition it is made from.
  ComPtr<IViewDef> Get_ComponentType() override {
    return Reference<IViewDef>(kind_, "ИДТипаКомпонента", kViewDefsLayer, "Get_ComponentType");
  }
  void Set_ComponentType(IViewDef*) override { RefuseWrite("Set_ComponentType"); }
  ComPtr<IEventedObjectDef> AsComponentDef() override { return ComPtr<IEventedObjectDef>(this); }
  // The row stores the ID of a style, not its name. The style row is resolved first and its name
  // read from it, which is also why the name cannot be written here.
  std::string Get_StyleName() override {
    return NameOf(Reference<IViewStyleDef>(style_, "ИДСтиля", kStyleDefsLayer, "Get_StyleName"));
  }
  void Set_StyleName(const std::string&) override { RefuseWrite("Set_StyleName"); }

  // Handlers and settings belong to the component, so they are keyed by "ИДКомпонента". The same
  // component kind can thus be handled and set up differently in each place it is used.
  ComPtr<IList> GetHandlerConnections() override {
    return Children(handlers_, kViewComponentListenerDefsLayer, "ИДКомпонента");
  }
  ComPtr<IList> GetPropertyValues() override {
    return Children(settings_, kViewComponentPropValueDefsLayer, "ИДКомпонента");
  }
  ComPtr<IList> GetAspectConnections() override { return NewEmptyList(); }
  // Answers an empty pointer, not an empty list as the aspects do, so a caller has to test it
  // before walking the list.
  ComPtr<IList> GetChildDefinitions() override { return {}; }

 private:
  ComPtr<IUnknown> owner_, kind_, style_;
  ComPtr<IList> handlers_, settings_;
};

class TViewComponentPropValueDef : public ComImplements<TDefinitionRow, IPropertyValueDef> {
 public:
  using ComImplements::ComImplements;
  // The setting refers to a property declared by a view, and the name comes from that declaration.
  // Renaming the declared property therefore changes the name seen here, with no change to the
  // setting's row.
  std::string Get_PropertyName() override {
    return NameOf(Reference<IComponentPropertyDef>(property_, "ИДСвойства", kViewPropertyDefsLayer, "Get_PropertyName"));
  }
  void Set_PropertyName(const std::string&) override { RefuseWrite("Set_PropertyName"); }
  std::string Get_Value() override { return Text("Значение"); }
  void Set_Value(const std::string& value) override { Write("Значение", value); }

 private:
  ComPtr<IUnknown> property_;
};

// --- handlers and their parameter passes ---

// A handler always sits on its component's own view: no object path, no condition, no priority.
class TViewComponentListenerDef
    : public ComImplements<TDefinitionRow, IControllerConnectionDef, IListenerConnectionDef> {
 public:
  using ComImplements::ComImplements;

  std::string Get_ObjectPath() override { return {}; }
  void Set_ObjectPath(const std::string&) override { RefuseWrite("Set_ControllerName"); }
  // Event and controller names are not columns of the handler; both are taken from the referenced
  // rows at each call.
  std::string Get_ConnectionPointName() override { return NameOf(Get_ConnectionPoint()); }
  void Set_ConnectionPointName(const std::string&) override { RefuseWrite("Set_ControllerName"); }
  std::string Get_ControllerName() override { return NameOf(Get_Controller()); }
  void Set_ControllerName(const std::string&) override { RefuseWrite("Set_ControllerName"); }
  // Both handler interfaces share one list and one cache. Its rows answer ICallerParamMappingDef
  // as well as IListenerParamPassDef, so either kind of reader can use them.
  ComPtr<IList> Get_ParamMappings() override { return Get_ParamPasses(); }
  bool Get_Disabled() override { return false; }
  void Set_Disabled(bool) override { RefuseWrite("Set_Disabled"); }
  int32_t Get_Priority() override { return 0; }
  void Set_Priority(int32_t) override {}
  std::string Get_Condition() override { return {}; }
  void Set_Condition(const std::string&) override {}

  // There is no column for the target: the way goes from the handler to its event and from the
  // event to its view. A handler without an event has no target.
  ComPtr<IViewDef> Get_Target() override {
    auto event = Get_ConnectionPoint();
    return event ? event->Get_Obj() : nullptr;
  }
  void Set_Target(IViewDef*) override { RefuseWrite("Set_Target"); }
  ComPtr<IConnectionPointDef> Get_ConnectionPoint() override {
    return Reference<IConnectionPointDef>(event_, "ИДТочкиПодключения", kConnectionPointDefsLayer,
                                          "Get_ConnectionPoint");
  }
  void Set_ConnectionPoint(IConnectionPointDef*) override { RefuseWrite("Set_ConnectionPoint"); }
  ComPtr<IControllerDef> Get_Controller() override {
    return Reference<IControllerDef>(controller_, "ИДКонтроллера", kControllerDefsLayer, "Get_Controller");
  }
  void Set_Controller(IControllerDef*) override { RefuseWrite("Set_Controller"); }
  ComPtr<IList> Get_ParamPasses() override {
    return Children(passes_, kViewListenerParamPassDefsLayer, "ИДОбработчика");
  }

 private:
  ComPtr<IUnknown> event_, controller_;
  ComPtr<IList> passes_;
};

class TViewListenerParamPassDef
    : public ComImplements<TDefinitionRow, ICallerParamMappingDef, IListenerParamPassDef> {
 public:
  using ComImplements::ComImplements;

  std::string Get_ParamName() override { return NameOf(Get_DestParam()); }
  // The name belongs to the controller's parameter: every pass to it sees the new one.
  void Set_ParamName(const std::string& name) override {
    // Without a destination parameter the call does nothing and raises no error.
    if (auto param = Get_DestParam()) param->Set_Name(name);
  }
  std::string Get_SourceName() override { return Text("ИмяПровайдераЗначения"); }
  void Set_SourceName(const std::string& name) override { Write("ИмяПровайдераЗначения", name); }
  std::string Get_SourceString() override { return Text("СтрокаПолучения"); }
  void Set_SourceString(const std::string& text) override { Write("СтрокаПолучения", text); }
  int32_t Get_Direction() override {
    // A null direction becomes pdIn before it is mapped. Other stored numbers go through
    // ParamDirectionOf, so a stored 7 reads as 2.
    return ParamDirectionOf(Get_AttributeValue("НаправлениеПередачи").AsInt32Or(pdIn));
  }
  // The number is written without the mapping done on reading: after writing 7 the column holds 7,
  // while the getter answers 2.
  void Set_Direction(int32_t direction) override { Write("НаправлениеПередачи", direction); }
  std::string Get_ConverterName() override { return Text("ИмяКонвертераТипа"); }
  void Set_ConverterName(const std::string& name) override { Write("ИмяКонвертераТипа", name); }

  ComPtr<IListenerConnectionDef> Get_ListenerConnection() override {
    return Reference<IListenerConnectionDef>(handler_, "ИДОбработчика", kViewComponentListenerDefsLayer,
                                             "Get_ListenerConnection");
  }
  void Set_ListenerConnection(IListenerConnectionDef*) override { RefuseWrite("Set_ListenerConnection"); }
  // The parameter is defined by the controller, so it is looked up in the controllers' parameter
  // layer, not in a view layer.
  ComPtr<IControllerParamDef> Get_DestParam() override {
    return Reference<IControllerParamDef>(param_, "ИДПараметра", kControllerParamDefsLayer, "Get_DestParam");
  }
  void Set_DestParam(IControllerParamDef*) override { RefuseWrite("Set_DestParam"); }

 private:
  ComPtr<IUnknown> handler_, param_;
};

// --- lists ---

struct TConnectionPointDefList : ComImplements<TDefinitionList<TConnectionPointDef>> {
  // This list and those below add only their column names; the row type comes from the template
  // argument. Only TViewDefList needs its own MakeItem, because its layer yields two row classes.
  explicit TConnectionPointDefList(ILayer& layer) : ComImplements(layer, {"ИмяТочкиПодключения", "ИДПредставления"}) {}
};

struct TViewPropertyDefList : ComImplements<TDefinitionList<TViewPropertyDef>> {
  explicit TViewPropertyDefList(ILayer& layer)
      : ComImplements(layer, {"ИмяСвойства", "ИДПредставления", "ЗначениеПоУмолчанию"}) {}
};

struct TViewComponentDefList : ComImplements<TDefinitionList<TViewComponentDef>> {
  explicit TViewComponentDefList(ILayer& layer)
      : ComImplements(layer, {"ИмяКомпонента", "ИДПредставления", "ИДТипаКомпонента", "ИДСтиля"}) {}
};

struct TViewComponentPropValueDefList : ComImplements<TDefinitionList<TViewComponentPropValueDef>> {
  explicit TViewComponentPropValueDefList(ILayer& layer) : ComImplements(layer, {"ИДСвойства", "Значение"}) {}
};

struct TViewComponentListenerDefList : ComImplements<TDefinitionList<TViewComponentListenerDef>> {
  explicit TViewComponentListenerDefList(ILayer& layer)
      : ComImplements(layer, {"ИДКомпонента", "ИДТочкиПодключения", "ИДКонтроллера"}) {}
};

// When a row class starts to read another column, add the column to its list here, so that a layer
// lacking it is refused when the list is made and not at a later read.
struct TViewListenerParamPassDefList : ComImplements<TDefinitionList<TViewListenerParamPassDef>> {
  explicit TViewListenerParamPassDefList(ILayer& layer)
      : ComImplements(layer, {"ИДОбработчика", "ИДПараметра", "ИмяПровайдераЗначения", "СтрокаПолучения",
                              "ИмяКонвертераТипа", "НаправлениеПередачи"}) {}
};

}  // namespace

ComPtr<IViewDef> FindViewDef(const std::string& name) {
  ComPtr<ILayerEntityList> views = SystemDefinitionList(kViewDefsLayer);
  ComPtr<IUnknown> row;
  // A missing list and a missing name end alike, in an empty result. The row is fetched by the ID
  // of IEntity, which the definition rows share, and turned into a view definition afterwards.
  if (!views || !views->FindByKeyFields("ИмяПредставления", Variant(name), IEntity::IID, row)) return {};
  return QueryAs<IViewDef>(row);
}

void AdoptViewsFactory(ComPtr<IDynamicObjectFactory> views) {
  if (ComPtr<IDynamicObjectFactory> earlier = ObjectFactory()->GetFactory(kViewsFactoryName)) {
    // Adopting the factory already in place changes nothing; without this test it would copy its
    // children into itself and be registered again.
    if (earlier.Get() == views.Get()) return;
    // Names for which the earlier factory has no child are skipped. A moved child is registered
    // under its old name, so lookups by that name go on working.
    for (const std::string& name : earlier->GetSupportedClassNames())
      if (ComPtr<IObjectFactory> child = earlier->FindChild(name)) views->RegisterClass(name, child);
  }
  // The replacement comes last: the earlier factory is found by this same name, and `views` is
  // given away here, so it must not be used afterwards.
  ObjectFactory()->RegisterFactory(kViewsFactoryName, std::move(views), "Представления");
}

// Each layer constant must be paired with the list whose columns and rows fit it; a wrong pair
// compiles just as well, because the layer is only a string.
void RegisterViewDefWith(ComPtr<IDynamicObjectFactory> views) {
  RegisterEntityListClass<TViewDefList>(kViewDefsLayer);
  RegisterEntityListClass<TConnectionPointDefList>(kConnectionPointDefsLayer);
  RegisterEntityListClass<TViewPropertyDefList>(kViewPropertyDefsLayer);
  RegisterEntityListClass<TViewComponentDefList>(kViewComponentDefsLayer);
  RegisterEntityListClass<TViewComponentPropValueDefList>(kViewComponentPropValueDefsLayer);
  RegisterEntityListClass<TViewComponentListenerDefList>(kViewComponentListenerDefsLayer);
  RegisterEntityListClass<TViewListenerParamPassDefList>(kViewListenerParamPassDefsLayer);
  // Takes over the caller's reference, so `views` is not to be used below this line.
  AdoptViewsFactory(std::move(views));
  RegisterStyleDefs();
}

// The new factory still receives the children of a "System.Views" registered earlier, since the
// call goes through AdoptViewsFactory.
void RegisterViewDef() { RegisterViewDefWith(MakeCom<TDynamicObjectFactory>()); }

}  // namespace mv
