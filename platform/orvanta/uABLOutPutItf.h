#pragma once
// The output window of the script language: a log that shows the report lines it is given, in
// the order given. Long runs (key recalculation, data checks) write what they find into one that
// their caller hands them.
//
// Threads: the host thread.

#include <string>

#include "platform/com/uComPtr.h"

namespace mv {

struct IABLOutPut : virtual IUnknown {
  MV_INTERFACE("{38448A23-8D2F-11D4-A531-0000E8D9CBDB}", IUnknown);
  // Shows `text` after what the window holds; line breaks are the caller's.
  virtual void Write(const std::string& text) = 0;
  // Empties the window. A window that keeps no lines has nothing to do.
  virtual void Clear() {}
  // Brings the window into view before a run writes into it.
  virtual void Show() {}
};

}  // namespace mv
