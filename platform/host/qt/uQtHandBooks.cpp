/*
 * Lets the user choose codes of a handbook in a modal window. TQtHandBooks::ChooseCodes builds the
 * window from the records and the marked codes, shows it, and reads the choice back only after
 * mrOk. The table itself holds the state of the choice: the constructor stores the code in each
 * line's first cell, and Chosen collects it from the checked lines or the current one, so the
 * window must still exist when Chosen is called.
 */
#include "platform/host/qt/uQtHandBooks.h"

#include "platform/controls/uOwnedForm.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace mv {

TClsCodesWindow::TClsCodesWindow(const std::vector<TClsCodeRecord>& records, const std::vector<int64_t>& marked,
                                 bool multiple)
    : table_(new QTableWidget(static_cast<int>(records.size()), 2)), multiple_(multiple) {
  table_->setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Наименование")});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  for (int row = 0; row < table_->rowCount(); ++row) {
    const int64_t code = records[row].code;
    const bool isMarked = std::find(marked.begin(), marked.end(), code) != marked.end();
    auto* item = new QTableWidgetItem(QString::number(code));
    // The number is kept as cell data so that Chosen need not parse the shown text.
    item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(code));
    if (multiple) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(isMarked ? Qt::Checked : Qt::Unchecked);
    }
    table_->setItem(row, 0, item);
    table_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(records[row].name)));
    // If several codes are marked for a single choice, the last matching line ends up current.
    if (!multiple && isMarked) table_->setCurrentCell(row, 0);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
  QObject::connect(buttons, &QDialogButtonBox::accepted, [this] { Confirm(); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, [this] { SetModalResult(mrCancel); });
  if (!multiple) QObject::connect(table_, &QTableWidget::cellDoubleClicked, [this](int, int) { Confirm(); });
  auto* layout = new QVBoxLayout(Widget());
  layout->addWidget(table_);
  layout->addWidget(buttons);
  Widget()->resize(520, 420);
  SetPosition(TPosition::poScreenCenter);
}

std::vector<int64_t> TClsCodesWindow::Chosen() const {
  std::vector<int64_t> codes;
  for (int row = 0; row < table_->rowCount(); ++row) {
    const QTableWidgetItem* item = table_->item(row, 0);
    const bool chosen = multiple_ ? item->checkState() == Qt::Checked : row == table_->currentRow();
    if (chosen) codes.push_back(item->data(Qt::UserRole).toLongLong());
  }
  return codes;
}

void TClsCodesWindow::Confirm() {
  // A multiple choice needs no test, as no check marks at all is a valid answer; a single choice
  // without a current line leaves the window open.
  if (multiple_ || table_->currentRow() >= 0) SetModalResult(mrOk);
}

std::optional<std::vector<int64_t>> TQtHandBooks::ChooseCodes(const std::string& handbook,
                                                              const std::vector<TClsCodeRecord>& records,
                                                              const std::vector<int64_t>& marked, bool multiple) {
  TOwnedForm<TClsCodesWindow> window = MakeOwnedForm<TClsCodesWindow>(records, marked, multiple);
  window->SetCaption(QString::fromStdString("Справочник " + handbook));
  // nullopt means cancelled, while an empty vector is a confirmed choice of nothing; the two must
  // stay distinct for the caller.
  if (window->ShowModal() != mrOk) return std::nullopt;
  return window->Chosen();
}

}  // namespace mv
