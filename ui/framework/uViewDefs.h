#pragma once
// View definitions read from metadata: each row of the seven view layers, through its entity
// list, answers the definition interface of uViewDefsItf.h (and IEntity for any column).
//
//   "...ОписаниеПредставлений"            IViewDef and IEventedObjectDef; "Вид" 1 also ICompositeViewDef
//   "...ОписаниеТочекПодключения"         IConnectionPointDef
//   "...ОписаниеСвойств"                  IComponentPropertyDef
//   "...ОписаниеСтруктурыПредставлений"   IViewComponentDef and IEventedObjectDef
//   "...ОписаниеНастроекКомпонентов"      IPropertyValueDef
//   "...ОписаниеОбработчиковКомпонентов"  IListenerConnectionDef and IControllerConnectionDef
//   "...ОписаниеПередачиПараметров"       IListenerParamPassDef and ICallerParamMappingDef
//
// Child lists are kept by the row and read again on every call once the child layer's list has
// changed (a record accepted or deleted, or the list cleared) since it was opened. References
// are kept while their row lives. A view's IEventedObjectDef hands out new empty lists of
// handlers, settings and aspects, and its delegates ("Платформа.Компоненты.ОписанияТочекПодключения"
// by "ИДЗаголовка"); a component's hands out its handlers and settings, new empty aspects and no
// delegates. A handler's object path and condition are empty, it is never disabled, its priority
// is 0 (writing priority or condition does nothing); its three name setters and the disabled
// setter raise ENotImplemented ("Set_ControllerName", "Set_Disabled"). A pass's direction reads
// 0 or 1 as stored and 2 for anything else; writing its parameter name renames the controller's
// parameter definition.
//
// A list refuses, when it is made, a layer that lacks a column its rows read.
// Threads: the thread of the system entity manager.

#include "platform/belmaro/uBelmaroItf.h"
#include "ui/framework/uViewDefsItf.h"

namespace mv {

inline constexpr const char* kViewDefsLayer = "Платформа.Представления.ОписаниеПредставлений";
inline constexpr const char* kConnectionPointDefsLayer = "Платформа.Представления.ОписаниеТочекПодключения";
inline constexpr const char* kViewPropertyDefsLayer = "Платформа.Представления.ОписаниеСвойств";
inline constexpr const char* kViewComponentDefsLayer = "Платформа.Представления.ОписаниеСтруктурыПредставлений";
inline constexpr const char* kViewComponentPropValueDefsLayer = "Платформа.Представления.ОписаниеНастроекКомпонентов";
inline constexpr const char* kViewComponentListenerDefsLayer = "Платформа.Представления.ОписаниеОбработчиковКомпонентов";
inline constexpr const char* kViewListenerParamPassDefsLayer = "Платформа.Представления.ОписаниеПередачиПараметров";
inline constexpr const char* kComponentDelegateDefsLayer = "Платформа.Компоненты.ОписанияТочекПодключения";

// The views by name ("Представления"): a plain dynamic factory without screens; the screens'
// library registers its views factory instead and the factories of view kinds and controls in it
// (child factories by name).
inline constexpr const char* kViewsFactoryName = "System.Views";

// The view definition kind of a composite view ("Вид").
inline constexpr int32_t kCompositeViewKind = 1;

// The first view definition named `name` (any letter case) in the system entity manager's list;
// empty when none, also without a started engine or a view layer in its database.
ComPtr<IViewDef> FindViewDef(const std::string& name);

// Registers `views` as "System.Views", first moving into it the child factories of the
// "System.Views" registered before (whichever registration lands first makes the factory; the
// later one keeps what the earlier registered).
void AdoptViewsFactory(ComPtr<IDynamicObjectFactory> views);

// Maps the seven view layers to their list classes in "Layers.EntityListFactory", adopts `views`
// as "System.Views", then maps the style layers and registers the style factories (uStyleDefs.h).
void RegisterViewDefWith(ComPtr<IDynamicObjectFactory> views);
// RegisterViewDefWith a plain dynamic factory: the engine's registration without screens. Called
// once by the layers manager's start.
void RegisterViewDef();

}  // namespace mv
