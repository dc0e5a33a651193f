#pragma once
// Places up to five controls of a container along its edges and in its centre through the
// controls' own alignment (top, bottom, left, right, client). Constraints: "CENTER" (also the
// empty text), "NORTH", "SOUTH", "EAST", "WEST", and the line constraints "BEFORE_FIRST_LINE",
// "AFTER_LAST_LINE", "BEFORE_LINE_BEGINS", "AFTER_LINE_ENDS", which take the place of the north,
// south, and (by the container's reading direction) west and east controls when given. A chosen
// control that is hidden leaves its place empty. The preferred size sums the stored slots
// (centre, north and south heights; centre, west and east widths), visible or not. A placed
// control that is itself a layout container is laid out in turn.
//
// Errors: an unknown constraint raises a plain exception
// "Не могу добавить элеамент раскладки, неизвестное ограничение \"<constraint>\"".

#include <array>

#include "platform/orvanta/uLayoutManager.h"

namespace mv {

class TBorderLayout : public ComImplements<TLayoutManager> {
 public:
  enum TSlot { NORTH, WEST, EAST, SOUTH, CENTER, BEFORE_FIRST_LINE, AFTER_LAST_LINE, BEFORE_LINE_BEGINS, AFTER_LINE_ENDS };

  void AddLayoutControl(ILayoutControl* control, const std::string& constraint) override;
  void RemoveLayoutControl(ILayoutControl* control) override;
  void ClearLayout(ILayoutContainer* container) override;
  std::optional<TDimension> PreferredLayoutSize(ILayoutContainer* container) override;
  void LayoutContainer(ILayoutContainer* container) override;
  ComPtr<ILayoutManager> CreateCopy() override;

  ILayoutControl* Slot(TSlot slot) const { return slots_[slot].Get(); }

 private:
  // The control shown at a position (NORTH, SOUTH, WEST, EAST or CENTER), or nullptr.
  ILayoutControl* Choose(TSlot position, bool leftToRight) const;

  std::array<ComPtr<ILayoutControl>, 9> slots_;
};

}  // namespace mv
