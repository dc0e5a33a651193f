#include "platform/host/uAblLateBinding.h"

#include <typeinfo>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/belmaro/uDispatchTable.h"
#include "platform/host/uAblErrors.h"
#include "platform/host/uAblNativeLibraries.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

// The members of variables collections, over either kind of collection.
Variant ValueOf(IParamValues& c, const std::string& name) { return c.Get_Value(name); }
Variant ValueOf(IVariables& c, const std::string& name) { return c.Get(name); }
void PutValue(IParamValues& c, const std::string& name, const Variant& value) { c.Set_Value(name, value); }
void PutValue(IVariables& c, const std::string& name, const Variant& value) { c.Set(name, value); }
bool HoldsValue(IParamValues& c, const std::string& name) { return c.HasValue(name); }
bool HoldsValue(IVariables& c, const std::string& name) { return c.Has(name); }

template <class Collection>
const TDispatchTable<Collection>& VariablesMembers() {
  static const auto table =
      TDispatchTable<Collection>()
          .Property(
              "Значение", 1, [](Collection& c, std::span<Variant> a) { return ValueOf(c, a[0].AsString()); },
              [](Collection& c, std::span<Variant> a, const Variant& v) { PutValue(c, a[0].AsString(), v); })
          .Method("ПараметрСуществует", 1, 1,
                  [](Collection& c, std::span<Variant> a) { return Variant(HoldsValue(c, a[0].AsString())); });
  return table;
}

// Calls the member when the object is a collection of that kind and the name is one of its
// members; false otherwise.
template <class Collection>
bool InvokeMemberOf(IUnknown* object, std::string_view name, DispatchKind kind, std::vector<Variant>& args,
                    Variant& result) {
  auto collection = QueryAs<Collection>(object);
  if (!collection || !VariablesMembers<Collection>().Has(name)) return false;
  result = VariablesMembers<Collection>().Invoke(*collection, name, kind, args);
  return true;
}

bool InvokeVariablesMember(IUnknown* object, std::string_view name, DispatchKind kind, std::vector<Variant>& args,
                           Variant& result) {
  return InvokeMemberOf<IParamValues>(object, name, kind, args, result) ||
         InvokeMemberOf<IVariables>(object, name, kind, args, result);
}

// The object a call by name reaches: the value's own, or the one a library object wrapper holds
// (kept alive by `unwrapped`). The value itself is borrowed: its holder keeps it for the call,
// and each path below takes its own reference through the interface it asks for.
IUnknown* ObjectOf(const Variant& value, std::string_view name, Variant& unwrapped) {
  const Variant* object = &value;
  if (AsAblNativeObject(value)) object = &(unwrapped = AblUnwrap(value));
  if (object->IsNullOrEmpty())
    throw EAblError("Обращение к \"" + std::string(name) + "\" у пустого объекта (nil)", E_POINTER);
  IUnknown* unknown = object->IfUnknown();
  if (!unknown)
    throw EAblError("Обращение к \"" + std::string(name) + "\" у значения, которое не является объектом: \"" +
                        object->AsString() + "\"",
                    DISP_E_TYPEMISMATCH);
  return unknown;
}

[[noreturn]] void NoMember(std::string_view name) {
  throw EAblError("Объект не имеет члена \"" + std::string(name) + "\"", DISP_E_MEMBERNOTFOUND);
}

// Calls the member through the object's dispatch table when it has one holding the name (the ID
// the site learnt, or found now); false when it has none. `own` is the object the script holds
// (not a wrapper's): only then may the site remember it.
bool InvokeTableMember(IUnknown* object, bool own, std::string_view name, std::vector<Variant>& args,
                       TAblLateSite* site, Variant& result) {
  auto tableObject = QueryAs<IDispatchTableObject>(object);
  if (!tableObject) return false;
  const TDispatchMembers& table = tableObject->DispatchTable();
  int32_t id = site ? site->IdIn(table.Serial()) : 0;
  if (id == 0) {
    id = table.IdOf(name);
    if (id == DISPID_UNKNOWN) return false;
    if (site) site->Learn(table.Serial(), id);
  }
  if (site && own) site->Remember(object, tableObject.Get(), id);
  result = tableObject->InvokeMember(id, DispatchKind::MethodOrPropertyGet, args);
  return true;
}

const void* ClassOf(IUnknown* object) { return &typeid(*object); }

}  // namespace

TAblLateSite::TTarget TAblLateSite::Recall(IUnknown* object) const {
  if (!object) return {};
  const uint32_t before = version_.load(std::memory_order_acquire);
  if ((before & 1) != 0 || object_.load(std::memory_order_relaxed) != object) return {};
  const TTarget target{target_.load(std::memory_order_relaxed), id_.load(std::memory_order_relaxed)};
  const void* cls = class_.load(std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_acquire);
  if (version_.load(std::memory_order_relaxed) != before || cls != ClassOf(object)) return {};
  return target;
}

void TAblLateSite::Remember(IUnknown* object, IDispatchTableObject* target, int32_t id) {
  uint32_t before = version_.load(std::memory_order_relaxed);
  // Another thread writing: let it; this call is remembered next time.
  if ((before & 1) != 0 || !version_.compare_exchange_strong(before, before + 1, std::memory_order_acquire)) return;
  std::atomic_thread_fence(std::memory_order_release);
  object_.store(object, std::memory_order_relaxed);
  class_.store(ClassOf(object), std::memory_order_relaxed);
  target_.store(target, std::memory_order_relaxed);
  id_.store(id, std::memory_order_relaxed);
  version_.store(before + 2, std::memory_order_release);
}

Variant AblLateCall(const Variant& objectValue, std::string_view name, std::vector<Variant>& args, TAblLateUse use,
                    TAblLateSite* site) {
  if (site)
    if (const TAblLateSite::TTarget known = site->Recall(objectValue.IfUnknown()); known.object) {
      AblUnwrapAll(args);
      return known.object->InvokeMember(known.id, DispatchKind::MethodOrPropertyGet, args);
    }
  Variant unwrapped;
  IUnknown* object = ObjectOf(objectValue, name, unwrapped);
  AblUnwrapAll(args);
  if (Variant result; InvokeTableMember(object, unwrapped.IsEmpty(), name, args, site, result)) return result;
  if (auto dispatch = QueryAs<IDispatch>(object); dispatch && dispatch->HasMember(name))
    return dispatch->Invoke(name, DispatchKind::MethodOrPropertyGet, args);
  if (Variant result; InvokeVariablesMember(object, name, DispatchKind::MethodOrPropertyGet, args, result))
    return result;
  if (auto accessor = QueryAs<IObjectPropsAccessor>(object); accessor && args.empty() && use == TAblLateUse::Value)
    return accessor->GetPropValue(std::string(name));
  NoMember(name);
}

void AblLatePut(const Variant& objectValue, std::string_view name, std::vector<Variant>& args) {
  Variant unwrapped;
  IUnknown* object = ObjectOf(objectValue, name, unwrapped);
  AblUnwrapAll(args);
  if (auto dispatch = QueryAs<IDispatch>(object); dispatch && dispatch->HasMember(name)) {
    dispatch->Invoke(name, DispatchKind::PropertyPut, args);
    return;
  }
  if (Variant ignored; InvokeVariablesMember(object, name, DispatchKind::PropertyPut, args, ignored)) return;
  if (auto accessor = QueryAs<IObjectPropsAccessor>(object); accessor && args.size() == 1) {
    accessor->SetPropValue(std::string(name), args[0]);
    return;
  }
  NoMember(name);
}

}  // namespace mv
