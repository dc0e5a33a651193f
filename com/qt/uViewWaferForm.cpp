#include "com/qt/uViewWaferForm.h"

#include <QCursor>

#include "engine/components/uProjectUtils.h"
#include "ui/layer/adapters/uViewSysKeyEvent.h"

namespace mv {

TViewWaferForm::TViewWaferForm() : form_(new TForm()), wafer_(MakeCom<TaxViewWafer>()) {
  window_.reset(form_->Widget());
  form_->SetName(kViewWaferName);
  form_->Widget()->setObjectName(kViewWaferName);
  wafer_->SetFormHandle(form_->ObjectHandle());
  form_->Widget()->installEventFilter(this);
  wafer_->popupBudgetMenu = [](TMenuItem& budgets) {
    QMenu menu;
    FillMenu(menu, budgets);
    menu.exec(QCursor::pos());
  };
}

TViewWaferForm::~TViewWaferForm() {
  form_->Widget()->removeEventFilter(this);
  wafer_->SetFormHandle(0);
  wafer_->popupBudgetMenu = nullptr;
}

bool TViewWaferForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != form_->Widget() || event->type() != THostMessage::kType) return QObject::eventFilter(watched, event);
  if (static_cast<THostMessage*>(event)->message == HostMessage::HostCommand) {
    try {
      wafer_->ShowObjectProperties();
    } catch (const std::exception& e) {
      // A posted message has no caller to take the error: the user sees it.
      GetDialogService()->Ask({"", e.what(), TDialogIcon::Error, dbOK});
    }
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
    action->setCheckable(item->radioItem || item->checked);
    action->setChecked(item->checked);
    action->setEnabled(item->enabled);
    action->setVisible(item->visible);
    QObject::connect(action, &QAction::triggered, [item] {
      if (item->onClick) item->onClick();
    });
  }
}

}  // namespace mv
