/*
 * Lists the controls of a set of objects in a grid with a tree column and runs commands on the
 * current row. SetObjects fills rows_, writes them into layer_ and copies the layer's data into
 * shown_, the set the grid reads, which has one more field for the tree. Painting reads shown_,
 * while the commands go from the grid's record back to rows_ by "ID_". A change made through rows_
 * therefore has to be written into shown_ as well before the grid can show it.
 */
#include "devtools/qt/fControlsList.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <exception>
#include <map>

#include "devtools/ide/uControlsListLayer.h"
#include "devtools/ide/uIDEControllers.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/controls/uImageList.h"
#include "platform/orvanta/uController.h"
#include "ui/layer/forms/uLayerViewForm.h"
#include "ui/layer/grouping/uTreeMaker.h"

namespace mv::devtools {

namespace {

constexpr const char* kSender = "TfControlsListForm";
constexpr const char* kTreeField = "_Tree";
constexpr const char* kTreeColumnName = "TreeNodeColumn";
// The row markers of ilTree.
constexpr int kLockedMarker = 0;
constexpr int kUnnamedMarker = 1;

// Returns false and leaves `colour` untouched for a kind outside the table, so the caller keeps
// the grid's own font colour.
bool KindColour(int32_t kind, int32_t& colour) {
  static const std::map<int32_t, int32_t> kColours{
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

// The row the set reads (its current record, or the one the grid is drawing).
TControlsRow ReadRow(TStaticSet& set) {
  // The painting hooks take the row from the set's fields and not from rows_, which is why a
  // changed lock must also be written to the shown record.
  TControlsRow row;
  row.id = static_cast<int32_t>(set.FieldByName("ID_").AsInteger());
  row.name = set.FieldByName("Имя").AsString();
  row.kind = static_cast<int32_t>(set.FieldByName("ТипОбъекта").AsInteger());
  row.locked = static_cast<int32_t>(set.FieldByName("Заблокировано").AsInteger());
  return row;
}

// The order of the two drawings gives the pictures their indexes: the padlock is 0 and the tag 1,
// as kLockedMarker and kUnnamedMarker expect.
ComPtr<TImageList> TreeMarkers() {
  auto images = MakeCom<TImageList>(16, 16);
  auto draw = [&](auto paint) {
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before anything is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    // Ends the painting before the picture is added; the destructor would do so only after Add.
    painter.end();
    images->Add(picture);
  };
  draw([](QPainter& p) {  // a padlock
    p.setPen(QPen(Qt::darkRed, 2));
    // Qt counts angles in sixteenths of a degree, so 180 * 16 is a half circle: the upper half,
    // the padlock's shackle.
    p.drawArc(QRect(4, 1, 8, 9), 0, 180 * 16);
    p.setBrush(Qt::red);
    p.drawRect(3, 7, 10, 7);
  });
  draw([](QPainter& p) {  // a blank tag
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(Qt::lightGray);
    p.drawEllipse(QRect(3, 3, 10, 10));
  });
  return images;
}

ComPtr<ILayersManager> LayersManager() {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  // Throwing here lets Rebuild dereference the result without a test of its own.
  if (!manager) throw EClassNotSupported("TLayersManager");
  return manager;
}

// Runs a command; its error is shown, never thrown into the event loop.
template <class Command>
void Guarded(TfControlsListForm& form, Command command) {
  try {
    command();
  } catch (const std::exception& e) {
    // Without a ShowMessage handler the error is dropped silently. Exceptions not derived from
    // std::exception still pass through.
    if (form.ShowMessage) form.ShowMessage(e.what());
  }
}

}  // namespace

// Sets up widgets and actions only; shown_, layer_ and maker_ stay null until SetObjects, so code
// reachable before that tests them first.
TfControlsListForm::TfControlsListForm(QWidget* parent)
    : QDialog(parent), ilTree_(TreeMarkers()), pnl1_(new TPanel), fView_(new TfLayerView), edtSearch_(new QLineEdit) {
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
  btn3_ = toolBar->addAction("+", this, [this] { ExpandAll(true); });
  btn3_->setToolTip("Развернуть всю структуру");
  btn2_ = toolBar->addAction("-", this, [this] { ExpandAll(false); });
  btn2_->setToolTip("Свернуть всю структуру");
  edtSearch_->setObjectName("edtSearch");
  edtSearch_->setFixedWidth(134);
  toolBar->addWidget(edtSearch_);
  btnSearch_ = toolBar->addAction("Найти", this, [this] { SearchNext(); });
  connect(edtSearch_, &QLineEdit::textChanged, this, [this] { searchPosition_ = -1; });

  pmExpandCollapseNode_ = new QMenu(this);
  ppmiExpandNode_ = pmExpandCollapseNode_->addAction("Развернуть узел", this, [this] { ExpandCurrent(true); });
  ppmiCollapseNode_ = pmExpandCollapseNode_->addAction("Свернуть узел", this, [this] { ExpandCurrent(false); });
  ppmiLockUnlock_ = pmExpandCollapseNode_->addAction("Заблокировать событие", this, [this] { LockUnlockCurrent(); });
  // The lock item's caption and visibility depend on the current row, so they are set each time
  // the menu is about to open.
  connect(pmExpandCollapseNode_, &QMenu::aboutToShow, this, [this] { PrepareRowsMenu(); });

  pnl1_->SetName("pnl1");
  fView_->PlaceOn(pnl1_);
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
  // The panel has no size of its own to ask for: the view fills whatever it is given.
  pnl1_->Widget()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  pnl1_->Widget()->setMinimumSize(600, 400);
  layout->addWidget(pnl1_->Widget(), 1);
  layout->addWidget(statusBar);
  setWindowState(Qt::WindowMaximized);
}

// The tree maker and the view let go of the shown set and the layer before either goes.
TfControlsListForm::~TfControlsListForm() {
  maker_.reset();
  fView_->SetLayer(nullptr, 0);
  fView_->Source().SetDataSet(nullptr);
  // Deleted here and not left to the QWidget base destructor, which would run only after the
  // members, shown_ and layer_ among them, are gone.
  delete pnl1_->Widget();
  // The layer is null if no objects were ever set. It is finalized last, once the view no longer
  // refers to it.
  if (layer_) layer_->Finalize();
}

TCoolGrid& TfControlsListForm::Grid() { return *fView_->cgLayerView; }

void TfControlsListForm::SetObjects(IList* objects) {
  objects_ = ComPtr<IList>(objects);
  Rebuild();
}

// Rows that fail part way are shown as far as they came, and the failure then passes on; a
// layer that cannot be described shows nothing.
void TfControlsListForm::Rebuild() {
  std::exception_ptr failure;
  try {
    rows_.Fill(objects_.Get());
  } catch (...) {
    // Kept and rethrown at the end, so the rows gathered before the failure still reach the grid
    // and the counters.
    failure = std::current_exception();
  }
  layer_ = MakeControlsListLayer(*LayersManager(), rows_);
  WriteControlsRows(*layer_, rows_);
  ShowRows();
  RefreshStatus();
  if (failure) std::rethrow_exception(failure);
}

// The order of steps matters: the layer brings the data and its columns, the set takes over its
// fields plus the tree field, the tree column is put in front, the rows are copied, and only then
// can the tree be built from them.
void TfControlsListForm::ShowRows() {
  fView_->SetLayer(layer_, 0);
  TCoolGrid& grid = Grid();
  for (const char* field : {"Значение", "Имя"})
    if (TCoolGridColumn* column = grid.ColumnByFieldName(field)) column->description.width = 2 * width();
  TStaticSet& data = *layer_->GetData();
  shown_ = std::make_unique<TStaticSet>();
  // The fields are copied into a separate set, so the tree field is added there and the layer's
  // own data keeps its structure.
  shown_->AssignFields(data);
  shown_->AddField(kTreeField, FieldType::Integer).SetDisplayLabel("...");
  fView_->Source().SetDataSet(shown_.get());
  treeColumn_ = &grid.GetActiveColumns().AddFirst();
  treeColumn_->description.name = kTreeColumnName;
  treeColumn_->description.fieldName = kTreeField;
  treeColumn_->description.caption = "...";
  // The node signs stand at the cell's start, where the grid looks for a click on them.
  treeColumn_->description.alignment = ColumnAlignment::Left;
  grid.SetColumnFixed(*treeColumn_, true);
  grid.SetRecordImages(ilTree_.Get());
  shown_->Open();
  shown_->PumpData(data, UpdateStatus::Unmodified);
  shown_->SetIndexFieldNames("ID_");
  // The maker holds both the column and the field, so it must be released before shown_ goes.
  maker_ = std::make_unique<TIDParentIDTreeMaker>(*treeColumn_, shown_->FieldByName(kTreeField));
  maker_->BuildTree(true);
  // The tree column takes the node clicks and keys; nothing is typed into the shown rows.
  IncludeOrdinal(treeColumn_->description.options, ColumnOption::Editable);
  // Comes after PumpData, which has to write the rows first. LockUnlockCurrent later changes a
  // single value through the field's sector.
  shown_->SetReadOnly(true);
  HookGrid();
  // The width depends on the expanded depth, so it is set after BuildTree.
  FitTreeColumn();
}

// The colour and image hooks run for the record being painted and read it from the set; the double
// click works on the cursor's row through CurrentRow.
void TfControlsListForm::HookGrid() {
  TCoolGrid& grid = Grid();
  grid.OnGetCellColors = [](TCoolGridColumn&, TStaticSet& set, TCellColors& colors) {
    const TControlsRow row = ReadRow(set);
    int32_t colour = 0;
    if (KindColour(row.kind, colour)) colors.font = colour;
    // Only lock state 1 makes a row bold; state 2, an unavailable jump, gets the padlock below but
    // keeps its normal weight.
    if (row.locked == 1 || row.kind > 9) colors.fontStyle |= FontStyle::Bold;
  };
  // The first match wins, so a locked row without a name shows the padlock and not the tag. A
  // named, unlocked row sets no marker.
  grid.OnGetImageIndex = [](TCoolGrid& painted, const TCoolGrid::ImageSetter& setter) {
    const TControlsRow row = ReadRow(*painted.GetActiveDataSet());
    if (row.locked == 1) return setter({kLockedMarker}, "Точка подключения заблокирована");
    if (row.locked == 2) return setter({kLockedMarker}, "Переход недоступен");
    if (row.name.empty()) return setter({kUnnamedMarker}, "Имя объекта не определено");
  };
  grid.OnDblClick = [this](TCoolGrid&) {
    const TControlsRow* row = CurrentRow();
    if (row && row->kind == ControlsRowKind::ConnectionPoint) LockUnlockCurrent();
    // EditCurrentController lets exceptions out, so it is wrapped here as on the tool bar;
    // LockUnlockCurrent guards its own change.
    if (row && row->kind == ControlsRowKind::Controller) Guarded(*this, [this] { EditCurrentController(); });
  };
  TCoolGridColumns& columns = grid.GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) columns.Column(i).popupMenu = pmExpandCollapseNode_;
}

void TfControlsListForm::RefreshStatus() {
  status_[0]->setText(QString::fromStdString(rows_.ObjectsText()));
  status_[1]->setText(QString::fromStdString(rows_.ConnectionPointsText()));
  status_[2]->setText(QString::fromStdString(rows_.ControllersText()));
}

QString TfControlsListForm::StatusPanel(int index) const { return status_[index]->text(); }

// With three levels expanded this gives 3 * 16 + 37 = 85; before a tree exists it gives 37.
int TfControlsListForm::TreeColumnWidth() const { return (maker_ ? maker_->GetExpandedDepth() : 0) * 16 + 37; }

void TfControlsListForm::FitTreeColumn() {
  if (!treeColumn_) return;
  treeColumn_->description.width = TreeColumnWidth();
  Grid().GetActiveColumns().Changed();
}

void TfControlsListForm::ExpandAll(bool expand) {
  if (!maker_) return;
  // The argument chooses the scope: true for the whole tree, while ExpandCurrent passes false for
  // the current node.
  expand ? maker_->ExpandNodes(true) : maker_->CollapseNodes(true);
  FitTreeColumn();
}

void TfControlsListForm::ExpandCurrent(bool expand) {
  if (!maker_) return;
  expand ? maker_->ExpandNodes(false) : maker_->CollapseNodes(false);
  FitTreeColumn();
}

// The pointer refers to a row kept by rows_, so it should not be held across a rebuild. Null also
// covers the time before the first SetObjects.
const TControlsRow* TfControlsListForm::CurrentRow() const {
  if (!shown_ || !shown_->Active() || shown_->IsEmpty()) return nullptr;
  return rows_.FindRow(static_cast<int32_t>(shown_->FieldByName("ID_").AsInteger()));
}

bool TfControlsListForm::GoToRow(int32_t id) { return shown_ && shown_->Locate("ID_", Variant(id)); }

void TfControlsListForm::LockUnlockCurrent() {
  const TControlsRow* row = CurrentRow();
  if (!row || row->kind != ControlsRowKind::ConnectionPoint) {
    ShowMessage("Блокировать можно только события");
    return;
  }
  // Only the id is carried past ToggleLock; the row is looked up again afterwards to read its new
  // state.
  const int32_t id = row->id;
  Guarded(*this, [&] {
    // If this throws, the shown record is not touched and Guarded reports the error; the counters
    // are refreshed in both cases.
    rows_.ToggleLock(id);
    // Only the shown row follows the point: the layer keeps the state it was built with.
    shown_->FieldByName("Заблокировано").Sector().SetInteger(shown_->CurrentRecord(), rows_.FindRow(id)->locked);
    Grid().Refresh();
  });
  RefreshStatus();
}

// Each missing condition gets its own message and ends the command. Errors from the editor itself
// pass to the caller, so calls go through Guarded.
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

// searchPosition_ is an index into the rows' tree order, with -1 for a fresh search. A hit at 4 is
// stored, so the next press searches from 5. When a search ends with -1, the following press
// starts over.
void TfControlsListForm::SearchNext() {
  // Everything is expanded first, so the found row does not lie inside a collapsed branch when the
  // cursor goes to it.
  ExpandAll(true);
  if (searchPosition_ != -1) ++searchPosition_;
  searchPosition_ = rows_.Search(edtSearch_->text().toStdString(), searchPosition_);
  if (searchPosition_ < 0) return;
  GoToRow(rows_.TreeOrder()[static_cast<size_t>(searchPosition_)].row->id);
}

void TfControlsListForm::PrepareRowsMenu() {
  const TControlsRow* row = CurrentRow();
  const bool point = row && row->kind == ControlsRowKind::ConnectionPoint;
  ppmiLockUnlock_->setVisible(point);
  // Any nonzero lock state offers unlocking.
  if (point) ppmiLockUnlock_->setText(row->locked != 0 ? "Разблокировать событие" : "Заблокировать событие");
}

// Each call builds a new form and destroys it on return, which also finalizes the layer made for
// it; objects_ stays for the next call.
int32_t TControlsListFormObject::ShowModal() {
  TfControlsListForm form;
  form.SetObjects(objects_.Get());
  return form.exec();
}

}  // namespace mv::devtools
