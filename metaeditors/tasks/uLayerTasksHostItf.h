#pragma once
// Services of the host project the task documents form and the flat layer view ask for beyond
// the document forms' (documents/uHostInterfaces.h, documents/uHierarchicalHostItf.h): the
// host's numbered parameter panel (platform/host/uSharedParamsPanelItf.h), the edit masks of its
// classifiers and the layer parameter of its panel (the panel object "spLayer" answers it). A
// host answers the ones it has; each form says at each use what it does without one.
// Threads: the host's GUI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/uComPtr.h"
#include "platform/com/uUnknown.h"
#include "platform/com/uVariant.h"
#include "platform/host/uSharedParamsPanelItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv::tasks {

// The edit masks of the host's classifiers ("999.999.999.99.9").
struct IClsMasks : virtual IUnknown {
  MV_INTERFACE("{D62F0B84-7E1A-4C39-9A57-3B8E14C6F0D2}", IUnknown);
  // The edit mask of classifier `classifier`; "" when the host does not know it.
  virtual std::string EditMask(int32_t classifier) = 0;
};

// The layer parameter of the host's panel: which layer the panel restricts, and its restriction.
struct ILayerParamPanel : virtual IUnknown {
  MV_INTERFACE("{4F1C9D26-B83A-4E7D-95C0-7A2E6D1B38F4}", IUnknown);
  // The layer chosen on the panel: its ID, or Null when none is.
  virtual Variant LayerId() = 0;
  // Removes the parameters added for a layer.
  virtual void ClearParams() = 0;
  // Adds the layer parameter: "LayerID", "ReadOnly", "FirstIndex" (optional) and
  // "HandlersParams" (variables holding "Параметры", the names of the dependent parameters).
  virtual void AddLayerParamEx(IVariables* params) = 0;
  // The restriction the panel's parameters give for the layer (a new collection).
  virtual ComPtr<IVariables> Condition() = 0;
};

}  // namespace mv::tasks
