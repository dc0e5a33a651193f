#pragma once
// The run-time parameter of the older parameter panel. Screens only hold it, hand it on and
// replace it; its operations are the panel's.

#include "platform/com/uComPtr.h"

namespace mv {

struct IParamBase : virtual IUnknown {
  MV_INTERFACE("{118B1BFE-2207-445C-8F82-15F12532F51D}", IUnknown);
};

}  // namespace mv
