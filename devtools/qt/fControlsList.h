#pragma once
// TfControlsListForm, "Структура интерфейса": the interface controls inspector. Shows the rows
// of TControlsListRows (devtools/ide/uControlsListRows.h) as a tree with the columns "Значение"
// and "Имя", coloured by row kind, with the status bar's counters.
//
// Tool bar: "Ок" (closes), "Редактировать ABL контроллер" (the current controller row's script,
// through TEditABLController), "Развернуть всю структуру", "Свернуть всю структуру", the search
// edit and its button (each press finds the next row whose name holds the text; editing the text
// starts over). The rows' popup menu: "Развернуть узел", "Свернуть узел" and, on a connection
// point, "Заблокировать событие" / "Разблокировать событие". A double click locks or unlocks a
// connection point, or edits a controller. Messages: "Блокировать можно только события",
// "Выбранное значение не является контроллером", "Не задано имя контроллера".
//
// TControlsListFormObject is the form as the user-interface controllers ask for it
// (IControlsListForm, registered under kControlsListFormName by RegisterDeveloperForms). GUI
// thread; modal.

#include <QDialog>
#include <functional>
#include <string>

#include "devtools/ide/uControlsListRows.h"
#include "ui/framework/uDeveloperFormsItf.h"

class QLabel;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QAction;

namespace mv::devtools {

class TfControlsListForm : public QDialog {
 public:
  explicit TfControlsListForm(QWidget* parent = nullptr);

  // Builds the rows of the objects and shows them.
  void SetObjects(IList* objects);

  QTreeWidget& Tree() { return *tree_; }
  QLineEdit& SearchEdit() { return *edtSearch_; }
  QAction& SearchButton() { return *btnSearch_; }
  QAction& EditControllerButton() { return *btnShowABLCode_; }
  QAction& ExpandAllButton() { return *btn3_; }
  QAction& CollapseAllButton() { return *btn2_; }
  QAction& LockUnlockItem() { return *ppmiLockUnlock_; }
  QMenu& RowsMenu() { return *pmExpandCollapseNode_; }
  const TControlsListRows& Rows() const { return rows_; }
  QString StatusPanel(int index) const;
  // The tree column's width: the depth shown expanded × 16 + 37.
  int TreeColumnWidth() const;

  // Shows a message to the user; the host's warning by default.
  std::function<void(const std::string&)> ShowMessage;

  // The commands.
  void LockUnlockCurrent();
  void EditCurrentController();
  void SearchNext();
  void PrepareRowsMenu();

 private:
  void Rebuild();
  void RefreshStatus();
  void FitTreeColumn();
  void PaintRow(QTreeWidgetItem& item, const TControlsRow& row);
  const TControlsRow* CurrentRow() const;
  QTreeWidgetItem* ItemOf(int32_t id) const;

  ComPtr<IList> objects_;
  TControlsListRows rows_;
  int searchPosition_ = -1;
  QTreeWidget* tree_;
  QLineEdit* edtSearch_;
  QAction *btnClose_, *btnShowABLCode_, *btn3_, *btn2_, *btnSearch_;
  QMenu* pmExpandCollapseNode_;
  QAction *ppmiExpandNode_, *ppmiCollapseNode_, *ppmiLockUnlock_;
  QLabel* status_[3];
};

class TControlsListFormObject : public ComImplements<TBaseObject, IControlsListForm> {
 public:
  void SetObjects(IList* objects) override { objects_ = ComPtr<IList>(objects); }
  int32_t ShowModal() override;

 private:
  ComPtr<IList> objects_;
};

}  // namespace mv::devtools
