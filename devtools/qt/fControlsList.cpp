#include "devtools/qt/fControlsList.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

#include "devtools/ide/uIDEControllers.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"

namespace mv::devtools {

namespace {

constexpr const char* kSender = "TfControlsListForm";
constexpr int kIdRole = Qt::UserRole;
// The hint of the row's marker, for the reader of the tree (tests among them).
constexpr int kMarkerRole = Qt::UserRole + 1;

// TColor values are $BBGGRR.
QColor FromTColor(uint32_t color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

bool KindColour(int32_t kind, uint32_t& colour) {
  static const std::map<int32_t, uint32_t> kColours{
      {ControlsRowKind::Controller, 0x800000}, {ControlsRowKind::ConnectionPoint, 0x000080},
      {ControlsRowKind::Lock, 0x000080},       {ControlsRowKind::Layer, 0x0000FF},
      {ControlsRowKind::ObjectsBind, 0xFF0000}, {ControlsRowKind::LockSchema, 0x008080},
      {ControlsRowKind::Workflow, 0x106010},   {ControlsRowKind::Action, 0x602020},
      {ControlsRowKind::Jump, 0x206060}};
  auto found = kColours.find(kind);
  if (found == kColours.end()) return false;
  colour = found->second;
  return true;
}

QString MarkerOf(const TControlsRow& row) {
  if (row.locked == 1) return "Точка подключения заблокирована";
  if (row.locked == 2) return "Переход недоступен";
  if (row.name.empty()) return "Имя объекта не определено";
  return {};
}

void SetExpandedAll(QTreeWidgetItem& item, bool expanded) {
  item.setExpanded(expanded);
  for (int i = 0; i < item.childCount(); ++i) SetExpandedAll(*item.child(i), expanded);
}

int ExpandedDepth(QTreeWidgetItem& item, int level) {
  if (!item.isExpanded() || item.childCount() == 0) return 0;
  int depth = level + 1;
  for (int i = 0; i < item.childCount(); ++i) depth = std::max(depth, ExpandedDepth(*item.child(i), level + 1));
  return depth;
}

// Runs a command; its error is shown, never thrown into the event loop.
template <class Command>
void Guarded(TfControlsListForm& form, Command command) {
  try {
    command();
  } catch (const std::exception& e) {
    if (form.ShowMessage) form.ShowMessage(e.what());
  }
}

}  // namespace

TfControlsListForm::TfControlsListForm(QWidget* parent)
    : QDialog(parent), tree_(new QTreeWidget), edtSearch_(new QLineEdit) {
  setWindowTitle("Структура интерфейса");
  ShowMessage = [](const std::string& text) { ShowWarning(text, kSender); };
  auto* toolBar = new QToolBar;
  toolBar->setObjectName("tlb1");
  btnClose_ = toolBar->addAction("Ок", this, &QDialog::accept);
  btnClose_->setToolTip("Закрыть");
  toolBar->addSeparator();
  btnShowABLCode_ = toolBar->addAction("ABL", this, [this] { Guarded(*this, [this] { EditCurrentController(); }); });
  btnShowABLCode_->setToolTip("Редактировать ABL контроллер");
  toolBar->addSeparator();
  btn3_ = toolBar->addAction("+", this, [this] {
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) SetExpandedAll(*tree_->topLevelItem(i), true);
    FitTreeColumn();
  });
  btn3_->setToolTip("Развернуть всю структуру");
  btn2_ = toolBar->addAction("-", this, [this] {
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) SetExpandedAll(*tree_->topLevelItem(i), false);
    FitTreeColumn();
  });
  btn2_->setToolTip("Свернуть всю структуру");
  edtSearch_->setObjectName("edtSearch");
  edtSearch_->setFixedWidth(134);
  toolBar->addWidget(edtSearch_);
  btnSearch_ = toolBar->addAction("Найти", this, [this] { SearchNext(); });
  connect(edtSearch_, &QLineEdit::textChanged, this, [this] { searchPosition_ = -1; });

  tree_->setObjectName("tree");
  tree_->setColumnCount(2);
  tree_->setHeaderLabels({"Значение", "Имя"});
  tree_->setIndentation(16);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
    const TControlsRow* row = CurrentRow();
    if (row && row->kind == ControlsRowKind::ConnectionPoint) LockUnlockCurrent();
    if (row && row->kind == ControlsRowKind::Controller) Guarded(*this, [this] { EditCurrentController(); });
  });
  connect(tree_, &QTreeWidget::itemExpanded, this, [this] { FitTreeColumn(); });
  connect(tree_, &QTreeWidget::itemCollapsed, this, [this] { FitTreeColumn(); });

  pmExpandCollapseNode_ = new QMenu(this);
  ppmiExpandNode_ = pmExpandCollapseNode_->addAction("Развернуть узел", this, [this] {
    if (QTreeWidgetItem* item = tree_->currentItem()) SetExpandedAll(*item, true);
    FitTreeColumn();
  });
  ppmiCollapseNode_ = pmExpandCollapseNode_->addAction("Свернуть узел", this, [this] {
    if (QTreeWidgetItem* item = tree_->currentItem()) SetExpandedAll(*item, false);
    FitTreeColumn();
  });
  ppmiLockUnlock_ = pmExpandCollapseNode_->addAction("Заблокировать событие", this, [this] { LockUnlockCurrent(); });
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PrepareRowsMenu();
    pmExpandCollapseNode_->popup(tree_->viewport()->mapToGlobal(at));
  });

  auto* statusBar = new QStatusBar;
  statusBar->setObjectName("stat1");
  const int widths[] = {175, 350, 50};
  for (int i = 0; i < 3; ++i) {
    status_[i] = new QLabel;
    status_[i]->setMinimumWidth(widths[i]);
    statusBar->addWidget(status_[i]);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(toolBar);
  layout->addWidget(tree_, 1);
  layout->addWidget(statusBar);
  setWindowState(Qt::WindowMaximized);
}

void TfControlsListForm::SetObjects(IList* objects) {
  objects_ = ComPtr<IList>(objects);
  Rebuild();
}

void TfControlsListForm::Rebuild() {
  tree_->clear();
  try {
    rows_.Fill(objects_.Get());
  } catch (...) {
    RefreshStatus();
    throw;
  }
  std::map<int32_t, QTreeWidgetItem*> items;
  for (const TControlsRowView& view : rows_.TreeOrder()) {
    auto parent = items.find(view.row->parentID);
    auto* item = parent == items.end() ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(parent->second);
    item->setData(0, kIdRole, view.row->id);
    PaintRow(*item, *view.row);
    items[view.row->id] = item;
  }
  if (tree_->topLevelItemCount() > 0) tree_->topLevelItem(0)->setExpanded(true);
  FitTreeColumn();
  RefreshStatus();
}

void TfControlsListForm::PaintRow(QTreeWidgetItem& item, const TControlsRow& row) {
  item.setText(0, QString::fromStdString(row.value));
  item.setText(1, QString::fromStdString(row.name));
  QFont font = tree_->font();
  font.setBold(row.locked == 1 || row.kind > 9);
  uint32_t colour = 0;
  const bool coloured = KindColour(row.kind, colour);
  for (int column = 0; column < 2; ++column) {
    item.setFont(column, font);
    if (coloured) item.setForeground(column, FromTColor(colour));
  }
  const QString marker = MarkerOf(row);
  item.setData(0, kMarkerRole, marker);
  item.setToolTip(0, marker);
}

void TfControlsListForm::RefreshStatus() {
  status_[0]->setText(QString::fromStdString(rows_.ObjectsText()));
  status_[1]->setText(QString::fromStdString(rows_.ConnectionPointsText()));
  status_[2]->setText(QString::fromStdString(rows_.ControllersText()));
}

QString TfControlsListForm::StatusPanel(int index) const { return status_[index]->text(); }

int TfControlsListForm::TreeColumnWidth() const {
  int depth = 0;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) depth = std::max(depth, ExpandedDepth(*tree_->topLevelItem(i), 0));
  return depth * 16 + 37;
}

void TfControlsListForm::FitTreeColumn() {
  tree_->resizeColumnToContents(0);
  tree_->setColumnWidth(0, std::max(tree_->columnWidth(0), TreeColumnWidth()));
}

const TControlsRow* TfControlsListForm::CurrentRow() const {
  QTreeWidgetItem* item = tree_->currentItem();
  return item ? rows_.FindRow(item->data(0, kIdRole).toInt()) : nullptr;
}

QTreeWidgetItem* TfControlsListForm::ItemOf(int32_t id) const {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it)
    if ((*it)->data(0, kIdRole).toInt() == id) return *it;
  return nullptr;
}

void TfControlsListForm::LockUnlockCurrent() {
  const TControlsRow* row = CurrentRow();
  if (!row || row->kind != ControlsRowKind::ConnectionPoint) {
    ShowMessage("Блокировать можно только события");
    return;
  }
  const int32_t id = row->id;
  Guarded(*this, [&] {
    rows_.ToggleLock(id);
    if (QTreeWidgetItem* item = ItemOf(id)) PaintRow(*item, *rows_.FindRow(id));
  });
  RefreshStatus();
}

void TfControlsListForm::EditCurrentController() {
  const TControlsRow* row = CurrentRow();
  if (!row || row->kind != ControlsRowKind::Controller) {
    ShowMessage("Выбранное значение не является контроллером");
    return;
  }
  if (row->name.empty()) {
    ShowMessage("Не задано имя контроллера");
    return;
  }
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("ИмяКонтроллера", row->name);
  MakeCom<TEditABLController>()->Execute(params.Get());
}

void TfControlsListForm::SearchNext() {
  btn3_->trigger();
  if (searchPosition_ != -1) ++searchPosition_;
  searchPosition_ = rows_.Search(edtSearch_->text().toStdString(), searchPosition_);
  if (searchPosition_ < 0) return;
  const TControlsRow* found = rows_.TreeOrder()[static_cast<size_t>(searchPosition_)].row;
  if (QTreeWidgetItem* item = ItemOf(found->id)) tree_->setCurrentItem(item);
}

void TfControlsListForm::PrepareRowsMenu() {
  const TControlsRow* row = CurrentRow();
  const bool point = row && row->kind == ControlsRowKind::ConnectionPoint;
  ppmiLockUnlock_->setVisible(point);
  if (point) ppmiLockUnlock_->setText(row->locked != 0 ? "Разблокировать событие" : "Заблокировать событие");
}

int32_t TControlsListFormObject::ShowModal() {
  TfControlsListForm form;
  form.SetObjects(objects_.Get());
  return form.exec();
}

}  // namespace mv::devtools
