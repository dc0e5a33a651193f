/*
 * The typed accessors are thin views over one store of named values: a setter writes under a
 * column name and the matching getter reads that name back and converts it. A value written by
 * attribute or property name is therefore seen by the typed getter at once. Lists and the aspect
 * reference live in members instead, so they cannot be reached by attribute name. Copying goes
 * through the constructors that take a source interface, and Clone, where a class defines it here,
 * calls that constructor on the object itself.
 */
#pragma once
// In-memory definitions: what code builds itself (pipeline steps, connections made by hand) and
// the detached copies of metadata rows that must outlive their lists. Each is an entity whose
// attributes carry the metadata column names, so a value class and a metadata row read alike.

#include <string>

#include "platform/orvanta/uControllersDefItf.h"
#include "platform/orvanta/uObjectsBindDefItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uParamValues.h"

namespace mv {

// Attributes by name (case-insensitive), also readable and writable as named properties.
class TAbstractEntity : public ComImplements<TBaseObject, IEntity> {
 public:
  TAbstractEntity();

  // Every read in this class except HasAttribute ends here: IsNull, Get_PropValue, Text and
  // Integer all call it.
  Variant Get_AttributeValue(const std::string& name) override { return attributes_->Get_Value(name); }
  // The typed setters and Set_PropValue all write through this method, so an override of it sees
  // each of those writes.
  void Set_AttributeValue(const std::string& name, const Variant& value) override;
  // There is no metadata behind an in-memory entity, so callers get an empty pointer and must
  // check for it.
  ComPtr<IUnknown> Get_Metadata() override { return {}; }
  // Empty text counts as null too, so this is not simply the opposite of HasAttribute, which asks
  // the store about the name itself.
  bool IsNull(const std::string& name) override { return Get_AttributeValue(name).IsNullOrEmpty(); }
  bool HasAttribute(const std::string& name) override { return attributes_->HasValue(name); }

  Variant Get_PropValue(const std::string& name) override { return Get_AttributeValue(name); }
  void Set_PropValue(const std::string& name, const Variant& value) override { Set_AttributeValue(name, value); }

 protected:
  std::string Text(const char* name) { return Get_AttributeValue(name).AsString(); }
  // An attribute that was not set reads as 0, the same as a stored 0: an unset priority is 0 and
  // an unset direction is pdIn.
  int32_t Integer(const char* name) { return Get_AttributeValue(name).AsInt32Or(0); }

 private:
  // Private, so derived classes reach the values only through the accessors above.
  ComPtr<IParamValues> attributes_;
};

// One parameter passing rule, held entirely in five attributes.
class TCallerParamMappingDefImpl : public ComImplements<TAbstractEntity, ICallerParamMappingDef> {
 public:
  TCallerParamMappingDefImpl(const std::string& paramName, const std::string& converterName, int32_t direction,
                             const std::string& sourceString, const std::string& sourceName);
  // The source is read at once and no reference to it is kept; it must not be null.
  explicit TCallerParamMappingDefImpl(ICallerParamMappingDef* source);

  std::string Get_ParamName() override { return Text("ИмяПараметра"); }
  void Set_ParamName(const std::string& name) override { Set_AttributeValue("ИмяПараметра", name); }
  std::string Get_SourceName() override { return Text("ИмяИсточника"); }
  void Set_SourceName(const std::string& name) override { Set_AttributeValue("ИмяИсточника", name); }
  std::string Get_SourceString() override { return Text("СтрокаИсточника"); }
  void Set_SourceString(const std::string& text) override { Set_AttributeValue("СтрокаИсточника", text); }
  // 0 and 1 as stored, anything else 2.
  int32_t Get_Direction() override;
  // Stores the number as given. After Set_Direction(7) the attribute holds 7, while Get_Direction
  // answers 2.
  void Set_Direction(int32_t direction) override { Set_AttributeValue("Направление", direction); }
  std::string Get_ConverterName() override { return Text("ИмяКонвертера"); }
  void Set_ConverterName(const std::string& name) override { Set_AttributeValue("ИмяКонвертера", name); }
  // The copy carries the five typed attributes only; others set by name on this object are not
  // taken along.
  ComPtr<IObject> Clone() override { return MakeCom<TCallerParamMappingDefImpl>(this); }
};

// A list of detached copies of ICallerParamMappingDef items (empty for none).
ComPtr<IList> CopyParamMappings(IList* mappings);

// Ties a controller to a connection point of an object. The scalars are attributes, while the
// parameter mappings are a list owned by the definition.
class TControllerConnectionDefImpl : public ComImplements<TAbstractEntity, IControllerConnectionDef> {
 public:
  TControllerConnectionDefImpl();
  // A detached copy: its own list of copied mappings.
  explicit TControllerConnectionDefImpl(IControllerConnectionDef* source);

  std::string Get_ObjectPath() override { return Text("ПутьКОбъекту"); }
  void Set_ObjectPath(const std::string& path) override { Set_AttributeValue("ПутьКОбъекту", path); }
  std::string Get_ConnectionPointName() override { return Text("ИмяТочкиПодключения"); }
  void Set_ConnectionPointName(const std::string& name) override { Set_AttributeValue("ИмяТочкиПодключения", name); }
  std::string Get_ControllerName() override { return Text("ИмяКонтроллера"); }
  void Set_ControllerName(const std::string& name) override { Set_AttributeValue("ИмяКонтроллера", name); }
  // Returns the live list, not a copy: items added to it become part of this definition.
  ComPtr<IList> Get_ParamMappings() override { return mappings_; }
  // Only a number above zero means disabled, so an unset attribute reads as enabled. The -1 that
  // TAspectConnectDefImpl writes under the same name would read as enabled here, so the raw values
  // are not interchangeable.
  bool Get_Disabled() override { return Integer("Отключено") > 0; }
  void Set_Disabled(bool disabled) override { Set_AttributeValue("Отключено", disabled ? 1 : 0); }
  int32_t Get_Priority() override { return Integer("ПриоритетПодключения"); }
  void Set_Priority(int32_t priority) override { Set_AttributeValue("ПриоритетПодключения", priority); }
  std::string Get_Condition() override { return Text("Условие"); }
  void Set_Condition(const std::string& condition) override { Set_AttributeValue("Условие", condition); }
  ComPtr<IObject> Clone() override { return MakeCom<TControllerConnectionDefImpl>(this); }

 private:
  // Created by both constructors and has no setter, so it is never null.
  ComPtr<IList> mappings_;
};

// One pipeline step built in code, with an empty mapping list to begin with.
class TPipelineControllerDefImpl : public ComImplements<TAbstractEntity, IPipelineStepDef> {
 public:
  TPipelineControllerDefImpl(const std::string& controllerName, const std::string& identifier, int32_t priority,
                             const std::string& condition = {});

  std::string Get_ControllerName() override { return Text("ИмяКонтроллера"); }
  void Set_ControllerName(const std::string& name) override { Set_AttributeValue("ИмяКонтроллера", name); }
  std::string Get_Identifier() override { return Text("Идентификатор"); }
  void Set_Identifier(const std::string& identifier) override { Set_AttributeValue("Идентификатор", identifier); }
  int32_t Get_Priority() override { return Integer("Приоритет"); }
  // The column here is "Приоритет", while connections use "ПриоритетПодключения"; code that reads
  // attributes by name must tell them apart.
  void Set_Priority(int32_t priority) override { Set_AttributeValue("Приоритет", priority); }
  // The step's own list: callers add mappings to it.
  ComPtr<IList> Get_ParamMappings() override { return mappings_; }
  void Set_Condition(const std::string& condition) override { Set_AttributeValue("Условие", condition); }
  std::string Get_Condition() override { return Text("Условие"); }

 private:
  ComPtr<IList> mappings_;
};

// The value is kept as text; turning it into the property's own type is left to whoever applies
// it.
class TPropertyValueDefImpl : public ComImplements<TAbstractEntity, IPropertyValueDef> {
 public:
  TPropertyValueDefImpl(const std::string& name, const std::string& value);

  std::string Get_PropertyName() override { return Text("ИмяСвойства"); }
  void Set_PropertyName(const std::string& name) override { Set_AttributeValue("ИмяСвойства", name); }
  std::string Get_Value() override { return Text("Значение"); }
  void Set_Value(const std::string& value) override { Set_AttributeValue("Значение", value); }
};

class TChildObjectPathDefImpl : public ComImplements<TAbstractEntity, IChildObjectPathDef> {
 public:
  TChildObjectPathDefImpl(const std::string& objectName, const std::string& objectPath);
  // Takes both texts from the source at once and keeps no reference to it, so it must not be null.
  explicit TChildObjectPathDefImpl(IChildObjectPathDef* source);

  std::string Get_ObjectName() override { return Text("ИмяОбъекта"); }
  void Set_ObjectName(const std::string& name) override { Set_AttributeValue("ИмяОбъекта", name); }
  std::string Get_ObjectPath() override { return Text("ПутьКОбъекту"); }
  void Set_ObjectPath(const std::string& path) override { Set_AttributeValue("ПутьКОбъекту", path); }
};

// Describes an aspect attached to a header, with the settings and handler connections that go with
// it. The bind definition and both lists are members, so reading attributes by name does not show
// them.
class TAspectConnectDefImpl : public ComImplements<TAbstractEntity, IAspectConnectDef> {
 public:
  TAspectConnectDefImpl();
  // A detached copy; the aspect's bind definition is shared, settings and connections are copied.
  explicit TAspectConnectDefImpl(IAspectConnectDef* source);

  int32_t Get_HeaderID() override { return Integer("ИДЗаголовка"); }
  void Set_HeaderID(int32_t id) override { Set_AttributeValue("ИДЗаголовка", id); }
  ComPtr<IObjectsBindDef> Get_Aspect() override { return aspect_; }
  // Keeps a reference to the given definition, which may be empty; changes made to that object
  // elsewhere are visible here.
  void Set_Aspect(ComPtr<IObjectsBindDef> aspect) override { aspect_ = std::move(aspect); }
  bool Get_Disabled() override { return Get_AttributeValue("Отключено").AsBoolOr(false); }
  // True is stored as -1 and read back as a boolean, with an unset attribute meaning enabled.
  void Set_Disabled(bool disabled) override { Set_AttributeValue("Отключено", disabled ? -1 : 0); }
  int32_t Get_Priority() override { return Integer("ПриоритетПодключения"); }
  void Set_Priority(int32_t priority) override { Set_AttributeValue("ПриоритетПодключения", priority); }
  ComPtr<IList> Get_PropertyValues() override { return propertyValues_; }
  std::string Get_Context() override { return Text("Контекст"); }
  void Set_Context(const std::string& context) { Set_AttributeValue("Контекст", context); }
  ComPtr<IList> Get_HandlerConnections() override { return handlerConnections_; }

 private:
  ComPtr<IObjectsBindDef> aspect_;
  // Both lists are created by the default constructor, which the copying one delegates to, and
  // have no setters, so they are never null.
  ComPtr<IList> propertyValues_;
  ComPtr<IList> handlerConnections_;
};

}  // namespace mv
