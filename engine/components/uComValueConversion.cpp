/*
 * Converts by asking a value's object which interface it supports. ToCom and ToNative pick the
 * case, and the collection methods walk the entries and call back into them, so nesting is handled
 * by mutual recursion. Each public function starts its own TConversion, whose trail of open
 * collections is shared by the whole recursion; a nested value must therefore go through the same
 * TConversion, since a new one would begin with an empty trail and miss a loop.
 */
#include "engine/components/uComValueConversion.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/layer/uLayerImplementatorItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uValueCollections.h"

namespace mv {

namespace {
// One conversion of a value and everything inside it. It keeps the collections being converted,
// from the outermost, with the name each stands under, so that a collection met again inside
// itself (directly or through another) is refused instead of being converted without end.
class TConversion {
 public:
  // The first interface found decides, so an object that is both a layer and a parameter set
  // crosses as its automation object; reordering the branches changes the result for such objects.
  Variant ToCom(const Variant& value, const Variant& existing, const std::string& name) {
    if (!value.IsUnknown()) return value;
    ComPtr<IUnknown> object = value.AsUnknown();
    if (!object) return value;
    if (auto layer = object.As<ILayerImplementator>()) return layer->GetImplementator();
    if (auto params = object.As<IParamValues>()) {
      // A scalar or Null under the name cannot be filled in place; the target then stays empty and
      // ParamsToVariables creates a collection.
      auto target = existing.IsUnknown() ? existing.AsInterface<IVariables>() : ComPtr<IVariables>();
      return Variant(ParamsToVariables(params.Get(), std::move(target), name));
    }
    if (auto map = object.As<IInterfaceMap>()) return Variant(MapToVariables(map.Get(), {}, name));
    if (auto source = object.As<IComValueSource>()) return source->GetComValue();
    return value;
  }

  Variant ToNative(const Variant& value, const Variant& existing, const std::string& name) {
    if (!value.IsUnknown()) return value;
    ComPtr<IUnknown> object = value.AsUnknown();
    if (!object) return value;
    if (auto layer = object.As<ILayerImplementator>()) return layer->GetNativeLayer();
    if (auto variables = object.As<IVariables>()) {
      auto target = existing.IsUnknown() ? existing.AsInterface<IParamValues>() : ComPtr<IParamValues>();
      return Variant(VariablesToParams(variables.Get(), std::move(target), name));
    }
    return value;
  }

  ComPtr<IVariables> ParamsToVariables(IParamValues* params, ComPtr<IVariables> target, const std::string& name) {
    // Must stand before the loop and live to the end of the method, so that params counts as open
    // while its items are converted. If item А holds a collection whose item Б is params again,
    // the second entry is refused.
    const TCollectionTrail::TEntered entered(trail_, params, name);
    if (!target) target = CoVariables::Create();
    // The target's current value is read before Set replaces it, which lets a nested collection be
    // filled and put back as the same object. Names found only in the target are left alone.
    for (const auto& item : params->Names()) target->Set(item, ToCom(params->Get_Value(item), target->Get(item), item));
    return target;
  }

  ComPtr<IParamValues> VariablesToParams(IVariables* variables, ComPtr<IParamValues> target, const std::string& name) {
    const TCollectionTrail::TEntered entered(trail_, variables, name);
    if (!target) target = MakeCom<TParamValues>();
    for (int32_t i = 0; i < variables->Count(); ++i) {
      const std::string item = variables->NameAt(i);
      target->Set_Value(item, ToNative(variables->ValueAt(i), target->Get_Value(item), item));
    }
    return target;
  }

  ComPtr<IVariables> MapToVariables(IInterfaceMap* map, ComPtr<IVariables> target, const std::string& name) {
    const TCollectionTrail::TEntered entered(trail_, map, name);
    if (!target) target = CoVariables::Create();
    // Null as the existing value makes nested parameters land in new collections, whatever the
    // target held under that key.
    for (int32_t i = 0; i < map->Count(); ++i)
      target->Set(map->Key(i), ToCom(Variant(map->Value(i)), Variant::Null(), map->Key(i)));
    return target;
  }

 private:
  TCollectionTrail trail_;
};
}  // namespace

Variant NativeToComVariant(const Variant& value) { return NativeToComVariantInto(value, Variant::Null()); }

Variant NativeToComVariantInto(const Variant& value, const Variant& existing) {
  return TConversion().ToCom(value, existing, {});
}

Variant ComToNativeVariant(const Variant& value) { return ComToNativeVariantInto(value, Variant::Null()); }

Variant ComToNativeVariantInto(const Variant& value, const Variant& existing) {
  return TConversion().ToNative(value, existing, {});
}

ComPtr<IVariables> ParamValuesToVariables(IParamValues* params, ComPtr<IVariables> target) {
  return TConversion().ParamsToVariables(params, std::move(target), {});
}

ComPtr<IParamValues> VariablesToParamValues(IVariables* variables, ComPtr<IParamValues> target) {
  return TConversion().VariablesToParams(variables, std::move(target), {});
}

ComPtr<IVariables> InterfaceMapToVariables(IInterfaceMap* map, ComPtr<IVariables> target) {
  return TConversion().MapToVariables(map, std::move(target), {});
}

}  // namespace mv
