#pragma once
// The split grid of the workplace, in a window of its own: each expense line of code 0102 is a
// group of its header row (the line), its quarters (the split rows, shown when the node beside the
// header is opened) and a remainder row (the line's amount minus its quarters'), as the balancing
// settings of "Бюджет.Расходы" in "Платформа.Балансировка.Настройки" say. A quarter's amount typed
// moves the remainder; a remainder within 0.001 of zero is green, any other red. What is typed
// here is a working split: the window stores nothing.
//
// Needs a QApplication and an engine started with the screens' registrations. Threads: the GUI
// thread. Errors: those of the balancing interface's initialisation (the window is not shown then).

#include "engine/manager/uLayersManagerItf.h"

namespace mv {

inline constexpr const char* kSplitGridFormName = "fSplitGrid";
inline constexpr const char* kSplitGridName = "cgSplitGrid";

// Shows the window modally over the active one.
void ShowSplitGrid(ILayersManager& manager);

}  // namespace mv
