#pragma once
// The registration of the layer-description designer's controllers in "System.Controllers",
// under the names "Платформа.Слои.Интерфейс." + name, each a singleton. The layers manager runs
// it once at start-up (slot "RegisterLayersInterfaceControllers"). The controllers that show a
// window (the cell editors, the formula editors, the links editor) and the grid's paste handler
// come from the screens' variant of the slot (devtools/qt), which registers these as well.

#include <string>

namespace mv {

inline constexpr const char* kLayersInterfacePrefix = "Платформа.Слои.Интерфейс.";

void RegisterLayersInterfaceControllers();

}  // namespace mv
