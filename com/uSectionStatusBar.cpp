/*
 * Converts the panels to nested variant arrays, five values to a panel, with the enums sent as
 * their integer values; no panels give an empty array.
 */
#include "com/uSectionStatusBar.h"

namespace mv {

Variant TStatusBarWrapper::PanelArray() const {
  std::vector<Variant> items;
  items.reserve(panels.size());
  for (const TStatusPanel& panel : panels)
    items.push_back(Variant::MakeArray({Variant(panel.text), Variant(panel.width),
                                        Variant(static_cast<int32_t>(panel.alignment)),
                                        Variant(static_cast<int32_t>(panel.bevel)),
                                        Variant(static_cast<int32_t>(panel.style))}));
  return Variant::MakeArray(std::move(items));
}

}  // namespace mv
