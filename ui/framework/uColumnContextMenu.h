#pragma once
// One pop-up menu for every column of a layer grid.
//
// "Платформа.Интерфейсы.Грид.ВызовКонтекстногоМенюКолонки" (TColumnContextMenuController),
// required "Грид" (a view of a TCoolGrid) and "Меню" (a view of a pop-up menu, uMenuView.h):
// every column the grid holds at the call gets the menu as its pop-up menu (a right click on a
// cell of the column pops it up); columns added later get none. A "Меню" that is no view
// changes nothing; nor does a value that is no object or an object of another kind.
//
// Errors: missing parameters (CheckRequiredParams under the class name); a "Грид" that is no
// view raises the interface-cast error, a view of another control or a "Меню" view over another
// control than a pop-up menu the invalid-cast error, before any column changes.
// Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kColumnContextMenuControllerName = "Платформа.Интерфейсы.Грид.ВызовКонтекстногоМенюКолонки";

class TColumnContextMenuController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Registers the controller in "System.Controllers". Installed as "RegisterColCtxtMenu".
void RegisterColCtxtMenu();

}  // namespace mv
