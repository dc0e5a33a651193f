#pragma once
// TLayerCustomizerAdapter: a layer customizer as `Layers_TLB.ILayerCustomizer`
// (uAutomationAdapters.h).

#include "com/uLayersAdapter.h"

namespace mv {

class TLayerCustomizerAdapter : public TLayersAdapter<TLayerCustomizerAdapter> {
 public:
  TLayerCustomizerAdapter(IAdapterOwner* owner, ComPtr<ILayerCustomizer> customizer);
  static const TAutomationTable<TLayerCustomizerAdapter>& AutomationMembers();

 private:
  ComPtr<ILayerCustomizer> customizer_;
};

}  // namespace mv
