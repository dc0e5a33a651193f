#pragma once
// The layout controls of a bar, kept in ascending order of their alignment X: a control goes
// after every entry whose alignment X is not greater than its own, so equal values keep the
// order of adding.

#include <vector>

#include "platform/orvanta/uLayoutItf.h"

namespace mv {

class TAlignmentOrderedList {
 public:
  void Insert(ILayoutControl* control);
  // Removes the first entry that is the control; nothing when it is not there.
  void Remove(ILayoutControl* control);
  void Clear() { items_.clear(); }
  const std::vector<ComPtr<ILayoutControl>>& Items() const { return items_; }

 private:
  std::vector<ComPtr<ILayoutControl>> items_;
};

}  // namespace mv
