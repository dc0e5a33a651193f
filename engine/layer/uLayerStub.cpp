/*
 * Drops the plain layer pointer when the stub is finalized; from then on its text form carries no
 * layer alias.
 */
#include "engine/layer/uLayerStub.h"

#include "engine/manager/uLayerDescriptionItf.h"

namespace mv {

void TLayerStub::Finalize() {
  layer_ = nullptr;
  TBaseObject::Finalize();
}

std::string TLayerStub::ToString() {
  std::string text = TBaseObject::ToString();
  if (layer_)
    if (ComPtr<ILayerDescription> description = layer_->GetDescription()) text += ": " + description->Get_Alias();
  return text;
}

}  // namespace mv
