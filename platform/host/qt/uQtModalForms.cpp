/*
 * Shows the records of a handbook in a modal window and turns the confirmed line into the form's
 * answer. TQtModalForms::CreateForm picks the form by class ID; the form's ShowModal opens a
 * TModalFormWindow over Records(), reads its current row once the show ends and passes that row to
 * Choose. Lines are added in record order and are not sorted here, so a row number serves as the
 * index of its record.
 */
#include "platform/host/qt/uQtModalForms.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "platform/controls/uOwnedForm.h"

namespace mv {

TModalFormWindow::TModalFormWindow(const std::vector<TModalFormRecord>& records)
    : table_(new QTableWidget(static_cast<int>(records.size()), 2)) {
  table_->setHorizontalHeaderLabels({QStringLiteral("Наименование"), QStringLiteral("ID")});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int row = 0; row < table_->rowCount(); ++row) {
    table_->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(records[row].name)));
    table_->setItem(row, 1, new QTableWidgetItem(QString::number(records[row].id)));
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
  QObject::connect(buttons, &QDialogButtonBox::accepted, [this] { Confirm(); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, [this] { SetModalResult(mrCancel); });
  QObject::connect(table_, &QTableWidget::cellDoubleClicked, [this](int, int) { Confirm(); });
  auto* layout = new QVBoxLayout(Widget());
  layout->addWidget(table_);
  layout->addWidget(buttons);
  Widget()->resize(480, 360);
  SetPosition(TPosition::poScreenCenter);
}

void TModalFormWindow::Confirm() {
  if (table_->currentRow() >= 0) SetModalResult(mrOk);
}

namespace {

class TQtModalForm : public ComImplements<TModalFormBase> {
 public:
  using ComImplements::ComImplements;

  int32_t ShowModal() override {
    auto window = MakeOwnedForm<TModalFormWindow>(Records());
    window->SetCaption(QString::fromStdString(GetCaption()));
    const int result = window->ShowModal();
    // A row can be current after Cancel too, so the row alone does not mean a choice; it takes
    // mrOk as well. Row 1 with OK chooses the second record and returns 1, row 0 with Cancel
    // chooses nothing and returns 2.
    const int row = window->Table()->currentRow();
    const bool chosen = result == mrOk && row >= 0;
    Choose(chosen ? std::optional<size_t>(row) : std::nullopt);
    return chosen ? 1 : 2;
  }
};

}  // namespace

ComPtr<IModalForm> TQtModalForms::CreateForm(const GUID& classID) {
  // Handbook classes are settled first, so the maker is asked only about the others.
  if (!IsHandbookFormClass(classID)) return otherForms_(classID);
  return MakeCom<TQtModalForm>(ModalFormReader(db_, classID)).As<IModalForm>();
}

}  // namespace mv
