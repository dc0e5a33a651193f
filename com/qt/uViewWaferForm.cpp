#include "com/qt/uViewWaferForm.h"

#include <QCursor>

namespace mv {

TViewWaferForm::TViewWaferForm() : form_(new TForm()), wafer_(MakeCom<TaxViewWafer>()) {
  window_.reset(form_->Widget());
  form_->SetName(kViewWaferName);
  form_->Widget()->setObjectName(kViewWaferName);
  wafer_->SetFormHandle(form_->ObjectHandle());
  wafer_->popupBudgetMenu = [](TMenuItem& budgets) {
    QMenu menu;
    FillMenu(menu, budgets);
    menu.exec(QCursor::pos());
  };
}

TViewWaferForm::~TViewWaferForm() {
  wafer_->SetFormHandle(0);
  wafer_->popupBudgetMenu = nullptr;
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
