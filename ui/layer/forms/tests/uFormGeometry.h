#pragma once
// What a user would see wrong in the layout of a form: a shown control outside its parent's client
// rectangle, or without width or height.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/controls/uControls.h"

namespace mv::testing {

inline void CollectGeometryFaults(TWinControl& parent, std::vector<std::string>& faults) {
  const QRect client = parent.ClientRect();
  for (TControl* child : parent.Controls()) {
    if (!child->Visible()) continue;
    const QRect bounds = child->BoundsRect();
    const std::string name = (child->Name().empty() ? child->ClassName() : child->Name()) + " in " +
                             (parent.Name().empty() ? parent.ClassName() : parent.Name());
    if (bounds.width() <= 0 || bounds.height() <= 0) faults.push_back(name + ": empty");
    else if (!client.contains(bounds)) faults.push_back(name + ": outside");
    if (auto* inner = dynamic_cast<TWinControl*>(child)) CollectGeometryFaults(*inner, faults);
  }
}

// The faults of every shown control under `root`, as "<control> in <parent>: empty|outside".
inline std::vector<std::string> GeometryFaults(TWinControl& root) {
  std::vector<std::string> faults;
  CollectGeometryFaults(root, faults);
  return faults;
}

}  // namespace mv::testing
