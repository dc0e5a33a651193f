/*
 * Joins a wafer to its form in both directions: the constructor gives the wafer the form's handle
 * and a budget pop-up callback, and the destructor takes both back. Messages sent to the form pass
 * through the event filter, which runs the host command itself and leaves other host messages to
 * AnswerHostMessage. Pop-up clicks and the host command share one wrapper that turns exceptions
 * into an error box.
 */
#include "com/qt/uViewWaferForm.h"

#include <QCursor>

#include "platform/belmaro/uBaseExceptions.h"
#include "ui/layer/adapters/uViewSysKeyEvent.h"

namespace mv {

namespace {

// Runs what the user started in the window: nobody called it who could take its error, so the
// user sees the error and the window goes on.
template <class Action>
void RunForUser(Action action) {
  try {
    action();
  } catch (const std::exception& e) {
    TaxViewWafer::ShowError("", e);
  }
}

}  // namespace

TViewWaferForm::TViewWaferForm(TaxViewWafer& wafer) : form_(new TForm()), wafer_(wafer) {
  window_.reset(form_->Widget());
  form_->SetName(kViewWaferName);
  form_->Widget()->setObjectName(kViewWaferName);
  wafer_.SetFormHandle(form_->ObjectHandle());
  form_->Widget()->installEventFilter(this);
  wafer_.popupBudgetMenu = [](TMenuItem& budgets) {
    QMenu menu;
    FillMenu(menu, budgets);
    menu.exec(QCursor::pos());
  };
}

TViewWaferForm::~TViewWaferForm() {
  // Members are destroyed after this body, so the widget still exists here. Clearing the handle
  // and callback keeps the wafer from reaching a window that is gone.
  form_->Widget()->removeEventFilter(this);
  wafer_.SetFormHandle(0);
  wafer_.popupBudgetMenu = nullptr;
}

bool TViewWaferForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != form_->Widget() || event->type() != THostMessage::kType) return QObject::eventFilter(watched, event);
  if (static_cast<THostMessage*>(event)->message == HostMessage::HostCommand) {
    RunForUser([this] { wafer_.ShowObjectProperties(); });
    return true;
  }
  return AnswerHostMessage(event);
}

void TViewWaferForm::FillMenu(QMenu& menu, TMenuItem& parent) {
  menu.clear();
  for (const auto& child : parent.Children()) {
    TMenuItem* item = child.get();
    if (item->caption == "-") {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromStdString(item->caption));
    // A radio item stays checkable while unchecked; a plain item is checkable only if it is
    // checked now.
    action->setCheckable(item->radioItem || item->checked);
    action->setChecked(item->checked);
    action->setEnabled(item->enabled);
    action->setVisible(item->visible);
    // The action holds a bare pointer, so the item must outlive the menu.
    QObject::connect(action, &QAction::triggered, [item] {
      RunForUser([item] {
        if (item->onClick) item->onClick();
      });
    });
  }
}

void InstallViewWaferWindow() {
  SetViewWaferWindowMaker(
      [](TaxViewWafer& wafer) -> std::unique_ptr<TViewWaferWindow> { return std::make_unique<TViewWaferForm>(wafer); });
}

TViewWaferForm& ViewWaferFormOf(TaxViewWafer& wafer) {
  auto* form = dynamic_cast<TViewWaferForm*>(wafer.Window());
  if (!form) throw EBaseException("TViewWaferForm", "У вафли нет окна: экраны не запущены", "ViewWaferFormOf");
  return *form;
}

}  // namespace mv
