#pragma once
// TLayerCalculatorAdapter: a layer calculator (totals of a layer's money fields) as
// `ILayerCalculator` (uAutomationAdapters.h). The adapter owns its calculator.

#include <memory>

#include "com/uLayersAdapter.h"

namespace mv {

class TLayerCalculatorAdapter : public TLayersAdapter<TLayerCalculatorAdapter> {
 public:
  TLayerCalculatorAdapter(IAdapterOwner* owner, std::unique_ptr<TLayerCalculator> calculator);
  static const TAutomationTable<TLayerCalculatorAdapter>& AutomationMembers();

 private:
  std::unique_ptr<TLayerCalculator> calculator_;
};

}  // namespace mv
