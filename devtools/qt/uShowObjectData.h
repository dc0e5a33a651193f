#pragma once
// The data display of the object inspector's "Показать свойства": an object's data shown to the
// developer in a modal window.
//
// What has data to show is a layer, reached as the engine layer itself or through its automation
// face (ILayerImplementator): its rows, as they are now (a closed layer shows none), in the layer
// view window (kLayerResultViewName) captioned "Данные слоя \"<alias>\"". Nothing else has data
// to show here.
//
// Failures of the window pass on. Threads: the GUI thread.

#include "platform/com/uUnknown.h"

namespace mv::devtools {

// Shows the object's data; false, showing nothing, when it has none.
bool ShowData(IUnknown* object);

// Shows the data of an object picked in the inspector. A layer is asked for the face it shows
// itself through (ILayerAutomation): the face is shown between the start and the end of a batch
// of changes, so that the layer's handlers see the display as one batch; the end is announced
// also when showing fails. A layer that gives no face, and any other object, is shown itself.
bool ShowObjectData(IUnknown* object);

}  // namespace mv::devtools
