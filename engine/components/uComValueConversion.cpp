#include "engine/components/uComValueConversion.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/layer/uLayerImplementatorItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"

namespace mv {

namespace {
// Collections nest at most this deep; a deeper one is refused like a cycle.
constexpr size_t kMaxCollectionNesting = 200;

// One conversion of a value and everything inside it. It keeps the collections being converted,
// from the outermost, with the name each stands under, so that a collection met again inside
// itself (directly or through another) is refused instead of being converted without end.
class TConversion {
 public:
  Variant ToCom(const Variant& value, const Variant& existing, const std::string& name) {
    if (!value.IsUnknown()) return value;
    ComPtr<IUnknown> object = value.AsUnknown();
    if (!object) return value;
    if (auto layer = object.As<ILayerImplementator>()) return layer->GetImplementator();
    if (auto params = object.As<IParamValues>()) {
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
    const TEntered entered(*this, params, name);
    if (!target) target = CoVariables::Create();
    for (const auto& item : params->Names()) target->Set(item, ToCom(params->Get_Value(item), target->Get(item), item));
    return target;
  }

  ComPtr<IParamValues> VariablesToParams(IVariables* variables, ComPtr<IParamValues> target, const std::string& name) {
    const TEntered entered(*this, variables, name);
    if (!target) target = MakeCom<TParamValues>();
    for (int32_t i = 0; i < variables->Count(); ++i) {
      const std::string item = variables->NameAt(i);
      target->Set_Value(item, ToNative(variables->ValueAt(i), target->Get_Value(item), item));
    }
    return target;
  }

  ComPtr<IVariables> MapToVariables(IInterfaceMap* map, ComPtr<IVariables> target, const std::string& name) {
    const TEntered entered(*this, map, name);
    if (!target) target = CoVariables::Create();
    for (int32_t i = 0; i < map->Count(); ++i)
      target->Set(map->Key(i), ToCom(Variant(map->Value(i)), Variant::Null(), map->Key(i)));
    return target;
  }

 private:
  // Keeps a collection on the trail while its values are converted.
  class TEntered {
   public:
    TEntered(TConversion& conversion, IUnknown* collection, const std::string& name) : conversion_(conversion) {
      conversion_.Enter(collection, name);
    }
    ~TEntered() { conversion_.trail_.pop_back(); }
    TEntered(const TEntered&) = delete;
    TEntered& operator=(const TEntered&) = delete;

   private:
    TConversion& conversion_;
  };

  void Enter(IUnknown* collection, const std::string& name) {
    for (const auto& [entered, _] : trail_)
      if (SameObject(entered, collection))
        throw EBaseException({}, "Коллекция значений содержит саму себя: " + PathTo(name));
    if (trail_.size() >= kMaxCollectionNesting)
      throw EBaseException({}, "Слишком глубокая вложенность коллекций значений (больше " +
                                   std::to_string(kMaxCollectionNesting) + "): " + PathTo(name));
    trail_.emplace_back(collection, name);
  }

  // The names that lead from the outermost collection to `name`, joined with dots.
  std::string PathTo(const std::string& name) const {
    std::string path;
    for (size_t i = 1; i < trail_.size(); ++i) path += trail_[i].second + ".";
    return path + name;
  }

  std::vector<std::pair<IUnknown*, std::string>> trail_;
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
