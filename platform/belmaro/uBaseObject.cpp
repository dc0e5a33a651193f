/*
 * Serves an object's properties by name. A read or write through IObjectPropsAccessor goes to the
 * virtual Get_PropValue or Set_PropValue, which maps the name, finds it in the table the subclass
 * returns from Properties and calls the getter or setter stored there. The table keeps its
 * definitions in a vector for order and an index by name for lookup.
 */
#include "platform/belmaro/uBaseObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"

namespace mv {

// The pointer leads into the vector, so adding another property may invalidate it.
const PropertyDef* PropertyTable::Find(std::string_view name) const {
  auto it = positions_.find(name);
  return it == positions_.end() ? nullptr : &defs_[it->second];
}

PropertyTable& PropertyTable::AddDef(PropertyDef def) {
  if (auto it = positions_.find(def.name); it != positions_.end()) {
    // The index keeps its entry and the definition keeps its position, so EnumProps still lists
    // the property where the base class had it.
    defs_[it->second] = std::move(def);  // a subclass redefines an inherited property in its place
    return *this;
  }
  // The index entry comes first: the size is still the new definition's position, and the name is
  // read before the definition is moved away.
  positions_.emplace(def.name, defs_.size());
  defs_.push_back(std::move(def));
  return *this;
}

// A copy takes over the internal name only; it starts unfinalized, with a newly constructed COM
// base.
TBaseObject::TBaseObject(const TBaseObject& other) : ComImplements(), internalName_(other.internalName_) {}

bool TBaseObject::Equals(IObject* other) { return SameObject(static_cast<IObject*>(this), other); }

std::string TBaseObject::ToString() { return ClassName(); }

void TBaseObject::Finalize() { finalized_ = true; }

ComPtr<IObject> TBaseObject::Clone() {
  throw ENotImplemented(ClassName(), "Объект " + ClassName() + " не поддерживает копирование", "Clone");
}

int32_t TBaseObject::HashCode() {
  // The address is taken through IUnknown, the base shared by the interfaces. Narrowing to 32 bits
  // means different objects may get equal hashes.
  const auto address = reinterpret_cast<uintptr_t>(static_cast<IUnknown*>(this));
  return static_cast<int32_t>(std::hash<uintptr_t>{}(address));
}

std::string TBaseObject::GetClass() { return ClassName(); }
std::string TBaseObject::GetInternalObjectName() { return internalName_; }
void TBaseObject::SetInternalObjectName(const std::string& name) { internalName_ = name; }

bool TBaseObject::Finalized() { return finalized_; }

std::string TBaseObject::MapPropName(const std::string& name) { return name; }

Variant TBaseObject::Get_PropValue(const std::string& name) { return TablePropValue(MapPropName(name)); }

// Expects a mapped name, so an override of Get_PropValue that has already mapped it does not map
// it twice.
Variant TBaseObject::TablePropValue(const std::string& mappedName) {
  const PropertyDef* def = Properties().Find(mappedName);
  return def ? def->get(*this) : Variant::Null();
}

// Messages quote the name as the caller gave it, not the mapped one.
void TBaseObject::Set_PropValue(const std::string& name, const Variant& value) {
  const PropertyDef* def = Properties().Find(MapPropName(name));
  if (!def) throw EIllegalArgumentException(ClassName(), "Свойство \"" + name + "\" не найдено", "Set_PropValue");
  if (!def->set)
    throw EIllegalArgumentException(ClassName(), "Свойство \"" + name + "\" доступно только для чтения", "Set_PropValue");
  def->set(*this, value);
}

bool TBaseObject::CheckOverridingAccessor(const std::string&, ComPtr<IObjectPropsAccessor>& accessor) {
  // Clears whatever the caller's reference held, so false never comes with an old accessor.
  accessor.Reset();
  return false;
}

ComPtr<IList> TBaseObject::EnumProps() {
  auto list = MakeCom<TArrayList>();
  // Runs every getter directly from the table, so values a subclass supplies only by overriding
  // Get_PropValue do not appear here.
  for (const auto& def : Properties().All()) list->Add(MakePropDescription(def.name, def.kind, def.get(*this)));
  return list;
}

Variant TBaseObject::GetPropValue(const std::string& name) { return Get_PropValue(name); }
void TBaseObject::SetPropValue(const std::string& name, const Variant& value) { Set_PropValue(name, value); }
bool TBaseObject::GetPropAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor) {
  return CheckOverridingAccessor(name, accessor);
}
ComPtr<IList> TBaseObject::EnumPropsList() { return EnumProps(); }

// Many calls name their class for a message they may raise: each class's name is demangled once
// per thread.
std::string TBaseObject::ClassName() const {
  thread_local std::unordered_map<std::type_index, std::string> names;
  // Gives the dynamic type; inside a base constructor or destructor that is the base class, not
  // the final one.
  const std::type_index type(typeid(*this));
  if (auto known = names.find(type); known != names.end()) return known->second;
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle returns a malloc buffer, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  const size_t template_at = name.find('<');
  // Looks for "::" no further than the first "<", since template arguments may have their own:
  // "mv::TBox<mv::TItem>" becomes "TBox<mv::TItem>".
  const size_t colon = name.rfind("::", template_at);
  return names.emplace(type, colon == std::string::npos ? name : name.substr(colon + 2)).first->second;
}

const PropertyTable& TBaseObject::Properties() const {
  // Static because callers get a reference that must outlive the call.
  static const PropertyTable none;
  return none;
}

ComPtr<IParamValues> MakePropDescription(const std::string& name, PropKind kind, const Variant& value) {
  auto description = MakeCom<TParamValues>();
  description->Set_Value(AccPropParams::Name, name);
  description->Set_Value(AccPropParams::Kind, static_cast<int32_t>(kind));
  // An empty value is left out, so the description then has only a name and a kind.
  if (!value.IsEmpty()) description->Set_Value(AccPropParams::Value, value);
  return description;
}

}  // namespace mv
