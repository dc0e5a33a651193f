#pragma once
// The window of the view wafer (uViewWafer.h): the borderless form "axViewWafer" in whose
// client area the wafer shows its interface, and the pop-up menu of the wafer's "Бюджет" button
// with the items of "Текущий бюджет" (caption, check mark, enabled, visible; a click runs the
// item). The form is the view host of the grids inside it (uViewSysKeyEvent.h): a detail-tab step
// a grid posts moves the detail selector above that grid, the host command shows the current
// interface's properties (TaxViewWafer::ShowObjectProperties). The form owns the wafer's window
// side only: the wafer itself is a section the host drives through its actions. GUI thread.

#include <QMenu>
#include <memory>

#include "com/uViewWafer.h"
#include "platform/controls/uForm.h"

namespace mv {

class TViewWaferForm : public QObject {
 public:
  TViewWaferForm();
  ~TViewWaferForm();
  TViewWaferForm(const TViewWaferForm&) = delete;
  TViewWaferForm& operator=(const TViewWaferForm&) = delete;

  TForm& Form() { return *form_; }
  TaxViewWafer& Wafer() { return *wafer_; }
  // Fills `menu` with the items under `parent`, as the button's pop-up shows them.
  static void FillMenu(QMenu& menu, TMenuItem& parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<QWidget> window_;
  TForm* form_;
  ComPtr<TaxViewWafer> wafer_;
};

}  // namespace mv
