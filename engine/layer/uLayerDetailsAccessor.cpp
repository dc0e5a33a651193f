/*
 * Serves a layer's details as named properties, asking the layer on each access and keeping no
 * details here. Listing reads through the same call as a single access, but turns a failure into
 * an entry.
 */
#include "engine/layer/uLayerDetailsAccessor.h"

#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"

namespace mv {

Variant TLayerDetailsAccessor::GetPropValue(const std::string& name) {
  return Variant(layer_->GetDetail(name, false, false));
}

bool TLayerDetailsAccessor::GetPropAccessor(const std::string&, ComPtr<IObjectPropsAccessor>& accessor) {
  accessor.Reset();
  return false;
}

ComPtr<IList> TLayerDetailsAccessor::EnumPropsList() {
  auto list = MakeCom<TArrayList>();
  const std::vector<std::string> names = SplitText(layer_->GetDetailsNames(0), ',');
  // The count caps the names, so a layer that reports zero or a negative number of details lists
  // nothing, however an empty name text splits.
  const size_t count = std::min(names.size(), static_cast<size_t>(std::max(layer_->GetDetailsCount(), 0)));
  for (size_t i = 0; i < count; ++i) {
    const std::string name = Trim(names[i]);
    try {
      list->Add(MakePropDescription(name, kDetailLayerPropKind, GetPropValue(name)));
    } catch (const std::exception&) {
      list->Add(MakePropDescription(name, pkString, Variant("Ошибка при получении детализации!")));
    }
  }
  return list;
}

}  // namespace mv
