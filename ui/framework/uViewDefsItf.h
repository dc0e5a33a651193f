#pragma once
// Definitions of views, their components, events, properties, handlers and parameter passes, and
// of the styles applied to them, as the view factory, the style installer and the declared user
// interfaces read them. Every interface begins with the entity operations of IEntity.
//
// IViewDef carries the ID of IControllerDef: a view row and a controller row answer one ID, each
// with its own interface (MV_SHARED_ID_INTERFACE). The component side of a view or a component
// is IEventedObjectDef (handler connections, property settings, aspect connections, delegates);
// a parameter pass is also an ICallerParamMappingDef, the mapping the controller caller reads.
//
// Getters of references answer the referenced definition, or empty for a null or dangling
// reference; when the reference column is required they raise EUnresolvRef instead, the method
// being the getter's name (see uViewDefs.h). Setters of references raise ENotImplemented.

#include <string>

#include "engine/components/uCoreEntitiesDef.h"
#include "platform/orvanta/uControllersDefItf.h"
#include "platform/orvanta/uLayoutItf.h"

namespace mv {

struct IViewDef;

// One event a view offers.
struct IConnectionPointDef : virtual IEntity {
  MV_INTERFACE("{4E0C8A9F-25A7-452E-AE2F-F07780DB7A8C}", IEntity);
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  // The view that offers the event.
  virtual ComPtr<IViewDef> Get_Obj() = 0;
  virtual void Set_Obj(IViewDef* view) = 0;
};

// One property a view declares, with its default value text ("" for none).
struct IComponentPropertyDef : virtual IEntity {
  MV_INTERFACE("{5316086C-6EF1-4185-A14D-676313AECD50}", IEntity);
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  virtual std::string Get_DefaultValue() = 0;
  virtual void Set_DefaultValue(const std::string& value) = 0;
  virtual ComPtr<IViewDef> Get_Obj() = 0;
  virtual void Set_Obj(IViewDef* view) = 0;
};

struct IViewDef : virtual IEntity {
  MV_SHARED_ID_INTERFACE(IViewDef, "{EDF82B86-D7C4-4DF6-83FE-DA41628DE072}", IEntity);
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  // IConnectionPointDef rows.
  virtual ComPtr<IList> Get_ConnectionPoints() = 0;
  // IComponentPropertyDef rows.
  virtual ComPtr<IList> Get_Properties() = 0;
  // The same row as a component definition.
  virtual ComPtr<IEventedObjectDef> AsComponentDef() = 0;
};

// A style: property settings (IPropertyValueDef) of its own and those inherited from its parent.
struct IViewStyleDef : virtual IEntity {
  MV_INTERFACE("{8D18D157-A478-46E6-BE72-256B9E2916BC}", IEntity);
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  // Its own settings.
  virtual ComPtr<IList> Get_Settings() = 0;
  virtual ComPtr<IViewStyleDef> Get_InheritFromStyle() = 0;
  virtual void Set_InheritFromStyle(IViewStyleDef* parent) = 0;
  // The parent chain's settings, each overridden in place by a later generation's setting of
  // the same property name (any letter case); a style without parent answers its own list.
  virtual ComPtr<IList> Get_AllSettings() = 0;
};

struct IViewStyleSheetDef : virtual IEntity {
  MV_INTERFACE("{D93F118B-6EDD-431F-BBB5-5921A142237F}", IEntity);
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  // IViewStyleDef rows.
  virtual ComPtr<IList> Get_Styles() = 0;
};

// A view built of named child views (its components).
struct ICompositeViewDef : virtual IViewDef {
  MV_INTERFACE("{757B0825-8AAA-45C4-AD5B-1716EA95AA5B}", IViewDef);
  // IViewComponentDef rows.
  virtual ComPtr<IList> Get_Components() = 0;
  virtual ComPtr<ILayoutStyle> Get_Layout() = 0;
  virtual void Set_Layout(ILayoutStyle* layout) = 0;
  virtual ComPtr<IViewStyleSheetDef> Get_StyleSheet() = 0;
  virtual void Set_StyleSheet(IViewStyleSheetDef* sheet) = 0;
  // The steps (IPipelineStepDef rows) of the pipeline run once the view is built.
  virtual ComPtr<IList> Get_InitPipeline() = 0;
};

// One child view of a composite view.
struct IViewComponentDef : virtual IEntity {
  MV_INTERFACE("{3397BB2A-ACB6-445A-A5B7-1CE173035EA7}", IEntity);
  // The composite view that holds the component.
  virtual ComPtr<IViewDef> Get_Owner() = 0;
  virtual void Set_Owner(IViewDef* owner) = 0;
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  // The view definition of the child's kind.
  virtual ComPtr<IViewDef> Get_ComponentType() = 0;
  virtual void Set_ComponentType(IViewDef* kind) = 0;
  virtual ComPtr<IEventedObjectDef> AsComponentDef() = 0;
  // The name of the component's style; "" without one.
  virtual std::string Get_StyleName() = 0;
  virtual void Set_StyleName(const std::string& name) = 0;
};

// A handler on an event of a component's view.
struct IListenerConnectionDef : virtual IEntity {
  MV_INTERFACE("{6C34DC43-49E8-4B4D-BD19-F1BD9C6D7E15}", IEntity);
  // The view that offers the handler's event; empty without an event.
  virtual ComPtr<IViewDef> Get_Target() = 0;
  virtual void Set_Target(IViewDef* view) = 0;
  virtual ComPtr<IConnectionPointDef> Get_ConnectionPoint() = 0;
  virtual void Set_ConnectionPoint(IConnectionPointDef* event) = 0;
  virtual ComPtr<IControllerDef> Get_Controller() = 0;
  virtual void Set_Controller(IControllerDef* controller) = 0;
  // IListenerParamPassDef rows (the list IControllerConnectionDef::Get_ParamMappings answers).
  virtual ComPtr<IList> Get_ParamPasses() = 0;
};

// How one parameter of a handler's controller is filled.
struct IListenerParamPassDef : virtual IEntity {
  MV_INTERFACE("{070EC699-F1F7-41AA-98DB-ACC78F4928A4}", IEntity);
  virtual ComPtr<IListenerConnectionDef> Get_ListenerConnection() = 0;
  virtual void Set_ListenerConnection(IListenerConnectionDef* handler) = 0;
  // The destination parameter of the controller.
  virtual ComPtr<IControllerParamDef> Get_DestParam() = 0;
  virtual void Set_DestParam(IControllerParamDef* param) = 0;
  // The value provider, the path within it and the type converter (as ICallerParamMappingDef).
  virtual std::string Get_SourceName() = 0;
  virtual void Set_SourceName(const std::string& name) = 0;
  virtual std::string Get_SourceString() = 0;
  virtual void Set_SourceString(const std::string& text) = 0;
  virtual std::string Get_ConverterName() = 0;
  virtual void Set_ConverterName(const std::string& name) = 0;
};

}  // namespace mv
