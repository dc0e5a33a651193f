/*
 * Gives typed access to the metadata rows of five block layers and turns replacement and extension
 * rows into lookup maps. The row classes read their columns on demand and reach related rows
 * through child queries or a descriptor key. SelectActiveComponentDefs filters rows by their
 * switch and by the system properties, and the map builders then convert what they are given into
 * in-memory objects. The builders test neither the switch nor the conditions, so rows have to pass
 * through the selection first. RegisterBlockDescriptorsDef ties the list classes to their layers
 * and has to run before those layers are read through these types.
 */
#include "engine/components/uBlockDescriptorsDefImpl.h"

#include "engine/components/uControllersDef.h"
#include "engine/components/uDefinitionList.h"
#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uObjectsBindDefItf.h"

namespace mv {

namespace {
constexpr const char* kSystemType = "ТипСистемы";

std::string Text(IEntity& row, const char* column) { return row.Get_AttributeValue(column).AsString(); }

// The descriptor whose "ИД" the row's `column` holds; raises `message` when there is none.
ComPtr<IBlockDescriptorDef> DescriptorByReference(TRecordAdapter& row, const char* column, const char* message,
                                                  const char* method) {
  // A row without an owner list or data manager, an empty key and a key with no descriptor all end
  // in the one exception below, under the caller's message. A key that cannot be read as a number
  // is looked up as 0.
  TLayerEntityList* list = row.OwnerList();
  ComPtr<ILayersEntityManager> entities = list ? list->GetDataManager() : nullptr;
  ComPtr<IUnknown> found;
  const Variant key = row.Get_AttributeValue(column);
  if (entities && !key.IsNullOrEmpty() &&
      entities->GetEntityList(kBlockDescriptorsLayer)->FindByKey({Variant(key.AsInt32Or(0))}, IBlockDescriptorDef::IID, found))
    return QueryAs<IBlockDescriptorDef>(found);
  throw EBaseException(row.ClassName(), message, method);
}

// Nothing is cached here: getters read the row's columns at the time of the call, and Set_Name
// writes straight to the row.
class TBlockDescriptorDef : public ComImplements<TRecordAdapter, IBlockDescriptorDef> {
 public:
  using ComImplements::ComImplements;
  std::string Get_Name() override { return Text(*this, "Имя"); }
  void Set_Name(const std::string& name) override { Set_AttributeValue("Имя", Variant(name)); }
  std::string Get_Version() override { return Text(*this, "Версия"); }
  ComPtr<IList> Get_Replacements() override { return Children(kComponentReplacementsLayer, "ИДЗаголовка"); }
  ComPtr<IList> Get_Extensions() override { return Children(kComponentExtensionsLayer, "ИДЗаголовка"); }
  ComPtr<IList> Get_Dependencies() override { return Children(kBlockDependenciesLayer, "ИДЗаголовка"); }
  ComPtr<IList> Get_Blocks() override { return Children(kSystemStructureLayer, "ИДДескриптора"); }
  // The settings column is optional and is not among the columns TBlockDescriptorDefList names, so
  // its presence is tested before it is read.
  std::string Get_SettingsLayer() override { return HasAttribute("СлойНастроек") ? Text(*this, "СлойНастроек") : ""; }

 private:
  // The descriptor's own "ИД" is the value matched. The column differs by layer: structure rows
  // point back through "ИДДескриптора", the other three kinds through "ИДЗаголовка".
  ComPtr<IList> Children(const char* layer, const char* column) { return GetChildEntities(layer, column, Text(*this, "ИД")); }
};

class TBlockDef : public ComImplements<TRecordAdapter, IBlockDef> {
 public:
  using ComImplements::ComImplements;
  std::string Get_BlockName() override { return Text(*this, "НаименованиеБлока"); }
  void Set_BlockName(const std::string& name) override { Set_AttributeValue("НаименованиеБлока", Variant(name)); }
  int32_t Get_BlockCode() override { return Get_AttributeValue("КодБлока").AsInt32Or(0); }
  std::string Get_Namespace() override { return Text(*this, "ПространствоИмен"); }
  std::string Get_Description() override { return Text(*this, "Описание"); }
  ComPtr<IBlockDescriptorDef> Get_Descriptor() override {
    return DescriptorByReference(*this, "ИДДескриптора", "Не могу получить дескриптор логического блока", "Get_Descriptor");
  }
};

class TBlockDependencyDef : public ComImplements<TRecordAdapter, IBlockDependencyDef> {
 public:
  using ComImplements::ComImplements;
  ComPtr<IBlockDescriptorDef> Get_WhoDepends() override {
    return DescriptorByReference(*this, "ИДЗаголовка", "Не могу получить зависимый блок", "Get_WhoDepends");
  }
  ComPtr<IBlockDescriptorDef> Get_OnWhoDepends() override {
    return DescriptorByReference(*this, "ИДГлавного", "Не могу получить главный блок зависимости", "Get_OnWhoDepends");
  }
  std::string Get_FirstVersion() override { return Text(*this, "ВерсияГлавногоНачальная"); }
  std::string Get_LastVersion() override { return Text(*this, "ВерсияГлавногоКонечная"); }
};

// The condition rows (and, for extensions, the property values) of a replacement or extension row.
template <class Base>
class TConditionalRow : public Base {
 public:
  using Base::Base;
  // Replacement and extension rows share this lookup: the condition rows are those whose header
  // column holds this row's "ИД".
  ComPtr<IList> Get_Conditions() override {
    return this->GetChildEntities(kPropertyValueDefsLayer, "ИДЗаголовка", Text(*this, "ИД"));
  }
};

class TComponentReplacementDef
    : public ComImplements<TConditionalRow<ComImplements<TRecordAdapter, IComponentReplacementDef>>> {
 public:
  using ComImplements::ComImplements;
  std::string Get_ReplacedName() override { return Text(*this, "ИмяЗамещаемого"); }
  std::string Get_ReplacingName() override { return Text(*this, "ИмяЗамещающего"); }
  bool Get_KeepOldHandlers() override { return Get_AttributeValue("ИспользоватьСтарыеОбработчики").AsBoolOr(false); }
};

// One row answers as a conditional definition, an evented object and an extension.
// SelectActiveComponentDefs asks for the first, while BuildComponentExtensionMap needs the other
// two and skips a row lacking either.
class TComponentExtensionDef
    : public ComImplements<TConditionalRow<ComImplements<TRecordAdapter, IComponentExtensionDef>>, IEventedObjectDef,
                           IComponentExtension> {
 public:
  using ComImplements::ComImplements;
  // A missing system type reads as 0, which MatchesSystemProperties treats as no restriction.
  int32_t Get_SystemType() override { return Get_AttributeValue(kSystemType).AsInt32Or(0); }
  ComPtr<IList> GetHandlerConnections() override { return Children(kControllerConnectionDefsLayer); }
  // The same rows serve as conditions and as property values. StripSatisfiedConditions later
  // separates them in the copy that goes into the extension map.
  ComPtr<IList> GetPropertyValues() override { return Get_Conditions(); }
  ComPtr<IList> GetAspectConnections() override { return Children(kAspectConnectionDefsLayer); }
  // The result is an empty pointer, not an empty list, so a caller must test it before asking for
  // its size.
  ComPtr<IList> GetChildDefinitions() override { return {}; }
  std::string Get_ComponentName() override { return Text(*this, "ИмяКомпонента"); }
  void Set_ComponentName(const std::string& name) override { Set_AttributeValue("ИмяКомпонента", Variant(name)); }
  ComPtr<IList> Get_ExtensionConnections() override { return GetHandlerConnections(); }
  ComPtr<IList> Get_ExtensionItems() override { return MakeCom<TArrayList>(); }
  ComPtr<IEventedObjectDef> AsEventedObjectDef() override { return ComPtr<IEventedObjectDef>(this); }

 private:
  ComPtr<IList> Children(const char* layer) { return GetChildEntities(layer, "ИДЗаголовка", Text(*this, "ИД")); }
};

struct TBlockDescriptorDefList : ComImplements<TDefinitionList<TBlockDescriptorDef>> {
  explicit TBlockDescriptorDefList(ILayer& layer) : ComImplements(layer, {"Имя", "Версия"}) {}
};
// "Отключить" has no getter in the row class; SelectActiveComponentDefs reads it by this name
// through IEntity, for extension rows as well.
struct TComponentReplacementDefList : ComImplements<TDefinitionList<TComponentReplacementDef>> {
  explicit TComponentReplacementDefList(ILayer& layer)
      : ComImplements(layer, {"ИДЗаголовка", "ИмяЗамещаемого", "ИмяЗамещающего", "ИспользоватьСтарыеОбработчики", "Отключить"}) {}
};
struct TBlockDefList : ComImplements<TDefinitionList<TBlockDef>> {
  explicit TBlockDefList(ILayer& layer)
      : ComImplements(layer, {"КодБлока", "НаименованиеБлока", "ПространствоИмен", "Описание", "ИДДескриптора"}) {}
};
struct TBlockDependencyDefList : ComImplements<TDefinitionList<TBlockDependencyDef>> {
  explicit TBlockDependencyDefList(ILayer& layer)
      : ComImplements(layer, {"ИДЗаголовка", "ИДГлавного", "ВерсияГлавногоНачальная", "ВерсияГлавногоКонечная"}) {}
};
// "ТипСистемы" is written out here and also held in kSystemType, which Get_SystemType reads; the
// two must stay equal.
struct TComponentExtensionDefList : ComImplements<TDefinitionList<TComponentExtensionDef>> {
  explicit TComponentExtensionDefList(ILayer& layer)
      : ComImplements(layer, {"ИДЗаголовка", "Отключить", "ИмяКомпонента", "ТипСистемы"}) {}
};

template <class I>
std::vector<ComPtr<I>> ItemsOf(IList* list) {
  // An empty list pointer gives no items, and items without the interface are left out. The vector
  // holds its own references, so callers may pass a temporary list that is released before their
  // loop runs.
  std::vector<ComPtr<I>> items;
  for (int32_t i = 0; list && i < list->Size(); ++i)
    if (auto item = QueryAs<I>(list->Get(i))) items.push_back(item);
  return items;
}

// Walking from the last to the first, drops the property values equal to the system property they name.
void StripSatisfiedConditions(IList& propertyValues) {
  // Going backwards keeps the indexes still to be visited valid after a Delete. Unlike in
  // MatchesSystemProperties, an empty system property does not count as a match for a non-empty
  // value: such a row passes selection, yet stays here as a value for the component.
  for (int32_t i = propertyValues.Size() - 1; i >= 0; --i) {
    auto value = QueryAs<IPropertyValueDef>(propertyValues.Get(i));
    if (value && SameText(value->Get_Value(), SystemProperties().Get(value->Get_PropertyName()))) propertyValues.Delete(i);
  }
}
}  // namespace

// --- TComponentExtensionDefImpl ---

TComponentExtensionDefImpl::TComponentExtensionDefImpl(IComponentExtension& extension, IEventedObjectDef& definition)
    : componentName_(extension.Get_ComponentName()),
      handlerConnections_(MakeCom<TArrayList>()),
      aspectConnections_(MakeCom<TArrayList>()),
      propertyValues_(MakeCom<TArrayList>()),
      initializationConnections_(MakeCom<TArrayList>()) {
  // Disabled connections are dropped before copying. The rest are split by connection point, so a
  // connection on the initialization point appears in Get_InitializationConnections and not among
  // the ordinary handlers.
  for (auto& connection : ItemsOf<IControllerConnectionDef>(definition.GetHandlerConnections().Get())) {
    if (connection->Get_Disabled()) continue;
    auto copy = MakeCom<TControllerConnectionDefImpl>(connection.Get());
    IList& target = SameText(connection->Get_ConnectionPointName(), kComponentInitializationPoint)
                        ? *initializationConnections_
                        : *handlerConnections_;
    target.Add(ComPtr<IUnknown>(static_cast<IControllerConnectionDef*>(copy.Get())));
  }
  // The new reference is taken while the temporary copy is still alive, so the list becomes the
  // owner of the copy.
  for (auto& aspect : ItemsOf<IAspectConnectDef>(definition.GetAspectConnections().Get()))
    if (!aspect->Get_Disabled())
      aspectConnections_->Add(ComPtr<IUnknown>(static_cast<IAspectConnectDef*>(MakeCom<TAspectConnectDefImpl>(aspect.Get()).Get())));
  // Just the name and the value are carried over; property values have no disabled test, unlike
  // the two kinds of connections above.
  for (auto& value : ItemsOf<IPropertyValueDef>(definition.GetPropertyValues().Get()))
    propertyValues_->Add(ComPtr<IUnknown>(
        static_cast<IPropertyValueDef*>(MakeCom<TPropertyValueDefImpl>(value->Get_PropertyName(), value->Get_Value()).Get())));
}

ComPtr<IList> TComponentExtensionDefImpl::Get_ExtensionItems() { return MakeCom<TArrayList>(); }

// --- the factory ---

bool TBlockDescriptorsFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                                  IParamValues*) {
  // Cleared first so that a failed search does not leave the caller's earlier object in place.
  object.Reset();
  return FindRow(name, iid, object);
}

// --- the maps ---

bool MatchesSystemProperties(IList* conditions, std::optional<int32_t> systemType) {
  // With no conditions the result stays true, so an unconditional row holds unless its system type
  // says otherwise.
  bool result = true;
  bool systemTypeSeen = false;
  // The loop does not stop at the first failed condition, because a condition on the system type
  // may come later and decides whether the systemType argument is used at all.
  for (auto& condition : ItemsOf<IPropertyValueDef>(conditions)) {
    const std::string name = condition->Get_PropertyName();
    const std::string value = SystemProperties().Get(name);
    if (name == kSystemType) systemTypeSeen = true;
    // A system property that is empty does not fail the row: a condition asking for "1" passes
    // while the property is unset, and fails once it reads "0".
    result = result && (value.empty() || SameText(value, condition->Get_Value()));
  }
  if (systemTypeSeen || !systemType) return result;
  const std::string current = SystemProperties().Get(kSystemType);
  // For types 1 to 3 the comparison replaces the result of the conditions. With type 2 and the
  // system at "УРМ" the row holds even if another condition failed; with type 3 it does not hold
  // even if all of them passed. An empty current type fails all three, and the texts must match in
  // letter case.
  switch (*systemType) {
    case 1: return current == "Бюджет";
    case 2: return current == "УРМ";
    case 3: return current == "СерверУРМ";
    default: return result;
  }
}

ComPtr<IList> SelectActiveComponentDefs(IList* rows) {
  auto active = MakeCom<TArrayList>();
  for (int32_t i = 0; rows && i < rows->Size(); ++i) {
    ComPtr<IUnknown> item = rows->Get(i);
    auto row = QueryAs<IConditionalComponentDef>(item);
    auto entity = QueryAs<IEntity>(item);
    // Items lacking either interface are skipped. The switch is compared as text, so "0" or an
    // empty value leaves the row on.
    if (!row || !entity || entity->Get_AttributeValue("Отключить").AsString() == "1") continue;
    std::optional<int32_t> systemType;
    // Replacement rows do not have this interface and keep systemType unset, so their conditions
    // alone decide.
    if (auto extension = QueryAs<IComponentExtensionDef>(item)) systemType = extension->Get_SystemType();
    // The original item is added, not a copy, so the builders can still query its other
    // interfaces.
    if (MatchesSystemProperties(row->Get_Conditions().Get(), systemType)) active->Add(item);
  }
  return active;
}

// Values are boxed because the map holds objects, not texts.
ComPtr<IStringKeyMap> BuildConditionValuesMap(IList* propertyValues) {
  auto map = MakeCom<TStringKeyMap>();
  for (auto& value : ItemsOf<IPropertyValueDef>(propertyValues))
    map->Put(value->Get_PropertyName(), PackValue(Variant(value->Get_Value())));
  return map;
}

// The map is keyed by the replaced name, while the stored object carries the replacing one. The
// condition values are put into a map now, so later use does not have to query the condition rows
// again.
ComPtr<IStringKeyMap> BuildComponentReplacementMap(IList* rows) {
  auto map = MakeCom<TStringKeyMap>();
  for (auto& row : ItemsOf<IComponentReplacementDef>(rows))
    map->Put(row->Get_ReplacedName(),
             ComPtr<IUnknown>(static_cast<IComponentReplacement*>(
                 MakeCom<TComponentReplacementDefImpl>(row->Get_ReplacingName(), row->Get_KeepOldHandlers(),
                                                       BuildConditionValuesMap(row->Get_Conditions().Get()))
                     .Get())));
  return map;
}

ComPtr<IStringKeyMap> BuildComponentExtensionMap(IList* rows) {
  auto map = MakeCom<TStringKeyMap>();
  for (int32_t i = 0; rows && i < rows->Size(); ++i) {
    auto extension = QueryAs<IComponentExtension>(rows->Get(i));
    auto definition = QueryAs<IEventedObjectDef>(rows->Get(i));
    if (!extension || !definition) continue;
    // The copy has to come before the stripping: GetPropertyValues on it returns its own list,
    // whereas the row's list comes from the metadata.
    auto item = MakeCom<TComponentExtensionDefImpl>(*extension, *definition);
    StripSatisfiedConditions(*item->GetPropertyValues());
    const std::string name = item->Get_ComponentName();
    // The first extension of a component finds no list and creates one; later ones join it. Two
    // rows for component A and one for B give two entries, with lists of two and one.
    auto list = QueryAs<IList>(map->Get(name));
    if (!list) {
      list = MakeCom<TArrayList>();
      // The map and the local pointer share one list, so the Add below is seen through the map
      // without a second Put.
      map->Put(name, list);
    }
    list->Add(ComPtr<IUnknown>(static_cast<IEventedObjectDef*>(item.Get())));
  }
  return map;
}

// The layer names are the same constants that the child queries and DescriptorByReference use. The
// row classes must keep the interfaces asked for there, or the typed lookups stop finding them.
void RegisterBlockDescriptorsDef() {
  RegisterEntityListClass<TBlockDescriptorDefList>(kBlockDescriptorsLayer);
  RegisterEntityListClass<TComponentReplacementDefList>(kComponentReplacementsLayer);
  RegisterEntityListClass<TBlockDefList>(kSystemStructureLayer);
  RegisterEntityListClass<TBlockDependencyDefList>(kBlockDependenciesLayer);
  RegisterEntityListClass<TComponentExtensionDefList>(kComponentExtensionsLayer);
  ObjectFactory()->RegisterFactory(kBlockDescriptorsFactoryName, MakeCom<TBlockDescriptorsFactory>(), "");
}

}  // namespace mv
