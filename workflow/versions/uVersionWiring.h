#pragma once
// ConnectVersionControllersToLayer: gives a layer (a prototype the layers manager builds, or a
// control layer being calculated) the version machinery of the mode in force, each controller a
// new instance. The new mode serves versioned layers of the shared layer data or of "CalcData":
// the version restriction, the version passing (default strategy), new-record stamping, the
// extended and the version context, and the refusal of edits and inserts while all versions are
// shown. The old mode gives every layer its restriction, passing and stamping. The layers of the
// system properties and of the fixed restrictions get none.

#include "engine/layer/uLayerItf.h"

namespace mv {

void ConnectVersionControllersToLayer(ILayer* layer);

}  // namespace mv
