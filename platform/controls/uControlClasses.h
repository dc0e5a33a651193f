#pragma once
// Control classes by name, as layouts name them ("TPanel", "TLabel"…): a process-wide registry
// of creators. A class registered as no control (a menu, a cool band, a status panel) is known
// but creates nothing. Registering a name that is already there keeps the first registration.
// Threads: the GUI thread.

#include <functional>
#include <string>

#include "platform/controls/uControls.h"

namespace mv {

struct TControlClass {
  std::string name;
  // Makes a new control without a parent; empty for a class that is no control.
  std::function<TControl*()> create;
};

// False when the name was registered before (the earlier registration stays).
bool RegisterControlClass(TControlClass controlClass);
// nullptr for a name no class has (names compare exactly, as class names do).
const TControlClass* FindControlClass(const std::string& name);
// Registers the standard classes (buttons, edits, panels, tool and status bars, tabs, trees…)
// once; later calls do nothing.
void RegisterStandardControlClasses();

}  // namespace mv
