#pragma once
// Services of the host project the task documents form and the flat layer view ask for beyond
// the document forms' (documents/uHostInterfaces.h, documents/uHierarchicalHostItf.h): the
// host's numbered parameter panel, the edit masks of its classifiers and the layer parameter of
// its panel. A host answers the ones it has; each form says at each use what it does without one.
// Threads: the host's GUI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/uComPtr.h"
#include "platform/com/uUnknown.h"
#include "platform/com/uVariant.h"
#include "platform/tarvel5/uVariables.h"

namespace mv::tasks {

// The host's parameter panel, its parameters known by number.
struct ISharedParamsPanel : virtual IUnknown {
  MV_INTERFACE("{8A3E51C7-2D94-4F06-B1A8-6C0E97D3F25B}", IUnknown);
  // The value text of parameter `id`; "" when the panel has none or it is empty.
  virtual std::string ParamValue(int32_t id) = 0;
  // Whether the parameter's check mark is set (false when the panel has no such parameter).
  virtual bool ParamCheck(int32_t id) = 0;
  // Marks the parameter as used by the list shown; ResetColors clears every mark.
  virtual void HighlightParam(int32_t id) = 0;
  virtual void ResetColors() = 0;
  // Enables or disables the parameters; numbers the panel does not hold are passed over.
  virtual void SetEnabledParams(const std::vector<int32_t>& ids, bool enabled) = 0;
};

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
