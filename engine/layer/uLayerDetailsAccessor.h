#pragma once
// The detail layers of a layer's current record as named properties: what the layer's property
// "Детализация" gives scripts and views, so that "Слой.Детализация.Строки" is the detail
// "Строки" of the current record.
//
// Read: the detail of that name (ILayer::GetDetail); its failure propagates. Write: nothing.
// List: one entry per detail field (types 14 and 19) of kind kDetailLayerPropKind with the
// detail, or, when the detail cannot be had, of kind pkString with "Ошибка при получении
// детализации!" (an entry, not an error: a list shows what it can).

#include "engine/layer/uLayerItf.h"

namespace mv {

// The kind of property descriptions that hold a detail layer.
inline constexpr PropKind kDetailLayerPropKind = static_cast<PropKind>(11);

class TLayerDetailsAccessor : public ComImplements<ComObjectRoot, IObjectPropsAccessor> {
 public:
  explicit TLayerDetailsAccessor(ComPtr<ILayer> layer) : layer_(std::move(layer)) {}
  Variant GetPropValue(const std::string& name) override;
  void SetPropValue(const std::string&, const Variant&) override {}
  bool GetPropAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor) override;
  ComPtr<IList> EnumPropsList() override;

 private:
  ComPtr<ILayer> layer_;
};

}  // namespace mv
