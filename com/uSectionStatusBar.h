#pragma once
// The status-bar panels of a section as data, and the panel array through which the host shows
// them in its frame (IProjectManager.SetStatusBar, platform/host/uHostItf.h): a variant array
// (0 to count - 1) whose element i is the array (0 to 4) of panel i's text, width, alignment,
// bevel and style. Host thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/uVariant.h"

namespace mv {

enum class TPanelAlignment : int32_t { Left = 0, Right = 1, Center = 2 };
enum class TPanelBevel : int32_t { None = 0, Lowered = 1, Raised = 2 };
enum class TPanelStyle : int32_t { Text = 0, OwnerDraw = 1 };

struct TStatusPanel {
  std::string text;
  int32_t width = 50;
  TPanelAlignment alignment = TPanelAlignment::Left;
  TPanelBevel bevel = TPanelBevel::Lowered;
  TPanelStyle style = TPanelStyle::Text;
};

// The panels a section merges into the host's status bar, in order.
struct TStatusBarWrapper {
  std::vector<TStatusPanel> panels;

  Variant PanelArray() const;
};

}  // namespace mv
