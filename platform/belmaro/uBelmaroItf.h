#pragma once
// The interfaces of the base object model that cross every subsystem boundary:
// objects, named-property accessors, parameter collections, lists, maps and object factories.
//
// Inside the process interfaces speak C++ (strings, ComPtr, Variant) and report failures as
// exceptions of the EBaseException family; only the automation surface turns them into HRESULTs.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/uComPtr.h"
#include "platform/com/uVariant.h"

namespace mv {

struct IObject : virtual IUnknown {
  MV_INTERFACE("{B7FF18C1-DABB-4E24-BACC-CAAA907C6439}", IUnknown);
  virtual bool Equals(IObject* other) = 0;
  virtual std::string ToString() = 0;
  // Lets go of what the object holds; the object stays callable and reports itself finalized.
  virtual void Finalize() = 0;
  virtual ComPtr<IObject> Clone() = 0;
  virtual int32_t HashCode() = 0;
  // The class name.
  virtual std::string GetClass() = 0;
  virtual std::string GetInternalObjectName() = 0;
  virtual void SetInternalObjectName(const std::string& name) = 0;
};

struct IIterator : virtual IUnknown {
  MV_INTERFACE("{3E0F8D64-5B0B-4B3C-9A55-2B7D9E1C6A01}", IUnknown);
  virtual bool HasNext() = 0;
  virtual ComPtr<IUnknown> Next() = 0;
  // Removes the item the last Next returned.
  virtual void Remove() = 0;
};

// An iterator over a list that also walks back and changes the list where it stands. Between
// the items: Next and Previous step over one and make it the current one, which Set replaces and
// Remove deletes; Insert puts an item before the cursor (it is no current one).
struct IListIterator : virtual IIterator {
  MV_INTERFACE("{A1611954-5EE8-406F-922F-78E6E00F9C49}", IIterator);
  virtual bool HasPrevious() = 0;
  virtual ComPtr<IUnknown> Previous() = 0;
  // The index of the item Next would return (the list's size at the end).
  virtual int32_t NextIndex() = 0;
  // The index of the item Previous would return (-1 at the start).
  virtual int32_t PreviousIndex() = 0;
  virtual void Insert(ComPtr<IUnknown> item) = 0;
  virtual void Set(ComPtr<IUnknown> item) = 0;
};

// One entry of a map as an iterator over the map hands it out.
struct IMapEntry : virtual IObject {
  MV_INTERFACE("{0B6E2F64-7C1D-4E8B-A1F3-5D9C2B7E4A10}", IObject);
  virtual ComPtr<IObject> GetKey() = 0;
  virtual ComPtr<IObject> GetValue() = 0;
  // Entries handed out by iterators are snapshots: setting the value changes nothing.
  virtual void SetValue(ComPtr<IObject> value) = 0;
};

// An ordered list of objects (scalars travel boxed, see PackValue).
struct IList : virtual IObject {
  MV_INTERFACE("{9E38C6CA-CD08-40F6-9623-4BE45FD59249}", IObject);
  virtual void Add(ComPtr<IUnknown> item) = 0;
  virtual void AddAll(IList* items) = 0;
  virtual ComPtr<IUnknown> Get(int32_t index) = 0;
  virtual void Set(int32_t index, ComPtr<IUnknown> item) = 0;
  virtual void Delete(int32_t index) = 0;
  virtual int32_t IndexOf(IUnknown* item) = 0;
  virtual int32_t Size() = 0;
  virtual bool IsEmpty() = 0;
  virtual void Clear() = 0;
  virtual ComPtr<IIterator> Iterator() = 0;
};

// Objects by text key; keys compare exactly (callers that want case-insensitive keys upper-case them).
struct IStringKeyMap : virtual IObject {
  MV_INTERFACE("{D20D0EE6-691A-433C-BEBC-FCF4517BBB01}", IObject);
  virtual ComPtr<IUnknown> Get(const std::string& key) = 0;
  virtual void Put(const std::string& key, ComPtr<IUnknown> value) = 0;
  virtual bool ContainsKey(const std::string& key) = 0;
  virtual void Remove(const std::string& key) = 0;
  virtual void Clear() = 0;
  virtual int32_t Size() = 0;
  // Values in the order their keys were first put.
  virtual ComPtr<IIterator> Values() = 0;
  virtual std::vector<std::string> Keys() = 0;
};

// Objects by object key: keys compare by Equals and HashCode (boxed scalars by value).
// Entries keep the order their keys were first put.
struct IObjectMap : virtual IObject {
  MV_INTERFACE("{978327EE-54EB-40AD-8D38-D7E8E808F0E4}", IObject);
  // Nil for a key not held.
  virtual ComPtr<IUnknown> Get(IObject* key) = 0;
  // Holds `value` under `key`; the value held before, nil when none.
  virtual ComPtr<IUnknown> Put(ComPtr<IObject> key, ComPtr<IUnknown> value) = 0;
  // Drops the entry; its value, nil when the key was not held.
  virtual ComPtr<IUnknown> Remove(IObject* key) = 0;
  virtual bool ContainsKey(IObject* key) = 0;
  // Whether an entry holds the value (by Equals for objects that answer IObject, else by identity).
  virtual bool ContainsValue(IUnknown* value) = 0;
  virtual void Clear() = 0;
  virtual int32_t Size() = 0;
  virtual bool IsEmpty() = 0;
  // New lists, in entry order: the keys, the values, the entries (IMapEntry snapshots).
  virtual ComPtr<IList> Keys() = 0;
  virtual ComPtr<IList> Values() = 0;
  virtual ComPtr<IList> Entries() = 0;
};

// Named values: the argument of every controller call and event.
// A name not set reads as Null. Typed readers read Null as 0, 0.0, "", false or an empty reference.
struct IParamValues : virtual IObject {
  MV_INTERFACE("{64FDAF60-FB1B-470F-8757-2C3FFE0476B5}", IObject);
  virtual Variant Get_Value(std::string_view name) = 0;
  virtual void Set_Value(std::string_view name, const Variant& value) = 0;
  virtual int32_t Get_AsInteger(std::string_view name) = 0;
  virtual void Set_AsInteger(std::string_view name, int32_t value) = 0;
  virtual double Get_AsFloat(std::string_view name) = 0;
  virtual void Set_AsFloat(std::string_view name, double value) = 0;
  virtual std::string Get_AsString(std::string_view name) = 0;
  virtual void Set_AsString(std::string_view name, const std::string& value) = 0;
  virtual bool Get_AsBoolean(std::string_view name) = 0;
  virtual void Set_AsBoolean(std::string_view name, bool value) = 0;
  virtual ComPtr<IObject> Get_AsObject(std::string_view name) = 0;
  virtual void Set_AsObject(std::string_view name, ComPtr<IObject> value) = 0;
  virtual ComPtr<IUnknown> Get_AsItf(std::string_view name) = 0;
  virtual void Set_AsItf(std::string_view name, ComPtr<IUnknown> value) = 0;
  virtual bool HasValue(std::string_view name) = 0;
  virtual void RemoveValue(std::string_view name) = 0;
  // Copies every value of `source` in (names not in `source` stay).
  virtual void Assign(IParamValues* source) = 0;
  // Names in the order they were first set.
  virtual std::vector<std::string> Names() = 0;
  // The names joined by commas.
  virtual std::string GetNames() = 0;
  virtual void Clear() = 0;
  virtual int32_t GetCount() = 0;
  // The value under `name` (Null for a name not set) where the collection keeps it, without a
  // copy: it holds until the collection is next called. Null from a collection that keeps no
  // values of its own; Get_Value reads those. For readers at every posted row, where a copy of an
  // interface value would count a reference up and down.
  virtual const Variant* PeekValue(std::string_view name) = 0;
};

// Kind codes of property descriptions.
enum PropKind : int32_t {
  pkInteger = 2,
  pkString = 3,
  pkBoolean = 4,
  pkObject = 5,
  pkSubAccessor = 13,
};

// Names of the three values of a property description (a parameter collection).
struct AccPropParams {
  static constexpr const char* Name = "Имя";
  static constexpr const char* Kind = "Вид";
  static constexpr const char* Value = "Значение";
};

// Named properties of an object, read and written by name.
struct IObjectPropsAccessor : virtual IUnknown {
  MV_INTERFACE("{2FB72DDD-F897-4A81-838B-D07DAF94774F}", IUnknown);
  // Null for a name the object does not have.
  virtual Variant GetPropValue(const std::string& name) = 0;
  virtual void SetPropValue(const std::string& name, const Variant& value) = 0;
  // The accessor through which the named property's own properties are reached; false when none.
  virtual bool GetPropAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor) = 0;
  // A list of property descriptions (IParamValues with AccPropParams names).
  virtual ComPtr<IList> EnumPropsList() = 0;
};

struct IRefreshable : virtual IUnknown {
  MV_INTERFACE("{46273014-A107-487C-A5F6-B2E511D08F94}", IUnknown);
  virtual void Refresh() = 0;
};

// Turns a text, read against a source object, into a value.
struct IValueParser : virtual IObject {
  MV_INTERFACE("{903A522B-E035-49C2-B974-0D9FEF326C5C}", IObject);
  virtual Variant Parse(const std::string& text, IUnknown* source) = 0;
};

// Makes or finds objects by name.
struct IObjectFactory : virtual IObject {
  MV_INTERFACE("{B9BD096B-F4C4-43F8-BF0A-76856B12E17C}", IObject);
  // Creation by name alone.
  virtual ComPtr<IUnknown> CreateObject(const std::string& name) = 0;
  // Creates (or finds) the object named `name`; true and the object when it answers `iid`.
  virtual bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                  IParamValues* params = nullptr) = 0;
  // Whether the factory serves the name.
  virtual bool SupportsClass(const std::string& name) = 0;
};

// Registers what a named factory answers.
struct IClassRegistrator : virtual IUnknown {
  MV_INTERFACE("{4B1E7A90-3C5D-4F62-8E1A-9D0B2C3E4F51}", IUnknown);
  // A ready object answered for every lookup of the name (a singleton).
  virtual void RegisterInstance(const std::string& name, ComPtr<IUnknown> instance) = 0;
  // A cloneable object (IObject) whose clone every lookup of the name answers.
  virtual void RegisterPrototype(const std::string& name, ComPtr<IObject> prototype) = 0;
  // A class: every lookup of the name makes a new object.
  virtual void RegisterClass(const std::string& name, std::function<ComPtr<IUnknown>(IParamValues*)> create) = 0;
};

// A factory of named child factories.
struct IDynamicObjectFactory : virtual IObjectFactory {
  MV_INTERFACE("{A1C53ACC-69B4-4FC1-AC01-740BED205434}", IObjectFactory);
  virtual ComPtr<IObjectFactory> FindChild(const std::string& name) = 0;
  // As FindChild, raising EClassNotSupported when nothing answers.
  virtual ComPtr<IObjectFactory> GetChild(const std::string& name) = 0;
  virtual void RegisterClass(const std::string& name, ComPtr<IObjectFactory> child) = 0;
  virtual void UnregisterClass(const std::string& name) = 0;
  virtual std::vector<std::string> GetSupportedClassNames() = 0;
  virtual ComPtr<IClassRegistrator> Registrator() = 0;
};

// Replaces a component name by the one configured to stand in for it, and customizes the object made.
struct IComponentCustomization : virtual IObject {
  MV_INTERFACE("{DC6F9600-DB78-4E83-B962-D6264FA62D8F}", IObject);
  virtual ComPtr<IStringKeyMap> ReplacementMap() = 0;
  virtual ComPtr<IStringKeyMap> ExtensionMap() = 0;
  // The final name for `name`; `keepOldHandlers` from the last replacement met.
  virtual std::string ResolveReplacement(const std::string& name, bool& keepOldHandlers) = 0;
  virtual void Customize(const std::string& name, IUnknown* object) = 0;
  virtual void ReplaceAndCustomize(const std::string& requestedName, const std::string& finalName, IUnknown* object,
                                   bool keepOldHandlers) = 0;
};

// The root factory's extension through which component customization is installed.
struct IComponentCustomizationExtension : virtual IUnknown {
  MV_INTERFACE("{84A66171-EEC5-4736-BE19-046B566A3857}", IUnknown);
  virtual void SetCustomizationProvider(ComPtr<IComponentCustomization> provider, std::function<void()> refresh) = 0;
  virtual ComPtr<IComponentCustomization> CustomizationProvider() = 0;
};

// The process-wide root factory.
struct IDynamicObjectFactoryEx : virtual IDynamicObjectFactory {
  MV_INTERFACE("{6F3B2D10-8E4A-4C7B-9F12-A3B4C5D6E7F8}", IDynamicObjectFactory);
  // A named child factory, with a caption for people.
  virtual void RegisterFactory(const std::string& name, ComPtr<IObjectFactory> factory, const std::string& caption) = 0;
  virtual ComPtr<IDynamicObjectFactory> GetFactory(const std::string& name) = 0;
  virtual std::string FactoryCaption(const std::string& name) = 0;
  // A ready object kept (and owned) under a name.
  virtual void RegisterObject(const std::string& name, ComPtr<IUnknown> object) = 0;
  virtual void UnregisterObject(const std::string& name) = 0;
  // Sends lookups of `name` to the child factory `factoryName`.
  virtual void RegisterRoute(const std::string& name, const std::string& factoryName) = 0;
  // The component-replacement service: the name to use for `name`; `found` when one is configured.
  virtual std::string ReplaceComponentName(const std::string& name, bool& found) = 0;
};

// Applies settings of its own to an object it is handed (a created layer, a component). Kept in
// the object's list of customizers; whoever shows the object runs them.
struct IObjectCustomizer : virtual IObject {
  MV_INTERFACE("{B9E154CA-D541-41B1-AB6E-027DDFCC243D}", IObject);
  virtual void Customize(IUnknown* object) = 0;
};

// A source of contextual properties (added to ContextualProperties): a map from context name
// ("" for the common properties) to a map from property name to a boxed text (TStringValue).
struct IContextualPropertiesSource : virtual IUnknown {
  MV_INTERFACE("{DD5EB6E3-A1C8-45CA-9A1F-41B38F4C6249}", IUnknown);
  // Empty when the source has nothing to offer.
  virtual ComPtr<IStringKeyMap> GetProperties() = 0;
};

// The process-wide contextual properties as an object that scripts hold. A context object names
// its context through its property "Контекст"; nil, or an object without one, is no context.
// Any thread that owns the process's metadata; nothing is locked.
struct IContextualProperties : virtual IUnknown {
  MV_INTERFACE("{8865758B-5433-4D26-BD7B-7AECF842D7AC}", IUnknown);
  // The common value of `name`, or `defaultValue` when no one gives it.
  virtual std::string GetValue(const std::string& name, const std::string& defaultValue) = 0;
  // A common value of the process's own: it wins over the sources and survives Refresh.
  virtual void SetValue(const std::string& name, const std::string& value) = 0;
  // The value valid in the context of `context`: the context's own before the common one.
  virtual std::string GetValueInContext(const std::string& name, IUnknown* context,
                                        const std::string& defaultValue) = 0;
  // A value of the process's own for the context of `context` (the common one without a context).
  virtual void SetValueInContext(const std::string& name, IUnknown* context, const std::string& value) = 0;
  // Every property valid in the context with its value (a boxed text), in name order.
  virtual ComPtr<IStringKeyMap> GetParametersInContext(IUnknown* context) = 0;
  // Reads the sources again on next need.
  virtual void Refresh() = 0;
};

}  // namespace mv
