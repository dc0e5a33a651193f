#pragma once
// Style definitions read from metadata: style sheets (IViewStyleSheetDef) holding styles, global
// styles, both styles as IViewStyleDef, and their settings as IPropertyValueDef (property name
// and value text, both writable). Any style may inherit from a global style ("ИДПредка").
//
// Get_AllSettings of a style with a parent is a new list on every call: the parent's merged
// settings in their order, then each own setting replacing the first one of the same property
// name (any letter case) in place, or appended when none has it. A style without parent answers
// its kept list of own settings. A chain of parents that comes back to a style it passed raises
// EBaseException "Цикл наследования стилей: стиль \"<name>\" наследует сам себя" naming the
// style whose parent closes the cycle (method "Get_AllSettings").
//
// "System.StyleSheetDefs" and "System.GlobalStyleDefs" hand out the sheet or global style of a
// name (any letter case; the first of equal names) as the interface asked for, and list their
// registered names, then every row's name.
//
// Threads: the thread of the system entity manager.

#include "ui/framework/uViewDefsItf.h"

namespace mv {

inline constexpr const char* kStyleSheetDefsLayer = "Платформа.Стили.ОписаниеСтилевыхТаблиц";
inline constexpr const char* kStyleDefsLayer = "Платформа.Стили.ОписаниеСтилей";
inline constexpr const char* kStyleSettingDefsLayer = "Платформа.Стили.ОписаниеНастроек";
inline constexpr const char* kGlobalStyleDefsLayer = "Платформа.Стили.Глобальные.ОписаниеСтилей";
inline constexpr const char* kGlobalStyleSettingDefsLayer = "Платформа.Стили.Глобальные.ОписаниеНастроек";
inline constexpr const char* kStyleSheetDefsFactoryName = "System.StyleSheetDefs";
inline constexpr const char* kGlobalStyleDefsFactoryName = "System.GlobalStyleDefs";

// Maps the five style layers to their list classes in "Layers.EntityListFactory" and registers
// the two factories (part of RegisterViewDef).
void RegisterStyleDefs();

}  // namespace mv
