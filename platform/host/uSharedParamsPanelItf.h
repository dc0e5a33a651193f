#pragma once
// The host's parameter panel as forms see it when they know its parameters by number: the host
// gives some of its panel's parameters a number of its own (the user name, the document states,
// a personal account, ...), and a form reads them, marks the ones its list used and enables the
// ones it understands. What each number means is the host's; a form uses it only as it says.
// Threads: the host's GUI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/uUnknown.h"

namespace mv {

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

}  // namespace mv
