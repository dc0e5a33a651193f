/*
 * Maps property access by name onto the current record of a layer's dataset; the dataset is
 * fetched from the layer at each call and not stored here.
 */
#include "engine/layer/uDatasetFieldsAccessor.h"

#include "platform/belmaro/uCollections.h"

namespace mv {

Variant TDatasetFieldsAccessor::GetPropValue(const std::string& name) {
  const TField* field = layer_->GetData()->FindField(name);
  // The lookup tolerates an unknown name, while SetPropValue uses the raising one, so a mistyped
  // name reads as Null but cannot be written silently.
  return field ? field->Value() : Variant::Null();
}

void TDatasetFieldsAccessor::SetPropValue(const std::string& name, const Variant& value) {
  layer_->GetData()->FieldByName(name).SetValue(value);
}

bool TDatasetFieldsAccessor::GetPropAccessor(const std::string&, ComPtr<IObjectPropsAccessor>& accessor) {
  // Field values offer no nested accessor; the output is cleared so that the caller does not go on
  // with an old one.
  accessor.Reset();
  return false;
}

ComPtr<IList> TDatasetFieldsAccessor::EnumPropsList() {
  auto list = MakeCom<TArrayList>();
  const TStaticSet& data = *layer_->GetData();
  for (int i = 0; i < data.FieldCount(); ++i)
    list->Add(MakePropDescription(data.Fields(i).FieldName(), pkObject, data.Fields(i).Value()));
  return list;
}

}  // namespace mv
