/*
 * Keeps layout controls sorted by alignment X, which is read from the new control just when it is
 * inserted, so a later change of its value does not move it.
 */
#include "ui/framework/uAlignmentOrderedList.h"

#include <algorithm>

namespace mv {

void TAlignmentOrderedList::Insert(ILayoutControl* control) {
  const double x = control->Get_AlignmentX();
  // Strictly greater: 0.5 put into 0, 0.5, 1 lands just before the 1.
  auto place = std::find_if(items_.begin(), items_.end(),
                            [x](const ComPtr<ILayoutControl>& item) { return item->Get_AlignmentX() > x; });
  items_.insert(place, ComPtr<ILayoutControl>(control));
}

void TAlignmentOrderedList::Remove(ILayoutControl* control) {
  auto found = std::find_if(items_.begin(), items_.end(),
                            [control](const ComPtr<ILayoutControl>& item) { return item.Get() == control; });
  if (found != items_.end()) items_.erase(found);
}

}  // namespace mv
