#include "platform/host/uAblLateBinding.h"

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/belmaro/uDispatchTable.h"
#include "platform/host/uAblErrors.h"
#include "platform/host/uAblNativeLibraries.h"

namespace mv {

namespace {

const TDispatchTable<IParamValues>& VariablesMembers() {
  static const auto table =
      TDispatchTable<IParamValues>()
          .Property(
              "Значение", 1, [](IParamValues& p, std::span<Variant> a) { return p.Get_Value(a[0].AsString()); },
              [](IParamValues& p, std::span<Variant> a, const Variant& v) { p.Set_Value(a[0].AsString(), v); })
          .Method("ПараметрСуществует", 1, 1,
                  [](IParamValues& p, std::span<Variant> a) { return Variant(p.HasValue(a[0].AsString())); });
  return table;
}

ComPtr<IUnknown> ObjectOf(const Variant& value, std::string_view name) {
  const Variant object = AblUnwrap(value);
  if (object.IsNullOrEmpty())
    throw EAblError("Обращение к \"" + std::string(name) + "\" у пустого объекта (nil)", E_POINTER);
  if (!object.IsUnknown())
    throw EAblError("Обращение к \"" + std::string(name) + "\" у значения, которое не является объектом: \"" +
                        object.AsString() + "\"",
                    DISP_E_TYPEMISMATCH);
  return object.AsUnknown();
}

[[noreturn]] void NoMember(std::string_view name) {
  throw EAblError("Объект не имеет члена \"" + std::string(name) + "\"", DISP_E_MEMBERNOTFOUND);
}

}  // namespace

Variant AblLateCall(const Variant& objectValue, std::string_view name, std::vector<Variant>& args, TAblLateUse use) {
  const ComPtr<IUnknown> object = ObjectOf(objectValue, name);
  AblUnwrapAll(args);
  if (auto dispatch = object.As<IDispatch>(); dispatch && dispatch->HasMember(name))
    return dispatch->Invoke(name, DispatchKind::MethodOrPropertyGet, args);
  if (auto params = object.As<IParamValues>(); params && VariablesMembers().Has(name))
    return VariablesMembers().Invoke(*params, name, DispatchKind::MethodOrPropertyGet, args);
  if (auto accessor = object.As<IObjectPropsAccessor>(); accessor && args.empty() && use == TAblLateUse::Value)
    return accessor->GetPropValue(std::string(name));
  NoMember(name);
}

void AblLatePut(const Variant& objectValue, std::string_view name, std::vector<Variant>& args) {
  const ComPtr<IUnknown> object = ObjectOf(objectValue, name);
  AblUnwrapAll(args);
  if (auto dispatch = object.As<IDispatch>(); dispatch && dispatch->HasMember(name)) {
    dispatch->Invoke(name, DispatchKind::PropertyPut, args);
    return;
  }
  if (auto params = object.As<IParamValues>(); params && VariablesMembers().Has(name)) {
    VariablesMembers().Invoke(*params, name, DispatchKind::PropertyPut, args);
    return;
  }
  if (auto accessor = object.As<IObjectPropsAccessor>(); accessor && args.size() == 1) {
    accessor->SetPropValue(std::string(name), args[0]);
    return;
  }
  NoMember(name);
}

}  // namespace mv
