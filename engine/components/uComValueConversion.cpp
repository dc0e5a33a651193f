#include "engine/components/uComValueConversion.h"

#include "engine/layer/uLayerImplementatorItf.h"
#include "platform/belmaro/uParamValues.h"

namespace mv {

Variant NativeToComVariant(const Variant& value) { return NativeToComVariantInto(value, Variant::Null()); }

Variant NativeToComVariantInto(const Variant& value, const Variant& existing) {
  if (!value.IsUnknown()) return value;
  ComPtr<IUnknown> object = value.AsUnknown();
  if (!object) return value;
  if (auto layer = object.As<ILayerImplementator>()) return layer->GetImplementator();
  if (auto params = object.As<IParamValues>()) {
    auto target = existing.IsUnknown() ? existing.AsInterface<IVariables>() : ComPtr<IVariables>();
    return Variant(ParamValuesToVariables(params.Get(), std::move(target)));
  }
  if (auto map = object.As<IInterfaceMap>()) return Variant(InterfaceMapToVariables(map.Get()));
  if (auto source = object.As<IComValueSource>()) return source->GetComValue();
  return value;
}

Variant ComToNativeVariant(const Variant& value) { return ComToNativeVariantInto(value, Variant::Null()); }

Variant ComToNativeVariantInto(const Variant& value, const Variant& existing) {
  if (!value.IsUnknown()) return value;
  ComPtr<IUnknown> object = value.AsUnknown();
  if (!object) return value;
  if (auto layer = object.As<ILayerImplementator>()) return layer->GetNativeLayer();
  if (auto variables = object.As<IVariables>()) {
    auto target = existing.IsUnknown() ? existing.AsInterface<IParamValues>() : ComPtr<IParamValues>();
    return Variant(VariablesToParamValues(variables.Get(), std::move(target)));
  }
  return value;
}

ComPtr<IVariables> ParamValuesToVariables(IParamValues* params, ComPtr<IVariables> target) {
  if (!target) target = CoVariables::Create();
  for (const auto& name : params->Names())
    target->Set(name, NativeToComVariantInto(params->Get_Value(name), target->Get(name)));
  return target;
}

ComPtr<IParamValues> VariablesToParamValues(IVariables* variables, ComPtr<IParamValues> target) {
  if (!target) target = MakeCom<TParamValues>();
  for (int32_t i = 0; i < variables->Count(); ++i) {
    const std::string name = variables->NameAt(i);
    target->Set_Value(name, ComToNativeVariantInto(variables->ValueAt(i), target->Get_Value(name)));
  }
  return target;
}

ComPtr<IVariables> InterfaceMapToVariables(IInterfaceMap* map, ComPtr<IVariables> target) {
  if (!target) target = CoVariables::Create();
  for (int32_t i = 0; i < map->Count(); ++i) target->Set(map->Key(i), NativeToComVariant(Variant(map->Value(i))));
  return target;
}

}  // namespace mv
