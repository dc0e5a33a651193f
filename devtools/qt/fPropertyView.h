#pragma once
// TfPropView, "Свойства объекта": the developers' object inspector over TPropertyTree
// (devtools/ide/uPropertyTree.h). The root object's properties load when the window first shows;
// an object node loads when expanded (refused while a load runs); the check boxes "точки
// подключения", "свойства" and "объекты" reload the tree. Selecting a node puts its full name into
// "Полное имя выбранного". A failed node is drawn white on red.
//
// A double click on a repeated object selects its first occurrence; on a control property (type
// 6) it lists the control's class and properties ("Класс объекта: ...", then "name{type}: value"
// lines) in a small panel that Escape or leaving it hides. The popup menu of an object node:
// "Показать свойства" (its data: a layer's rows in the layer view window, uShowObjectData.h;
// "У объекта нет данных для показа" for an object without any) and, for an evented object,
// "Обработчики", which opens the interface controls inspector on it.
//
// With selection kind 0 the developer picks a metadata object: a kind ("Слой", "Интерфейс",
// "Схема состояний", "Схема блокировок", "Регистр") lists the names of that metadata layer, and
// "Загрузить" creates the named object through the object factory and shows it.
//
// Closing the window while a load runs stops the load at the next property; events are processed
// between levels only while the window is open.
//
// TPropViewFormObject is the form as the user-interface controllers ask for it (IPropViewForm,
// registered under kPropViewFormName by RegisterDeveloperForms). GUI thread; modal.

#include <QDialog>
#include <functional>
#include <string>

#include "devtools/ide/uPropertyTree.h"
#include "ui/framework/uDeveloperFormsItf.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace mv::devtools {

class TfPropView : public QDialog {
 public:
  explicit TfPropView(QWidget* parent = nullptr);
  ~TfPropView() override;

  void SetRoot(ComPtr<IObject> root) { root_ = std::move(root); }
  void SetSelectionType(int32_t kind) { selectionType_ = kind; }

  // Loads the root (what the first showing does).
  void LoadRoot();
  // Loads the node of the item; refused while a load runs.
  void LoadItem(QTreeWidgetItem& item);

  QTreeWidget& Tree() { return *propTree_; }
  QLineEdit& FullNameEdit() { return *edtSelFullName_; }
  QCheckBox& ConnectionsBox() { return *cbConn_; }
  QCheckBox& PropertiesBox() { return *cbProps_; }
  QCheckBox& ObjectsBox() { return *cbHier_; }
  QComboBox& KindBox() { return *cbType_; }
  QComboBox& AliasBox() { return *cbAlias_; }
  QPushButton& LoadButton() { return *btNewObject_; }
  QPlainTextEdit& ControlMemo() { return *vclPropList_; }
  QMenu& NodeMenu() { return *treePopupMenu_; }
  QAction& ShowDataItem() { return *menuShowData_; }
  QAction& HandlersItem() { return *menuShowHandlers_; }
  const TPropertyTree& Model() const { return model_; }
  TPropertyNode* NodeOf(const QTreeWidgetItem& item) const;

  // The commands.
  void ShowControlProperties(QTreeWidgetItem& item);
  void PrepareNodeMenu(QTreeWidgetItem* item);
  void ShowNodeData();
  void ShowHandlers();
  void ChooseKind(const QString& kind);
  void LoadChosenObject();

  // Shows a message to the user; the host's warning by default.
  std::function<void(const std::string&)> ShowMessage;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Reload();
  void SelectionChanged();
  void DoubleClicked(QTreeWidgetItem& item);
  void AddItems(TPropertyNode& node, QTreeWidgetItem* item);
  QTreeWidgetItem* NewItem(TPropertyNode& node, QTreeWidgetItem* parent);
  void BeginLoad();
  void EndLoad();
  QTreeWidgetItem* ItemOf(const TPropertyNode& node) const;

  ComPtr<IObject> root_;
  int32_t selectionType_ = 1;
  TPropertyTree model_;
  bool loadOnShow_ = false;
  bool loading_ = false;
  bool open_ = false;
  QTreeWidget* propTree_;
  QLineEdit* edtSelFullName_;
  QCheckBox *cbConn_, *cbProps_, *cbHier_;
  QComboBox *cbType_, *cbAlias_;
  QPushButton* btNewObject_;
  QWidget* vclProp_;
  QPlainTextEdit* vclPropList_;
  QMenu* treePopupMenu_;
  QAction *menuShowData_, *menuShowHandlers_;
  QString caption_;
};

class TPropViewFormObject : public ComImplements<TBaseObject, IPropViewForm> {
 public:
  void SetSelectionType(int32_t selectionType) override { selectionType_ = selectionType; }
  void SetObject(IObject* object) override { object_ = ComPtr<IObject>(object); }
  int32_t ShowModal() override;

 private:
  int32_t selectionType_ = 1;
  ComPtr<IObject> object_;
};

}  // namespace mv::devtools
