#pragma once
// Block descriptors: the logical blocks of the installed system (name, version, settings layer,
// the blocks of the system structure they hold, the blocks they depend on) and the two kinds of
// customization a block brings for named components: replacements (a component name served by
// another component) and extensions (handler connections, aspect connections, property values
// and initialization actions added to a named component).

#include <cstdint>
#include <string>

#include "engine/components/uCoreEntitiesDef.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/orvanta/uEntityItf.h"

namespace mv {

inline constexpr const char* kBlockDescriptorsLayer = "Платформа.ДескрипторыБлоков";
inline constexpr const char* kComponentReplacementsLayer = "Платформа.ДескрипторыБлоков.ЗаменыКомпонентов";
inline constexpr const char* kSystemStructureLayer = "Платформа.СтруктураСистемы";
inline constexpr const char* kBlockDependenciesLayer = "Платформа.ДескрипторыБлоков.Зависимости";
inline constexpr const char* kComponentExtensionsLayer = "Платформа.ДескрипторыБлоков.РасширенияКомпонентов";
inline constexpr const char* kBlockDescriptorsFactoryName = "System.BlockDescriptorDefs";
// The connection point whose handlers run once when a component is customized.
inline constexpr const char* kComponentInitializationPoint = "ИнициализацияКомпонента";

struct IBlockDescriptorDef : virtual IEntity {
  MV_INTERFACE("{3F0C7A11-5B2E-4D6A-9E41-7C2B8D9A0E11}", IEntity);
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  virtual std::string Get_Version() = 0;
  // Rows of the five layers whose header is this descriptor, fetched anew on every call.
  virtual ComPtr<IList> Get_Replacements() = 0;
  virtual ComPtr<IList> Get_Extensions() = 0;
  virtual ComPtr<IList> Get_Dependencies() = 0;
  virtual ComPtr<IList> Get_Blocks() = 0;
  // The alias of the block's settings layer ("Ключ", "Значение", optional "Контекст"); empty without one.
  virtual std::string Get_SettingsLayer() = 0;
};

struct IBlockDef : virtual IEntity {
  MV_INTERFACE("{3F0C7A11-5B2E-4D6A-9E41-7C2B8D9A0E12}", IEntity);
  virtual std::string Get_BlockName() = 0;
  virtual void Set_BlockName(const std::string& name) = 0;
  virtual int32_t Get_BlockCode() = 0;
  virtual std::string Get_Namespace() = 0;
  virtual std::string Get_Description() = 0;
  // Raises "Не могу получить дескриптор логического блока" when the descriptor is not found.
  virtual ComPtr<IBlockDescriptorDef> Get_Descriptor() = 0;
};

struct IBlockDependencyDef : virtual IObject {
  MV_INTERFACE("{3F0C7A11-5B2E-4D6A-9E41-7C2B8D9A0E13}", IObject);
  // Raise "Не могу получить зависимый блок" / "Не могу получить главный блок зависимости".
  virtual ComPtr<IBlockDescriptorDef> Get_WhoDepends() = 0;
  virtual ComPtr<IBlockDescriptorDef> Get_OnWhoDepends() = 0;
  virtual std::string Get_FirstVersion() = 0;
  virtual std::string Get_LastVersion() = 0;
};

// A replacement or extension row that holds only under its conditions.
struct IConditionalComponentDef : virtual IObject {
  MV_INTERFACE("{3F0C7A11-5B2E-4D6A-9E41-7C2B8D9A0E14}", IObject);
  // IPropertyValueDef rows: system property name and the value it must have.
  virtual ComPtr<IList> Get_Conditions() = 0;
};

struct IComponentReplacementDef : virtual IConditionalComponentDef {
  MV_INTERFACE("{3F0C7A11-5B2E-4D6A-9E41-7C2B8D9A0E15}", IConditionalComponentDef);
  virtual std::string Get_ReplacedName() = 0;
  virtual std::string Get_ReplacingName() = 0;
  // The replaced component's own customization is applied as well.
  virtual bool Get_KeepOldHandlers() = 0;
};

struct IComponentExtensionDef : virtual IConditionalComponentDef {
  MV_INTERFACE("{3F0C7A11-5B2E-4D6A-9E41-7C2B8D9A0E16}", IConditionalComponentDef);
  // 1 budget system, 2 remote workplace, 3 remote-workplace server; anything else does not restrict.
  virtual int32_t Get_SystemType() = 0;
};

struct IComponentExtension : virtual IEntity {
  MV_INTERFACE("{3F0C7A11-5B2E-4D6A-9E41-7C2B8D9A0E17}", IEntity);
  virtual std::string Get_ComponentName() = 0;
  virtual void Set_ComponentName(const std::string& name) = 0;
  virtual ComPtr<IList> Get_ExtensionConnections() = 0;
  // Always a new, empty list.
  virtual ComPtr<IList> Get_ExtensionItems() = 0;
  virtual ComPtr<IEventedObjectDef> AsEventedObjectDef() = 0;
};

// An active replacement, as the replacement map holds it.
struct IComponentReplacement : virtual IObject {
  MV_INTERFACE("{3F0C7A11-5B2E-4D6A-9E41-7C2B8D9A0E18}", IObject);
  virtual std::string Get_ReplacingName() = 0;
  virtual bool Get_KeepOldHandlers() = 0;
  // "ИмяСвойства" to a boxed text holding "Значение".
  virtual ComPtr<IStringKeyMap> Get_ConditionValues() = 0;
};

// The handler connections of an extension to run once when its component is customized.
struct IComponentInitialization : virtual IUnknown {
  MV_INTERFACE("{A13E34F7-F49A-452D-84DC-16F77222A5E0}", IUnknown);
  virtual ComPtr<IList> Get_InitializationConnections() = 0;
};

}  // namespace mv
