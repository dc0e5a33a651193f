#pragma once
// The free text of a layer: a text the layer keeps for its users, read back exactly as written
// (no trimming, any bytes), empty until written. The layer itself never reads it, and layers made
// from it (clones, layers of a prototype) start without one. Every layer of the engine answers it.

#include <string>

#include "platform/com/uComPtr.h"

namespace mv {

struct ILayerText : virtual IUnknown {
  MV_INTERFACE("{7003C11D-E21D-4082-AD85-787D5788B620}", IUnknown);
  virtual std::string GetText() = 0;
  virtual void SetText(const std::string& text) = 0;
};

}  // namespace mv
