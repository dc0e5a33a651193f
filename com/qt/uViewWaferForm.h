#pragma once
// The window of the view wafer (uViewWafer.h): the borderless form "axViewWafer" in whose
// client area the wafer shows its interface, and the pop-up menu of the wafer's "Бюджет" button
// with the items of "Текущий бюджет" (caption, check mark, enabled, visible; a click runs the
// item). The form is the view host of the grids inside it (uViewSysKeyEvent.h): a detail-tab step
// a grid posts moves the detail selector above that grid, the host command shows the current
// interface's properties (TaxViewWafer::ShowObjectProperties). What the user starts in the window
// (a pop-up item, the host command) has no caller to take its error: the error is shown in an
// error box of the project's dialog service and the window stays as it was.
//
// The window belongs to its wafer: InstallViewWaferWindow makes the wafers the library's factory
// makes (MakeViewWafer) get one, in a process that runs the screens. GUI thread.

#include <QMenu>
#include <memory>

#include "com/uViewWafer.h"
#include "platform/controls/uForm.h"

namespace mv {

class TViewWaferForm : public QObject, public TViewWaferWindow {
 public:
  explicit TViewWaferForm(TaxViewWafer& wafer);
  ~TViewWaferForm() override;
  TViewWaferForm(const TViewWaferForm&) = delete;
  TViewWaferForm& operator=(const TViewWaferForm&) = delete;

  TForm& Form() { return *form_; }
  TaxViewWafer& Wafer() { return wafer_; }
  // Fills `menu` with the items under `parent`, as the button's pop-up shows them.
  static void FillMenu(QMenu& menu, TMenuItem& parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<QWidget> window_;
  TForm* form_;
  TaxViewWafer& wafer_;
};

// The window of a wafer made by the library's factory (TViewWaferForm). Call it where the product
// starts (beside StartMarvesta): the wafers made from then on get their window once the screens
// are installed.
void InstallViewWaferWindow();

// The window of `wafer`; raises EBaseException "У вафли нет окна: экраны не запущены" for a
// wafer made without one.
TViewWaferForm& ViewWaferFormOf(TaxViewWafer& wafer);

}  // namespace mv
