#pragma once
// The demo's import scheme "Демо.ИмпортРасходов": its controller generated through the registered
// generator, where the controller's script lives and how it begins, and a run of it over the rows
// of the codes handbook, whose natural keys the scheme's parity controller counts.

#include <ostream>

#include "engine/manager/uLayersManagerItf.h"

namespace mv {

inline constexpr const char* kDemoImportScheme = "Демо.ИмпортРасходов";

// Prints the generated controller's node path and first lines, runs it, and prints the key counts.
void PrintImportSchemeController(ILayersManager& manager, std::ostream& out);

}  // namespace mv
