/*
 * Builds the formula dialog and turns picks from its two lists into text edits of one memo. The
 * insertions go through ReplaceSelection, so the memo's text cursor is the state the commands
 * share: ApplyFunction reads its selection as the first argument and then overwrites that same
 * selection with the filled template. ShowFormulaEditor runs the dialog and reads the memo only
 * after it has closed.
 */
#include "devtools/qt/fFormulaEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "engine/fields/uCommonUtils.h"

namespace mv::devtools {

namespace {

constexpr const char* kPlainTemplate = "ВзятьИз(\"\", \"\", \"\", 1)";
// A template's position here is its row in the function list, and ApplyFunction indexes the array
// by that row. The plain template has to stay first, as row 0 is the one inserted without filling.
constexpr const char* kTemplates[] = {kPlainTemplate,        "Сложить(%s, %s)", "Умножить(%s, %s)",
                                      "Вычесть(%s, %s)",     "Разделить(%s, %s)", "Процент(%s, %s)"};
constexpr const char* kSeparators[] = {"", " + ", " * ", " / ", " - ", ","};

// The template with its two "%s" filled in order.
std::string FillTemplate(std::string text, const std::string& first, const std::string& second) {
  // A pass replaces the first "%s" still left: "Сложить(%s, %s)" with "a" and "b" becomes
  // "Сложить(a, b)". An empty argument still uses up its placeholder, giving "Сложить(a, )".
  for (const std::string* argument : {&first, &second}) {
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, *argument);
  }
  return text;
}

}  // namespace

TfrmFEdit::TfrmFEdit(const std::string& formula, const std::string& names, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Редактор формул");
  auto* layout = new QGridLayout(this);
  memo_ = new QPlainTextEdit(QString::fromStdString(formula), this);
  layout->addWidget(memo_, 0, 0, 1, 3);
  layout->addWidget(new QLabel("Свои поля", this), 1, 0);
  names_ = new QListWidget(this);
  names_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const std::string& name : ReadCommaList(names)) names_->addItem(QString::fromStdString(name));
  layout->addWidget(names_, 2, 0);
  functions_ = new QListWidget(this);
  for (const char* text : kTemplates) functions_->addItem(QString::fromUtf8(text));
  layout->addWidget(functions_, 2, 1);
  auto* options = new QGridLayout();
  options->addWidget(new QLabel("Разделитель", this), 0, 0);
  separator_ = new QComboBox(this);
  for (const char* text : kSeparators) separator_->addItem(QString::fromUtf8(text));
  options->addWidget(separator_, 0, 1);
  wholeText_ = new QCheckBox("Весь текст", this);
  secondArgument_ = new QCheckBox("Второй арг", this);
  options->addWidget(wholeText_, 1, 0, 1, 2);
  options->addWidget(secondArgument_, 2, 0, 1, 2);
  auto* add = new QPushButton("Добавить", this);
  options->addWidget(add, 3, 0, 1, 2);
  layout->addLayout(options, 2, 2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons, 3, 0, 1, 3);

  connect(add, &QPushButton::clicked, this, [this] { bAddClick(); });
  connect(names_, &QListWidget::itemDoubleClicked, this, [this] { bAddClick(); });
  // The signal carries the item, so its row is looked up to get the template index.
  connect(functions_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { ApplyFunction(functions_->row(item)); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::string TfrmFEdit::FormulaText() const { return memo_->toPlainText().toStdString(); }

// Walks the rows from the top, so the names come out in list order and not in the order they were
// clicked.
std::string TfrmFEdit::SelectedNames() const {
  std::vector<std::string> selected;
  for (int row = 0; row < names_->count(); ++row)
    if (names_->item(row)->isSelected()) selected.push_back(names_->item(row)->text().toStdString());
  return JoinText(selected, separator_->currentText().toStdString());
}

// textCursor() returns a copy, but inserting through it edits the memo's document; a selection is
// replaced, otherwise the text goes in at the cursor.
void TfrmFEdit::ReplaceSelection(const std::string& text) { memo_->textCursor().insertText(QString::fromStdString(text)); }

void TfrmFEdit::bAddClick() { ReplaceSelection(SelectedNames()); }

void TfrmFEdit::ApplyFunction(int row) {
  if (row < 0 || row >= static_cast<int>(std::size(kTemplates))) return;
  if (row == 0) return ReplaceSelection(kPlainTemplate);
  std::string first = memo_->textCursor().selectedText().toStdString();
  // The text has to be read before the memo is cleared. With "a + b" in the memo, nothing
  // selected, row 1 and only the whole-text box checked, the memo ends as "Сложить(a + b, )".
  if (first.empty() && wholeText_->isChecked()) {
    first = FormulaText();
    memo_->clear();
  }
  const std::string second = secondArgument_->isChecked() ? SelectedNames() : std::string();
  ReplaceSelection(FillTemplate(kTemplates[row], first, second));
}

bool ShowFormulaEditor(const std::string& formula, const std::string& names, std::string& result) {
  TfrmFEdit editor(formula, names);
  const bool accepted = editor.exec() == QDialog::Accepted;
  result = accepted ? editor.FormulaText() : formula;
  return accepted;
}

}  // namespace mv::devtools
