#pragma once
// The engine's configuration gathered at the layers manager: the system properties loaded from
// the metadata layer "Платформа.Свойства", the fifteen switches of section "Layers" of the host's
// initialisation file, and the manager-level variables.
//
// Threads: host threads; the cached switches are plain process-wide values.

#include <string>

#include "engine/manager/uLayersManagerItf.h"
#include "platform/com/uVariant.h"

namespace mv {

class TLayersManager;

// Sets a system property per row of "Платформа.Свойства" ("Ключ" to "Значение"), in the layer's
// order; nothing when the layer does not exist.
void LoadSystemProperties(TLayersManager& manager);

// The switch `index` (1 to 15) of section "Layers": a boolean, or the text "1" / "" for 7; Null
// outside 1 to 15. `context` is a layer's own request for switch 15 (1 on, -1 off, else none).
// The file is read on first need; switches 11 and 14 are kept once read.
Variant GetLayersIniSetting(TLayersManager& manager, int index, const Variant& context);
// Copies switch 7 to "Debug.SenderSaveXML", and has the file and switches 11 and 14 read again.
void ReloadDebugSettings(TLayersManager& manager);

// Manager variables: Null when none was ever set; an empty name gives every name, joined by ",".
Variant GetManagerVariable(TLayersManager& manager, const std::string& name);
void SetManagerVariable(TLayersManager& manager, const std::string& name, const Variant& value);
bool CheckManagerVariable(TLayersManager& manager, const std::string& name);

}  // namespace mv
