#pragma once
// The way from an automation (script-side) layer object to the engine layer behind it.

#include "platform/com/uVariant.h"

namespace mv {

struct ILayerImplementator : virtual IUnknown {
  MV_INTERFACE("{2FD2B359-9672-4525-9AF6-B1496E9A19A8}", IUnknown);
  // The automation adapter of the layer.
  virtual Variant GetImplementator() = 0;
  // The engine layer itself (its ILayer).
  virtual Variant GetNativeLayer() = 0;
};

}  // namespace mv
