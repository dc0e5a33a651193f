#pragma once
// TBaseObject: the base class of the system's objects. It answers IObject and IObjectPropsAccessor
// and gives every subclass named properties through a per-class property table:
//
//   const PropertyTable& TMyObject::Properties() const {
//     static const PropertyTable table = PropertyTable(TBaseObject::Properties())
//         .Add<TMyObject>("Имя", pkString, [](TMyObject& o) { return Variant(o.name_); },
//                         [](TMyObject& o, const Variant& v) { o.name_ = v.AsString(); });
//     return table;
//   }
//
// Property names compare without regard to case.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uComObject.h"

namespace mv {

class TBaseObject;

struct PropertyDef {
  std::string name;
  PropKind kind;
  std::function<Variant(TBaseObject&)> get;
  std::function<void(TBaseObject&, const Variant&)> set;  // empty: read-only
};

class PropertyTable {
 public:
  PropertyTable() = default;

  template <class T, class Getter>
  PropertyTable& Add(std::string name, PropKind kind, Getter get) {
    return AddDef({std::move(name), kind, [get](TBaseObject& o) { return Variant(get(static_cast<T&>(o))); }, {}});
  }
  template <class T, class Getter, class Setter>
  PropertyTable& Add(std::string name, PropKind kind, Getter get, Setter set) {
    return AddDef({std::move(name), kind, [get](TBaseObject& o) { return Variant(get(static_cast<T&>(o))); },
                   [set](TBaseObject& o, const Variant& v) { set(static_cast<T&>(o), v); }});
  }

  const PropertyDef* Find(std::string_view name) const;
  const std::vector<PropertyDef>& All() const { return defs_; }

 private:
  PropertyTable& AddDef(PropertyDef def);
  std::vector<PropertyDef> defs_;
  // Name (any case) -> position in defs_: properties are asked for by name on every use.
  std::unordered_map<std::string, size_t, TextHashNoCase, TextEqualNoCase> positions_;
};

class TBaseObject : public ComImplements<ComObjectRoot, IObject, IObjectPropsAccessor> {
 public:
  TBaseObject() = default;
  TBaseObject(const TBaseObject& other);

  // IObject
  bool Equals(IObject* other) override;  // identity
  std::string ToString() override;       // the class name
  void Finalize() override;
  ComPtr<IObject> Clone() override;  // raises ENotImplemented unless a subclass can copy itself
  int32_t HashCode() override;       // identity
  std::string GetClass() override;
  std::string GetInternalObjectName() override;
  void SetInternalObjectName(const std::string& name) override;

  // The named-property protocol subclasses override.
  virtual bool Finalized();
  // Public name to internal name (no mapping by default).
  virtual std::string MapPropName(const std::string& name);
  // Null for a name the object does not have.
  virtual Variant Get_PropValue(const std::string& name);
  // Raises EIllegalArgumentException for a name the object does not have or cannot write.
  virtual void Set_PropValue(const std::string& name, const Variant& value);
  // An accessor that serves the named property's own properties, if the object overrides one.
  virtual bool CheckOverridingAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor);
  // One description (AccPropParams names) per property of the table, in table order.
  virtual ComPtr<IList> EnumProps();

  // IObjectPropsAccessor over the protocol above.
  Variant GetPropValue(const std::string& name) override;
  void SetPropValue(const std::string& name, const Variant& value) override;
  bool GetPropAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor) override;
  ComPtr<IList> EnumPropsList() override;

  // The class name without namespace ("TLayer"), for messages and GetClass.
  std::string ClassName() const;

 protected:
  virtual const PropertyTable& Properties() const;
  // The value of the table's property under a name already mapped (MapPropName); null when none.
  Variant TablePropValue(const std::string& mappedName);

 private:
  bool finalized_ = false;
  std::string internalName_;
};

// A property description as EnumProps lists it.
ComPtr<IParamValues> MakePropDescription(const std::string& name, PropKind kind, const Variant& value);

}  // namespace mv
