#pragma once
// Block descriptors (interfaces: uBlockDescriptorsDefItf.h): the five definition lists, the
// factory "System.BlockDescriptorDefs" (a descriptor by its "Имя", any letter case), and the
// routines that turn replacement and extension rows into the maps the component replacement and
// customization service applies.
//
// A row holds when it is not switched off ("Отключить" exactly "1") and its conditions hold:
// each condition row names a system property that must be empty or equal its value (any letter
// case). An extension row with a system type (1 "Бюджет", 2 "УРМ", 3 "СерверУРМ") and no
// condition on "ТипСистемы" holds exactly when the system is of that type, whatever its other
// conditions say.
//
// Threads: the host thread. Errors: those of the entity lists, and of the typed references.

#include <optional>
#include <string>

#include "engine/components/uBlockDescriptorsDefItf.h"
#include "engine/components/uMetadataRowFactory.h"
#include "platform/orvanta/uControllersDefImpl.h"

namespace mv {

// The in-memory form of an active replacement row.
class TComponentReplacementDefImpl : public ComImplements<TBaseObject, IComponentReplacement> {
 public:
  TComponentReplacementDefImpl(std::string replacingName, bool keepOldHandlers, ComPtr<IStringKeyMap> conditionValues)
      : replacingName_(std::move(replacingName)), keepOldHandlers_(keepOldHandlers),
        conditionValues_(std::move(conditionValues)) {}
  std::string Get_ReplacingName() override { return replacingName_; }
  bool Get_KeepOldHandlers() override { return keepOldHandlers_; }
  ComPtr<IStringKeyMap> Get_ConditionValues() override { return conditionValues_; }

 private:
  std::string replacingName_;
  bool keepOldHandlers_;
  ComPtr<IStringKeyMap> conditionValues_;
};

// The in-memory form of an active extension row: copies of its enabled handler connections
// (those on "ИнициализацияКомпонента" kept apart as initialization connections), of its enabled
// aspect connections and of its property values, so editing them never touches the metadata.
class TComponentExtensionDefImpl
    : public ComImplements<TAbstractEntity, IComponentInitialization, IEventedObjectDef, IComponentExtension> {
 public:
  TComponentExtensionDefImpl(IComponentExtension& extension, IEventedObjectDef& definition);

  ComPtr<IList> Get_InitializationConnections() override { return initializationConnections_; }
  ComPtr<IList> GetHandlerConnections() override { return handlerConnections_; }
  ComPtr<IList> GetPropertyValues() override { return propertyValues_; }
  ComPtr<IList> GetAspectConnections() override { return aspectConnections_; }
  ComPtr<IList> GetChildDefinitions() override { return {}; }
  std::string Get_ComponentName() override { return componentName_; }
  void Set_ComponentName(const std::string& name) override { componentName_ = name; }
  ComPtr<IList> Get_ExtensionConnections() override { return handlerConnections_; }
  ComPtr<IList> Get_ExtensionItems() override;
  ComPtr<IEventedObjectDef> AsEventedObjectDef() override { return ComPtr<IEventedObjectDef>(this); }

 private:
  std::string componentName_;
  ComPtr<IList> handlerConnections_;
  ComPtr<IList> aspectConnections_;
  ComPtr<IList> propertyValues_;
  ComPtr<IList> initializationConnections_;
};

// "System.BlockDescriptorDefs": the descriptor named so, as the interface asked for.
class TBlockDescriptorsFactory : public ComImplements<TMetadataRowFactory> {
 public:
  TBlockDescriptorsFactory() : ComImplements(kBlockDescriptorsLayer, "Имя") {}
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
};

// The conditions hold (see the header comment); `systemType` is that of an extension row.
bool MatchesSystemProperties(IList* conditions, std::optional<int32_t> systemType);
// A new list of the rows (replacement or extension rows) that are switched on and hold, in order.
ComPtr<IList> SelectActiveComponentDefs(IList* rows);
// "ИмяЗамещаемого" to its IComponentReplacement; a later row of one name replaces an earlier one.
ComPtr<IStringKeyMap> BuildComponentReplacementMap(IList* rows);
// "ИмяСвойства" to a boxed "Значение" for each IPropertyValueDef.
ComPtr<IStringKeyMap> BuildConditionValuesMap(IList* propertyValues);
// "ИмяКомпонента" to the list of its extensions (IEventedObjectDef) in row order; the property
// values that served as satisfied conditions (equal to the system property they name) are left out.
ComPtr<IStringKeyMap> BuildComponentExtensionMap(IList* rows);

// The fifth registration procedure of the layers manager: the five lists and the factory.
void RegisterBlockDescriptorsDef();

}  // namespace mv
