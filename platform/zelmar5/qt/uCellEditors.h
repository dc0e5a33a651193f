#pragma once
// The grid's in-place editors, chosen by the column's edit style and its field's type: a
// drop-down of the pick list, an ellipsis button beside the text (the grid's edit button), a
// drop-down calendar for dates, an up-down box for integers, a line for everything else. A pick
// list is (re)filled by the column's dropDown handler, for the record the grid stands on, each
// time its editor opens. Check boxes need no editor: the model toggles them. A column with an editChange handler (a handbook
// column) drops a list of values down while the user types into its line.

#include <QStyledItemDelegate>
#include <string>

#include "platform/zelmar5/uGridColumnItf.h"

namespace mv {

class TCoolGrid;
class TCoolGridColumn;

// Enter, Tab and Shift+Tab write the editor's value into its cell; a value the cell refuses keeps
// the editor open with what was typed (the grid reports the refusal), and the editor stays open
// while the report takes the focus. Esc closes the editor without writing.
class TCellEditorDelegate : public QStyledItemDelegate {
 public:
  TCellEditorDelegate(TCoolGrid& grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  // Writes the editor's value into the cell; answers whether the cell took it.
  bool WriteValue(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const;

  TCoolGrid& grid_;
};

// Whether the column drops a pick list down: one it holds, or one its dropDown handler fills
// as the list opens.
bool OffersPickList(const TGridColumn& column);

// The value an item of a typing list puts into the editor: its text before the first " - ".
std::string EditDropDownValue(const std::string& item);
// The first item of the list that matches its search text (matchMode 0: beginning with it, any
// letter case; 2: as a mask with '?' and '*'); -1 none.
int FindEditDropDownItem(const TEditDropDown& list);

// The text-entry dialog of a long text: "Редактирование: " and the column's caption, the
// field's text to edit; OK writes it into the field (the set must be editing). Answers whether
// the text was written.
bool EditTextInDialog(TCoolGrid& grid, TCoolGridColumn& column);

}  // namespace mv
