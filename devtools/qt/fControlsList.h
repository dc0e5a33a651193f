#pragma once
// TfControlsListForm, "Структура интерфейса": the interface controls inspector. The rows of
// TControlsListRows (devtools/ide/uControlsListRows.h) are written into the structure layer
// (devtools/ide/uControlsListLayer.h), which the standard layer view (TfLayerView) shows with a
// tree column ("...") over "ID_" and "ParentID" (TIDParentIDTreeMaker) and the columns
// "Значение" and "Имя": text coloured by row kind, bold for a locked point and for kinds above 9;
// the row marker "Точка подключения заблокирована", "Переход недоступен" or "Имя объекта не
// определено". The status bar shows the counters.
//
// Tool bar: "Ок" (closes), "Редактировать ABL контроллер" (the current controller row's script,
// through TEditABLController), "Развернуть всю структуру", "Свернуть всю структуру", the search
// edit and its button (each press finds the next row whose name holds the text; editing the text
// starts over). The rows' popup menu: "Развернуть узел", "Свернуть узел" and, on a connection
// point, "Заблокировать событие" / "Разблокировать событие". A double click locks or unlocks a
// connection point, or edits a controller. Messages: "Блокировать можно только события",
// "Выбранное значение не является контроллером", "Не задано имя контроллера". A lock changes the
// live connection point and the shown row, not the layer.
//
// TControlsListFormObject is the form as the user-interface controllers ask for it
// (IControlsListForm, registered under kControlsListFormName by RegisterDeveloperForms). GUI
// thread; modal.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "devtools/ide/uControlsListRows.h"
#include "engine/layer/uLayerItf.h"
#include "ui/framework/uDeveloperFormsItf.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;

namespace mv {
class TCoolGrid;
class TCoolGridColumn;
class TfLayerView;
class TImageList;
class TPanel;
class TStaticSet;
class TTreeMaker;
}  // namespace mv

namespace mv::devtools {

class TfControlsListForm : public QDialog {
 public:
  explicit TfControlsListForm(QWidget* parent = nullptr);
  ~TfControlsListForm() override;

  // Builds the rows of the objects and shows them.
  void SetObjects(IList* objects);

  TfLayerView& View() { return *fView_; }
  TCoolGrid& Grid();
  // What the grid shows: the structure layer's rows with the tree column's node field "_Tree".
  TStaticSet& Shown() { return *shown_; }
  ILayer* Layer() const { return layer_.Get(); }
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
  // The row the grid's cursor stands on; none when the grid is empty.
  const TControlsRow* CurrentRow() const;

  // Shows a message to the user; the host's warning by default.
  std::function<void(const std::string&)> ShowMessage;

  // The commands.
  void LockUnlockCurrent();
  void EditCurrentController();
  void SearchNext();
  void PrepareRowsMenu();
  void ExpandAll(bool expand);
  void ExpandCurrent(bool expand);

 private:
  void Rebuild();
  void ShowRows();
  void HookGrid();
  void RefreshStatus();
  void FitTreeColumn();
  bool GoToRow(int32_t id);

  ComPtr<IList> objects_;
  TControlsListRows rows_;
  ComPtr<ILayer> layer_;
  std::unique_ptr<TStaticSet> shown_;
  std::unique_ptr<TTreeMaker> maker_;
  TCoolGridColumn* treeColumn_ = nullptr;
  ComPtr<TImageList> ilTree_;
  int searchPosition_ = -1;
  TPanel* pnl1_;
  TfLayerView* fView_;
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
