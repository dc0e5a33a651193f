#pragma once
// TfrmFEdit, "Редактор формул": the plain formula editor of the layer designer and the layers
// editor. A memo with the formula, the list "Свои поля" of the layer's field names (several may be
// selected), the separator box "Разделитель" that joins them, and a list of function templates.
// "Добавить" (or a double click on the names) puts the selected names, joined by the separator,
// where the cursor is, replacing a selection. A double click on a template puts it in: the first
// as it stands, the others with two arguments: the selected text (or, with "Весь текст" checked
// and nothing selected, the whole text, which the memo then gives up) and, with "Второй арг"
// checked, the selected names. GUI thread.

#include <QDialog>
#include <string>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;

namespace mv::devtools {

class TfrmFEdit : public QDialog {
 public:
  // `names`: a comma text of field names.
  TfrmFEdit(const std::string& formula, const std::string& names, QWidget* parent = nullptr);

  QPlainTextEdit& Memo() { return *memo_; }
  QListWidget& Names() { return *names_; }
  QListWidget& Functions() { return *functions_; }
  QComboBox& Separator() { return *separator_; }
  QCheckBox& WholeText() { return *wholeText_; }
  QCheckBox& SecondArgument() { return *secondArgument_; }
  std::string FormulaText() const;

  // "Добавить" and a double click on the names.
  void bAddClick();
  // A double click on template `row` of the function list.
  void ApplyFunction(int row);

 private:
  std::string SelectedNames() const;
  void ReplaceSelection(const std::string& text);

  QPlainTextEdit* memo_;
  QListWidget* names_;
  QListWidget* functions_;
  QComboBox* separator_;
  QCheckBox* wholeText_;
  QCheckBox* secondArgument_;
};

// Shows the editor modally; `result` is the memo's text when it closes with OK, else `formula`.
// Answers whether it closed with OK.
bool ShowFormulaEditor(const std::string& formula, const std::string& names, std::string& result);

}  // namespace mv::devtools
