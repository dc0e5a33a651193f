#pragma once
// The fields of a layer's data as named properties: what the layer's property "Поле" ("Field")
// gives object paths, so that "Слой.Поле.Сумма" reads and writes the current record's "Сумма".

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

class TDatasetFieldsAccessor : public ComImplements<ComObjectRoot, IObjectPropsAccessor> {
 public:
  explicit TDatasetFieldsAccessor(ComPtr<ILayer> layer) : layer_(std::move(layer)) {}
  // The field's value in the current record; Null for a name the data lacks.
  Variant GetPropValue(const std::string& name) override;
  // Raises when the data lacks the field or is not being edited.
  void SetPropValue(const std::string& name, const Variant& value) override;
  bool GetPropAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor) override;
  // One description per field, in the data's order, with its current value.
  ComPtr<IList> EnumPropsList() override;

 private:
  ComPtr<ILayer> layer_;  // kept: the layer owns the data read here
};

}  // namespace mv
