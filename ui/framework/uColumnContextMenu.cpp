/*
 * Gives all current columns of a grid the same pop-up menu. Execute resolves the grid first, then
 * the menu view and the control behind it, and writes to the columns only when all of these have
 * been found.
 */
#include "ui/framework/uColumnContextMenu.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uViewItf.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/framework/uMenuView.h"
#include "ui/layer/adapters/uViewControllers.h"
#include "ui/layer/registration/uLayerViewsRegistration.h"

namespace mv {

void TColumnContextMenuController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Грид", "Меню"});
  TCoolGrid& grid = *ControlOfView<TCoolGrid>(params, "Грид", "TCoolGrid");
  const Variant menu = params->Get_Value("Меню");
  auto menuView = menu.IsUnknown() ? menu.AsInterface<IViewControl>() : nullptr;
  if (!menuView) return;
  TControl* control = menuView->GetControl();
  // A view without a control also ends up here as a null popup, which is why the error text has a
  // "nil" case.
  auto* popup = dynamic_cast<TPopupMenuControl*>(control);
  if (!popup) RaiseInvalidCast(control ? control->ClassName() : "nil", "TPopupMenuControl");
  TCoolGridColumns& columns = grid.GetActiveColumns();
  // The columns share one menu object by address; no copies are made.
  for (int32_t i = 0; i < columns.Count(); ++i) columns.Column(i).popupMenu = &popup->Menu();
}

void RegisterColCtxtMenu() {
  const TUiControllerRow rows[] = {SharedUiController<TColumnContextMenuController>(kColumnContextMenuControllerName)};
  RegisterUiControllers(rows);
}

}  // namespace mv
