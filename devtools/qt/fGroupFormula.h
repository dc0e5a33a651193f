#pragma once
// TfGroupFormula, "Редактор формул условной группировки": a conditional grouping formula shown as
// a tree of labelled boxes (uIFStruct.h). The tool bar clears the tree, adds a top-level
// condition or value, accepts or cancels. A click on IF, THEN or ELSE offers "IF-THEN-ELSE" and
// "Value" to append to that part; a context click on a label or a value that is not empty offers
// "Delete", "<<<" and ">>>". Values are typed in place; one left empty when it loses the focus
// goes. The mouse over an edit colours its text blue; over a keyword it marks the keyword's item
// (its parentheses red, its keywords blue, the hovered one dark red); a context click ends the
// marking. Labels and edits stand where the tree's layout puts them, in 7 × 13 pixel cells, in
// "Courier New". GUI thread.

#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "devtools/formulas/uIFStruct.h"

class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;

namespace mv::devtools {

class TfGroupFormula : public QDialog {
 public:
  explicit TfGroupFormula(QWidget* parent = nullptr);
  ~TfGroupFormula() override;

  // Reads the text into the tree; false (the tree as it was) when it cannot be read.
  bool SetFormulaText(const std::string& text);
  std::string GetFormulaText();
  TIFStructManager& Manager() { return manager_; }
  QToolBar& ToolBar() { return *toolBar_; }

  // The tool bar's commands.
  void tbbtClearClick();
  void tbbtIFAddClick();
  void tbbtValueAddClick();
  // The menus' commands on an item.
  void AddToPart(TIFStruct& condition, TIFStruct::Part part, bool condition_);
  void DeleteItem(const TIFStruct& item);
  void MoveItem(const TIFStruct& item, int step);

  // The controls of an item, for the layout's check.
  QLineEdit* EditOf(const TIFStruct& item) const;
  QLabel* LabelOf(const TIFStruct& item, int tag) const;  // tags: 1 IF, 2 THEN, 3 ELSE, 5 "(", 6 ")"

  // Shows "Не удалось визуализировать текущую формулу" and opens empty when `text` cannot be read.
  void ShowFormula(const std::string& text);

 private:
  struct TControls {
    QLineEdit* edit = nullptr;
    std::map<int, QLabel*> labels;
  };
  void Rebuild();
  void Relayout();
  void MakeControls(TIFStruct& item);
  QLabel* MakeLabel(TIFStruct& item, int tag, const char* text);
  // The look of a condition while the mouse is over its keyword `hoveredTag`: the parentheses
  // red and bold, the keywords blue, the hovered one dark red and bold.
  void HighlightCondition(const TIFStruct& item, int hoveredTag);
  // The item's labels in their colour and an edit's text black, none bold.
  void ResetLook(const TIFStruct& item);
  void ShowItemMenu(const TIFStruct& item, const QPoint& at);
  void ValueLeft(TIFStruct& item);

  TIFStructManager manager_;
  QToolBar* toolBar_;
  QWidget* surface_;
  std::map<const TIFStruct*, TControls> controls_;
};

}  // namespace mv::devtools
