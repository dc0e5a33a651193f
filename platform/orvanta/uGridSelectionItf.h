#pragma once
// IGridSelection: the rows the user marked in a grid view, for controllers that act on them
// without reaching the screens' classes (a grid handed over in a controller's parameters answers
// it).
//
// Threads: the host thread, as every view.

#include <cstdint>
#include <functional>

#include "platform/com/uComObject.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

struct IGridSelection : virtual IUnknown {
  MV_INTERFACE("{D0825754-1AE7-4F43-AC8B-F66056D00EC1}", IUnknown);
  // The number of marked rows; 0 when none is marked.
  virtual int32_t SelectionCount() = 0;
  // Calls `visit` with the grid's dataset positioned on each marked record in view order, on the
  // current record alone when none is marked, then puts the cursor back. What `visit` raises
  // ends the walk and reaches the caller.
  virtual void ForSelection(const std::function<void(TStaticSet&)>& visit) = 0;
};

}  // namespace mv
