/*
 * Shows the records of a data set in a Qt table and lets the user edit, sort, filter, mark, copy
 * and paste them. The set's notifications enter at DataChanged, which rereads the model's rows,
 * puts the current cell on the set's record and refits the columns. The user's moves run the other
 * way, from the view through RowChanged to the set, and the following_ flag keeps the two
 * directions from answering each other. Changes to the column list arrive by a callback and wait
 * while a layout is open. Guard wraps set work that may throw.
 */
#include "platform/zelmar5/qt/uCoolGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/qt/uCellEditors.h"
#include "platform/zelmar5/qt/uCellWidthMeter.h"
#include "platform/zelmar5/qt/uCoolGridModel.h"
#include "platform/zelmar5/qt/uDBNavigator.h"
#include "platform/zelmar5/qt/uGridFooter.h"
#include "platform/zelmar5/qt/uGridToolButton.h"
#include "platform/zelmar5/qt/uVirtualKeys.h"
#include "platform/zelmar5/uSetBatch.h"

namespace mv {

namespace {
// A column grows to its values up to this width; its title always shows whole.
constexpr int kMaxFittedWidth = 400;
// Columns fit the values of this many rows about the visible ones.
constexpr int kFittedRows = 100;
}  // namespace

// --- columns ---

TGridColumn& TCoolGridColumns::Add() {
  // The column lives on the heap, so the returned reference stays good when the list grows or is
  // reordered. The callback runs before the caller has filled the description in; a BeginLayout
  // and EndLayout pair around the filling has the finished columns measured.
  TGridColumn& added = columns_.emplace_back(std::make_unique<TCoolGridColumn>())->description;
  changed_();
  return added;
}

TCoolGridColumn& TCoolGridColumns::AddFirst() {
  TCoolGridColumn& added = *columns_.emplace_front(std::make_unique<TCoolGridColumn>());
  changed_();
  return added;
}

void TCoolGridColumns::Clear() {
  // Destroys the columns, so pointers and references taken from Add, Column or the find methods
  // end here.
  columns_.clear();
  changed_();
}

TCoolGridColumn& TCoolGridColumns::Column(int32_t index) {
  if (index < 0 || index >= Count())
    throw EIndexOutOfBoundsException("TCoolGridColumns", "Индекс колонки вне диапазона: " + std::to_string(index), "Column");
  return *columns_[static_cast<size_t>(index)];
}

TCoolGridColumn* TCoolGridColumns::ColumnByFieldName(const std::string& fieldName) {
  // Compares without regard to case as SameText does; when two columns show the same field, the
  // first in the list wins.
  for (const auto& column : columns_)
    if (SameText(column->FieldName(), fieldName)) return column.get();
  return nullptr;
}

TCoolGridColumn* TCoolGridColumns::FindColumn(const std::string& name) {
  for (const auto& column : columns_)
    if (SameText(column->description.name, name)) return column.get();
  return nullptr;
}

void TCoolGridColumns::Assign(const TCoolGridColumns& source) {
  // Without this test the clear below would destroy the very columns that are to be copied.
  if (&source == this) return;
  columns_.clear();
  // Copies the columns themselves, so the two lists share none and a later change to one leaves
  // the other alone. One callback follows for the whole list.
  for (const auto& column : source.columns_) columns_.push_back(std::make_unique<TCoolGridColumn>(*column));
  changed_();
}

int32_t TCoolGridColumns::IndexOf(const TCoolGridColumn* column) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].get() == column) return static_cast<int32_t>(i);
  return -1;
}

void TCoolGridColumns::Move(int32_t from, int32_t to) {
  // These two calls are here for their range check: a bad index throws before the list is touched.
  Column(from);
  Column(to);
  if (from == to) return;
  auto moved = std::move(columns_[static_cast<size_t>(from)]);
  // The index `to` is the place in the finished list. Moving 0 to 2 in A B C D leaves B C D after
  // the erase, and the insert at 2 gives B C A D.
  columns_.erase(columns_.begin() + from);
  columns_.insert(columns_.begin() + to, std::move(moved));
  changed_();
}

// --- the view ---

// The Qt table view of the grid: passes keys and mouse events through the grid's handlers.
class TCoolGrid::TGridView : public QTableView {
 public:
  explicit TGridView(TCoolGrid& grid) : grid_(grid) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // The grid's handler sees the key before anything else and takes it by setting it to zero.
    // What it leaves goes on to the node keys, the record keys, copy, paste, marking and Escape,
    // in that order, and at last to Qt.
    if (int key = VirtualKeyOfQtKey(event->key()); key && grid_.OnKeyDown) {
      grid_.OnKeyDown(grid_, key, event->modifiers());
      if (!key) return event->accept();  // the handler took the key
    }
    if (grid_.NodeKey(currentIndex().row(), currentIndex().column(), event->key())) return event->accept();
    if (RecordKey(event->key(), event->modifiers())) return event->accept();
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_C) {
      grid_.CopyRecords();
      return event->accept();
    }
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_V) {
      grid_.PasteRecords();
      return event->accept();
    }
    // Tests for Ctrl among the modifiers, where copy and paste above need Ctrl alone, so
    // Ctrl+Shift+Space marks the row too.
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_Space) {
      grid_.SelectRow(currentIndex().row(), !grid_.model_->Marked(grid_.model_->RecordAt(currentIndex().row())));
      return event->accept();
    }
    // Opens tells whether the key would start an editor, so the owner is asked only then;
    // EditRefused reports its message itself, and asking for a cell that would not open would show
    // it for nothing.
    if (!event->text().isEmpty() && !(event->modifiers() & Qt::ControlModifier) && Opens(currentIndex(), AnyKeyPressed) &&
        grid_.EditRefused(currentIndex().column()))
      return event->accept();
    // Cancels the record being edited or inserted. With the set in Browse the key has nothing to
    // cancel and goes on to Qt.
    if (event->key() == Qt::Key_Escape) {
      if (TStaticSet* set = grid_.GetActiveDataSet(); set && set->State() != DataSetState::Browse) {
        grid_.Guard([&] { set->Cancel(); });
        return event->accept();
      }
    }
    QTableView::keyPressEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (grid_.OnMouseDown) grid_.OnMouseDown(grid_, event->button(), event->modifiers(), event->pos());
    const QModelIndex index = indexAt(event->pos());
    // A Ctrl click turns the mark of the row round and stops there: Qt does not see the press, so
    // the current cell, and with it the set's record, stays where it is.
    if (index.isValid() && (event->modifiers() & Qt::ControlModifier)) {
      grid_.SelectRow(index.row(), !grid_.model_->Marked(grid_.model_->RecordAt(index.row())));
      return event->accept();
    }
    // The model is asked with a position counted from the cell's left edge, so scrolling sideways
    // does not shift the sign. A click that hits it opens or closes the node without moving the
    // current cell.
    if (index.isValid() && grid_.model_->OnNodeSign(index, event->pos().x() - visualRect(index).left())) {
      grid_.ToggleNode(index.row());
      return event->accept();
    }
    QTableView::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (grid_.OnMouseUp) grid_.OnMouseUp(grid_, event->button(), event->modifiers(), event->pos());
    QTableView::mouseReleaseEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (grid_.OnMouseMove) grid_.OnMouseMove(grid_, event->modifiers(), event->pos());
    QTableView::mouseMoveEvent(event);
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    TCoolGridColumn* column = grid_.ColumnAtSection(columnAt(event->pos().x()));
    if (!column || !column->popupMenu) return QTableView::contextMenuEvent(event);
    column->popupMenu->popup(event->globalPos());
    event->accept();
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    // A handler replaces Qt's own treatment, so with one set a double click does not open an
    // editor.
    if (grid_.OnDblClick) return grid_.OnDblClick(grid_);
    QTableView::mouseDoubleClickEvent(event);
  }
  // A column fits the values of kFittedRows rows about the visible ones: a long set is not
  // measured whole at each reading.
  int sizeHintForColumn(int column) const override {
    if (!model() || column < 0) return -1;
    ensurePolished();
    const int rows = model()->rowCount();
    const int count = std::min(rows, kFittedRows);
    // The window starts at the first visible row but is pushed back to stay full: with 1000 rows
    // and row 950 on top, it starts at 900 and covers 900 to 999. With 30 rows the upper bound is
    // 0 and all 30 are measured. An empty view answers -1 for the visible row, which the lower
    // bound turns into 0.
    const int first = std::clamp(verticalHeader()->visualIndexAt(0), 0, rows - count);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The meter keeps references to the delegate and to the option, so both have to outlive it, as
    // they do here.
    TCellWidthMeter meter(*itemDelegate(), option);
    int width = 0;
    for (int row = first; row < first + count; ++row) width = std::max(width, meter.Width(model()->index(row, column)));
    return showGrid() ? width + 1 : width;  // the grid line takes a pixel of the column
  }
  // An editor that would open on a cell the grid's owner refuses does not; a key typed on it is
  // taken, so that it does not search the rows either.
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
    // AnyKeyPressed is left out because keyPressEvent has already asked the owner about it; asking
    // again would report the refusal twice.
    if (trigger != AnyKeyPressed && Opens(index, trigger) && grid_.EditRefused(index.column())) return false;
    return QTableView::edit(index, trigger, event);
  }
  // The desktop's record keys on the current cell: Insert adds a record before the current one;
  // Delete and Ctrl+Delete delete the current record once the user agrees (AskDeleteRecord), plain
  // Delete only while no cell is being edited (there it belongs to the editor); F4 and Alt+Down
  // open the cell's handbook (its edit button) or its pick list. Answers whether the key was one
  // of them; a refused action is reported.
  bool RecordKey(int key, Qt::KeyboardModifiers modifiers) {
    TStaticSet* set = grid_.GetActiveDataSet();
    // Gathers what forbids a change of records. Insert and Delete are still taken when it is
    // false, so they do nothing rather than reach Qt.
    const bool writable = set && set->Active() && !grid_.readOnly_ && !set->ReadOnly();
    using Action = TCoolGrid::TRecordKeyAction;
    if (key == Qt::Key_Insert && modifiers == Qt::NoModifier) {
      if (writable && Allowed(*set, Action::Insert)) grid_.Guard([&] { set->Insert(); });
      return true;
    }
    if (key == Qt::Key_Delete &&
        (modifiers == Qt::ControlModifier || (modifiers == Qt::NoModifier && state() != EditingState))) {
      // The order of the tests matters: the user is asked last, once the set has a record to
      // delete and the owner allows it.
      if (writable && !set->IsEmpty() && Allowed(*set, Action::Delete) && AskDeleteRecord(this))
        grid_.Guard([&] { set->Delete(); });
      return true;
    }
    if (!(key == Qt::Key_F4 && modifiers == Qt::NoModifier) && !(key == Qt::Key_Down && modifiers == Qt::AltModifier))
      return false;
    const QModelIndex cell = currentIndex();
    TCoolGridColumn* column = grid_.ColumnAtSection(cell.column());
    if (!column) return false;
    if (HasOrdinal(column->description.editStyle, 2)) {  // the edit button: a handbook, a dialog
      // The key stands for the button of the cell's editor, which a refused cell never opens.
      if (!grid_.EditRefused(cell.column())) grid_.EditButtonClick(*column);
      return true;
    }
    // A column without a pick list, or a cell that cannot be edited, leaves the key to Qt, so
    // Alt+Down then acts as the view's own key.
    if (!OffersPickList(column->description) || !(model()->flags(cell) & Qt::ItemIsEditable)) return false;
    // The base class's one-argument call comes back to the override of edit above with
    // AllEditTriggers, so a refusal holds here too. No editor exists then, the cast below gives
    // null, and the key is still taken.
    QTableView::edit(cell);
    if (auto* list = qobject_cast<QComboBox*>(indexWidget(cell))) list->showPopup();
    return true;
  }
  bool Allowed(TStaticSet& set, TCoolGrid::TRecordKeyAction action) {
    if (!grid_.OnRecordKeyAllowed) return true;
    // Starts at false so that a handler that throws counts as a refusal; Guard reports its
    // message.
    bool allowed = false;
    grid_.Guard([&] { allowed = grid_.OnRecordKeyAllowed(grid_, set, action); });
    return allowed;
  }
  bool Opens(const QModelIndex& index, EditTrigger trigger) {
    // Repeats the conditions under which the view would start an editor. AllEditTriggers is what
    // Qt passes when edit is called from code, so it is accepted without looking at the enabled
    // triggers.
    return index.isValid() && index.row() == currentIndex().row() && state() != EditingState &&
           (trigger == AllEditTriggers || (editTriggers() & trigger)) && (model()->flags(index) & Qt::ItemIsEditable);
  }
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    QTableView::currentChanged(current, previous);
    // Moves within a row concern the view alone; the set hears of a move when the row changes.
    if (current.row() != previous.row()) grid_.RowChanged(current.row());
  }

 private:
  TCoolGrid& grid_;
};

// The single-record view's model: a row per visible column of the grid's model, titled by the
// column's title, one column of the current record's cells. It reads and writes through the
// grid's model, so the cells look and edit as they do in the rows. While the grid shows its rows
// it has no rows of its own (it reads nothing).
class TCoolGrid::TRecordModel : public QAbstractTableModel {
 public:
  TRecordModel(TCoolGrid& grid, TCoolGridModel& rows) : grid_(grid), rows_(rows) {
    // Whatever changes in the rows resets this model whole, since the current record may have
    // changed with it. Passing `this` as the context ends the connections when this model is
    // destroyed.
    QObject::connect(&rows_, &QAbstractItemModel::modelReset, this, [this] { Refresh(); });
    QObject::connect(&rows_, &QAbstractItemModel::layoutChanged, this, [this] { Refresh(); });
    QObject::connect(&rows_, &QAbstractItemModel::dataChanged, this, [this] { Refresh(); });
  }
  void Refresh() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    // CurrentRow is negative when there is no current record, and then no cell may be asked for:
    // Cell would build its index from that row.
    return parent.isValid() || !grid_.singleRecordView_ || rows_.CurrentRow() < 0 ? 0 : rows_.columnCount();
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
  QVariant data(const QModelIndex& index, int role) const override { return rows_.data(Cell(index), role); }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    return rows_.setData(Cell(index), value, role);
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override { return rows_.flags(Cell(index)); }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // The two models are turned against each other: the header of a row here is the header of a
    // column there, asked with the same role, so titles keep their fonts as well as their texts.
    if (orientation == Qt::Vertical) return rows_.headerData(section, Qt::Horizontal, role);
    return role == Qt::DisplayRole ? QVariant(QString::fromUtf8("Значение")) : QVariant();
  }

 private:
  // Turns a place in this model into one in the rows. With the current record in row 12, row 3
  // here is the cell at row 12, column 3.
  QModelIndex Cell(const QModelIndex& index) const { return rows_.index(rows_.CurrentRow(), index.row()); }
  TCoolGrid& grid_;
  TCoolGridModel& rows_;
};

// --- the grid ---

TCoolGrid::TCoolGrid(TWinControl* parent) : TWinControl(new QWidget()) {
  SetClassName("TCoolGrid");
  columns_ = MakeCom<TCoolGridColumns>([this] { ColumnsChanged(); });
  view_ = new TGridView(*this);
  model_ = new TCoolGridModel(*this);
  // As a child of the view the model is destroyed with it; the destructor counts on this.
  model_->setParent(view_);
  view_->setModel(model_);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setItemDelegate(new TCellEditorDelegate(*this, view_));
  view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  view_->verticalHeader()->setDefaultSectionSize(22);
  view_->verticalHeader()->setFixedWidth(24);
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->horizontalHeader()->setSectionsMovable(true);
  view_->horizontalHeader()->setSectionsClickable(true);
  view_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  footer_ = new TGridFooter(*this);
  footer_->setVisible(false);
  auto* layout = new QVBoxLayout(Widget());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_);
  layout->addWidget(footer_);

  QHeaderView* header = view_->horizontalHeader();
  QObject::connect(header, &QHeaderView::sectionClicked, this, [this](int section) { TitleClicked(section); });
  QObject::connect(header, &QHeaderView::sectionMoved, this, [this] { Notify(GridNotify::ColumnMoved); });
  QObject::connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    // A width set by ApplyColumnWidths is not the user's. Storing it would make it the column's
    // least width at the next fitting, and a column that once grew to long values could not shrink
    // again.
    if (fittingColumns_) return;
    if (TCoolGridColumn* column = model_->ColumnAt(section)) column->description.width = size;
    footer_->update();
    Notify(GridNotify::ColumnResized);
  });
  // The point comes in the header's own coordinates; ShowFilterList maps it to the screen when it
  // opens the menu.
  QObject::connect(header, &QHeaderView::customContextMenuRequested, this,
                   [this](const QPoint& at) { ShowFilterList(view_->horizontalHeader()->logicalIndexAt(at), at); });
  if (parent) SetParent(parent);
}

TCoolGrid::~TCoolGrid() {
  // Comes first: it ends the subscription, so the set no longer calls this grid, and it runs
  // DataChanged once more, which needs the view and the footer alive.
  SetDataSource(nullptr);
  // The record view, the grid's view with its model and the footer read this grid: they go with
  // it, also when the grid is destroyed apart from its widget, which then shows nothing of it.
  delete recordView_.data();
  delete footer_;
  // Goes last, because the model is its child and the record view's model holds a reference to
  // that model.
  delete view_;
}

void TCoolGrid::SetDataSource(TDataSource* source) {
  if (source == source_) return;
  // The old subscription is ended before source_ changes, while its number still belongs to the
  // source it came from.
  if (source_) source_->Unsubscribe(subscription_);
  source_ = source;
  subscription_ = source ? source->Subscribe([this](int kind) { DataChanged(kind); }) : 0;
  // Runs for a null source too, so the rows of the former set leave the view.
  DataChanged(SetNotify::ActiveChanged);
}

TStaticSet* TCoolGrid::GetActiveDataSet() const { return source_ ? source_->DataSet() : nullptr; }

void TCoolGrid::ColumnsChanged() {
  // EndLayout calls this method again when the outermost layout closes, so nothing is lost by
  // leaving here.
  if (layoutDepth_ > 0) return;
  ResetRows();  // the current cell stays on the set's record
  ApplyColumnWidths();
  footer_->updateGeometry();
  footer_->update();
}

void TCoolGrid::ApplyColumnWidths() {
  // Inside a layout the model may still show columns that were replaced: the layout's end
  // measures them.
  if (layoutDepth_ > 0) return;
  // Tells the sectionResized handler that the widths set below come from the grid.
  fittingColumns_ = true;
  columnsFitted_ = true;
  for (int section = 0; section < model_->columnCount(); ++section) {
    // The width a column was given is its least: its title shows whole, its values as far as
    // kMaxFittedWidth lets them.
    const int values = std::max(static_cast<QAbstractItemView*>(view_)->sizeHintForColumn(section),
                                FooterWidth(*model_->ColumnAt(section)));
    // With a title of 90 and values of 620 this gives 400; with a title of 450 it gives 450. A
    // width of 500 given to the column raises either to 500 on the next line.
    const int fitted = std::max(TitleWidth(section), std::min(values, kMaxFittedWidth));
    view_->setColumnWidth(section, std::max(model_->ColumnAt(section)->description.width, fitted));
  }
  fittingColumns_ = false;
}

// Measuring a title shapes its text, and the columns are fitted again at every reading of the
// rows: a title is measured again only when it looks different from the last time.
int TCoolGrid::TitleWidth(int section) {
  QHeaderView* header = view_->horizontalHeader();
  const QVariant font = model_->headerData(section, Qt::Horizontal, Qt::FontRole);
  // Holds what a section's size is taken to depend on: the text, the font, the style and whether
  // the sort arrow stands in this section. A title that comes to depend on something else needs it
  // here, or the old width is kept.
  TMeasuredTitle title{model_->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString(),
                       font.isValid() ? font.value<QFont>() : header->font(), header->style(),
                       header->isSortIndicatorShown() && header->sortIndicatorSection() == section};
  // The remembered widths go by section, not by column. After a reorder a section may show another
  // title, which then fails the comparison below and is measured anew.
  if (measuredTitles_.size() <= static_cast<size_t>(section)) measuredTitles_.resize(static_cast<size_t>(section) + 1);
  TMeasuredTitle& measured = measuredTitles_[static_cast<size_t>(section)];
  if (!measured.LooksLike(title)) {
    title.width = header->sectionSizeHint(section);
    measured = std::move(title);
  }
  return measured.width;
}

// The room the footer band's texts of a column take, with the band's margins: its total and the
// fixed totals rows, which are drawn bold.
int TCoolGrid::FooterWidth(TCoolGridColumn& column) {
  // Takes the widest of the texts, not their sum: a total of 60 and a bold row of 72 need 70 and
  // 82, so the answer is 82. With both bands off it is 0 and has no say in the column's width.
  int width = 0;
  if (Option(GridOption::Footer))
    width = view_->fontMetrics().horizontalAdvance(QString::fromStdString(FooterText(column))) + 10;
  if (Option(GridOption::TotalsRows)) {
    QFont bold = view_->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (const TFixedRow& row : column.fixedRows)
      width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(row.text)) + 10);
  }
  return width;
}

// Layouts may be nested, and each call needs its EndLayout: while the depth stays above zero,
// changes of columns are not shown and widths are not fitted.
void TCoolGrid::BeginLayout() { ++layoutDepth_; }

void TCoolGrid::EndLayout() {
  // Only the outermost end applies the changes: from a depth of 2 the first call does nothing more
  // and the second rebuilds. An end without a beginning is ignored.
  if (layoutDepth_ > 0 && --layoutDepth_ == 0) ColumnsChanged();
}

void TCoolGrid::DataChanged(int kind) {
  switch (kind) {
    case SetNotify::Scrolled: FollowCursor(); break;
    // A changed field concerns the current row alone, so neither the rows nor the column widths
    // are read again.
    case SetNotify::FieldChanged: model_->RowChanged(model_->CurrentRow()); break;
    case SetNotify::StateChanged:
    case SetNotify::EnterCurrent: {
      TStaticSet* set = GetActiveDataSet();
      // True for Edit and not for an insert, so a newly inserted record takes the way through
      // ResetRows.
      const bool editing = set && set->State() == DataSetState::Edit;
      // Editing a record keeps the rows as they are. Rebuilding them here would drop the cell
      // editor whose commit started the edit, and the view would lose the next typed value.
      if (editing && view_->verticalHeader()->count() == model_->rowCount())
        model_->RowChanged(model_->CurrentRow());
      else
        ResetRows();  // an insert adds the new row, a post or cancel may take it away or move it
      if (editing) Notify(GridNotify::ModifyStatus);
      break;
    }
    // A closing set, and a set closed, have no rows to measure: the columns keep the widths they
    // last had until it opens again. (A detail is reopened at every move of its master: fitting
    // its columns as it closes too would measure every title and value three times per move.)
    case SetNotify::ReleaseAll: ResetRows(); break;
    default: {
      ResetRows();
      const TStaticSet* set = GetActiveDataSet();
      // The first time the columns are fitted even without an open set, so that the titles get
      // their room; later only an active set is worth measuring.
      if (!columnsFitted_ || (set && set->Active())) ApplyColumnWidths();
    }
  }
  if (footer_->isVisible()) footer_->update();
  // A mere move of the cursor resets no rows and may change no data, so the record view's model
  // would not hear of it through the signals it listens to.
  if (singleRecordView_ && kind == SetNotify::Scrolled) recordModel_->Refresh();  // made with the view
}

void TCoolGrid::Refresh() {
  DataChanged(SetNotify::Refill);
  TWinControl::Refresh();
}

void TCoolGrid::ResetRows() {
  const int column = view_->currentIndex().column();  // the model's reset forgets the current cell
  model_->Reset();
  // The row is taken from the set and only the column from the view, so after a reset the user is
  // on the set's record in the column used before.
  FollowCursor(column);
}

void TCoolGrid::FollowCursor(int column) {
  const int row = model_->CurrentRow();
  // A nested call leaves at once: the one that raised the flag is still placing the cell. Without
  // a current record the view is left as it is.
  if (row < 0 || following_) return;
  following_ = true;
  // A negative column stands for the view's present one, and where that is missing too, for the
  // first.
  if (column < 0) column = view_->currentIndex().column();
  if (column < 0) column = 0;
  // Setting the cell makes the view call RowChanged; the raised flag stops it there, or the grid
  // would answer the set's move by moving the set.
  view_->setCurrentIndex(model_->index(row, column));
  view_->verticalHeader()->viewport()->update();
  following_ = false;
}

void TCoolGrid::RowChanged(int row) {
  view_->verticalHeader()->viewport()->update();
  TStaticSet* set = GetActiveDataSet();
  // Leaves when the grid itself is moving the cell, when there is no set or row, and when the set
  // already stands on that record, so no post is forced for nothing.
  if (following_ || !set || row < 0 || row == model_->CurrentRow()) return;
  const int column = view_->currentIndex().column();
  // The post and the move below send notifications that end in FollowCursor. The flag holds these
  // back until both are done, or the view would jump to the old record in between.
  following_ = true;
  Guard([&] {
    // Comes before the move so that a pending edit is settled first. If it throws, the move is
    // skipped and the set stays on its record.
    set->CheckBrowseMode();
    // Rows count from 0 and records from 1, so row 4 is record 5.
    set->SetRecNo(row + 1);
  });
  following_ = false;
  // A post rebuilds the rows and forgets the view's current cell: put it back on the set's record,
  // in the column the user chose. A post the set refused keeps the user on the record being edited.
  FollowCursor(column);
}

// Runs the action and reports a std::exception as an edit error; other exceptions pass through.
// What the action did before it threw is not undone, so a caller whose next step needs the whole
// action must look at the answer.
bool TCoolGrid::Guard(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const std::exception& e) {
    ReportEditError(e.what());
    return false;
  }
}

// Asking has an effect, since a refusal is shown to the user. Call it when the cell is really
// about to open. An empty string from the owner means that the edit may go on, as does having no
// handler, column or set.
bool TCoolGrid::EditRefused(int section) {
  TCoolGridColumn* column = model_->ColumnAt(section);
  TStaticSet* set = GetActiveDataSet();
  if (!OnCellEditRefusal || !column || !set) return false;
  const std::string refusal = OnCellEditRefusal(*column, *set);
  if (refusal.empty()) return false;
  ReportEditError(refusal);
  return true;
}

void TCoolGrid::ReportEditError(const std::string& message, const std::string& fieldLabel) {
  // A handler takes the place of the message box, and it gets the message without the field's
  // label.
  if (OnEditError) return OnEditError(*this, message);
  QString title = Widget()->window()->windowTitle();
  // Window "Orders" and field "Price" give "Orders — Price"; a window without a title gives
  // "Price" alone, with no dash before it.
  if (!fieldLabel.empty()) title += (title.isEmpty() ? "" : " — ") + QString::fromStdString(fieldLabel);
  // The box does not block: show returns at once, and the code after the report runs while the box
  // is still open. It deletes itself when closed, so no pointer to it is kept.
  auto* box = new QMessageBox(QMessageBox::Warning, title, QString::fromStdString(message), QMessageBox::Ok, Widget());
  // A message may hold text from the data; as plain text, a "<" in it is shown and not read as
  // markup.
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->show();
}

TCoolGridColumn* TCoolGrid::ColumnAtSection(int section) { return model_->ColumnAt(section); }

TCoolGridColumn* TCoolGrid::GetSelectedColumn() {
  const QModelIndex current = view_->currentIndex();
  return current.isValid() ? model_->ColumnAt(current.column()) : nullptr;
}

void TCoolGrid::SetSelectedColumn(TCoolGridColumn* column) {
  // A column that the model does not show has a negative section; the current cell is then cleared
  // and the owner is told that the column was unselected.
  const int section = model_->SectionOf(column);
  if (section >= 0) view_->setCurrentIndex(model_->index(std::max(0, model_->CurrentRow()), section));
  else view_->setCurrentIndex({});
  Notify(section >= 0 ? GridNotify::ColumnSelected : GridNotify::ColumnUnselected);
}

void TCoolGrid::SetColumnFixed(TCoolGridColumn& column, bool fixed) {
  column.SetFixed(fixed);
  view_->horizontalHeader()->viewport()->update();
  Notify(GridNotify::ColumnFixed);
}

void TCoolGrid::TitleClicked(int section) {
  TCoolGridColumn* column = model_->ColumnAt(section);
  if (!column) return;
  if (HasOrdinal(column->description.options, ColumnOption::TitleSelectable)) SetSelectedColumn(column);
  // A second click on the sorted column turns the order round.
  const std::string& field = column->FieldName();
  // With "Name" sorted, a click on that title gives "-Name". The next click compares "-Name" with
  // "Name", finds them different and gives "Name" again.
  const std::string names = SameText(sorted_, field) ? "-" + field : field;
  // A handler takes over the sorting: this method then changes neither the set's order nor the
  // arrows.
  if (OnSortByColumns) return OnSortByColumns(*this, names);
  Guard([&] { SetSortedColumns(names); });
}

void TCoolGrid::SetSortedColumns(const std::string& indexFieldNames) {
  TStaticSet* set = GetActiveDataSet();
  // The set comes first: if it throws on the new order, the sorted names and the columns' marks
  // below keep their former state.
  if (set && set->Active()) set->SetIndexFieldNames(indexFieldNames);
  sorted_ = indexFieldNames;
  // Columns that drop out of the order have to lose their mark, so all are cleared before the
  // named ones are set.
  for (int32_t i = 0; i < columns_->Count(); ++i) columns_->Column(i).sortDirection = 0;
  for (const std::string& name : SplitText(indexFieldNames, ',')) {
    if (name.empty()) continue;
    // A leading minus means descending. "Name,-Date" sets the direction of Name to 1 and that of
    // Date to 2.
    const bool down = name.front() == '-';
    if (TCoolGridColumn* sorted = ColumnByFieldName(down ? name.substr(1) : name)) sorted->sortDirection = down ? 2 : 1;
  }
  QHeaderView* header = view_->horizontalHeader();
  const bool descending = !sorted_.empty() && sorted_.front() == '-';
  // The header has one arrow, so it serves an order by a single field. For "Name,-Date" the whole
  // string is looked up, no column matches it and the arrow is hidden; the columns' own marks
  // still tell the order.
  TCoolGridColumn* column = sorted_.empty() ? nullptr : ColumnByFieldName(descending ? sorted_.substr(1) : sorted_);
  header->setSortIndicatorShown(column != nullptr);
  if (column) header->setSortIndicator(model_->SectionOf(column), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TCoolGrid::ResortColumns() {
  std::string names;
  // Fields come in the order of the columns in the list, not in the order in which they were
  // sorted before. The names are gathered in full first, because SetSortedColumns clears the marks
  // this loop reads.
  for (int32_t i = 0; i < columns_->Count(); ++i) {
    const TCoolGridColumn& column = columns_->Column(i);
    if (column.FieldName().empty() || column.sortDirection == 0) continue;
    if (!names.empty()) names += ',';
    names += (column.sortDirection == 2 ? "-" : "") + column.FieldName();
  }
  SetSortedColumns(names);
}

std::string TCoolGrid::GetColumnsFilter() {
  std::string filter;
  for (int32_t i = 0; i < columns_->Count(); ++i) {
    const TCoolGridColumn& column = columns_->Column(i);
    if (column.filterText.empty()) continue;
    if (!filter.empty()) filter += " and ";
    // With "red" chosen for Color and "5" for Size the result is: Color = 'red' and Size = '5'.
    // Values are quoted whatever the type of the field, and columns without a filter text add
    // nothing.
    filter += column.FieldName() + " = " + QuotedFilterText(column.filterText);
  }
  return filter;
}

void TCoolGrid::SetColumnFilter(TCoolGridColumn& column, const std::string& text) {
  // Keeps the text with the column and hands the joined condition to the owner. The set itself is
  // not filtered here; ApplyColumnsFilter does that.
  column.filterText = text;
  view_->horizontalHeader()->viewport()->update();
  const std::string filter = GetColumnsFilter();
  if (OnSetColumnsFilter) OnSetColumnsFilter(*this, filter);
  Notify(GridNotify::ColumnsFilter);
}

void TCoolGrid::ApplyColumnsFilter() {
  TStaticSet* set = GetActiveDataSet();
  if (!set) return;
  const std::string filter = GetColumnsFilter();
  set->SetFilter(filter);
  // An empty condition switches filtering off, so the set does not stay filtered by an empty text.
  set->SetFiltered(!filter.empty());
  view_->horizontalHeader()->viewport()->update();
  if (OnSetColumnsFilter) OnSetColumnsFilter(*this, set->Filter());
}

void TCoolGrid::ShowFilterList(int section, const QPoint& at) {
  TCoolGridColumn* column = model_->ColumnAt(section);
  if (!column) return;
  TField* field = model_->FieldAt(section);
  QStringList items;
  if (OnBuildFilterList) {
    // An owner that builds the list itself may answer false, and then no menu opens and the
    // closing handler is not called.
    if (!OnBuildFilterList(*this, *column, field, items)) return;
  } else {
    items = DistinctTexts(section);
  }
  QMenu menu;
  for (const QString& item : items) menu.addAction(item)->setData(item);
  QAction* chosen = menu.exec(view_->horizontalHeader()->mapToGlobal(at));
  // Gives -1 when the menu is dismissed. The choice is found by its text, so of two equal items
  // the first is meant.
  const int index = chosen ? static_cast<int>(items.indexOf(chosen->data().toString())) : -1;
  // Called for a dismissed menu as well, with -1. An answer of false means that the filter stays
  // as it was.
  if (OnCloseFilterList && !OnCloseFilterList(*this, *column, field, items, index)) return;
  // Item 0 lets the filter go whatever it says, so a list built by the owner has to start with
  // such an item.
  if (index >= 0) SetColumnFilter(*column, index == 0 ? std::string() : items[index].toStdString());
}

QStringList TCoolGrid::DistinctTexts(int section) {
  // The first item lets the filter go; the list is bounded so that a huge set stays quick.
  constexpr int kMaxItems = 500;
  QStringList texts{kCancelColumnFilterText};
  // Stops once 500 texts have joined the first item, or when the rows end. The rows are those the
  // model shows now, so values hidden by a filter already in force are not offered. Texts keep the
  // order in which they are met.
  for (int row = 0; row < model_->rowCount() && texts.size() <= kMaxItems; ++row) {
    const QString text = model_->data(model_->index(row, section), Qt::DisplayRole).toString();
    if (!texts.contains(text)) texts << text;
  }
  return texts;
}

const TPublishedProps& TCoolGrid::Published() const {
  // Built at the first call and shared by the grids: the accessors capture nothing and get their
  // grid as an argument. The table starts from the one of TWinControl, so the inherited properties
  // are found as well. The images travel as an object handle, with 0 for none.
  static const TPublishedProps table = TPublishedProps(&TWinControl::Published())
      .Add<TCoolGrid>("ReadOnly", pkBoolean, [](TCoolGrid& g) { return g.GetReadOnly(); },
                      [](TCoolGrid& g, const Variant& v) { g.SetReadOnly(v.AsBool()); })
      .Add<TCoolGrid>("PlaneView", pkBoolean, [](TCoolGrid& g) { return g.GetPlaneView(); },
                      [](TCoolGrid& g, const Variant& v) { g.SetPlaneView(v.AsBool()); })
      .Add<TCoolGrid>("Options", pkInteger, [](TCoolGrid& g) { return static_cast<int64_t>(g.GetOptions()); },
                      [](TCoolGrid& g, const Variant& v) { g.SetOptions(static_cast<uint32_t>(v.AsInt64())); })
      .Add<TCoolGrid>("Dimensions.IndicatorSize", pkInteger, [](TCoolGrid& g) { return g.GetIndicatorSize(); },
                      [](TCoolGrid& g, const Variant& v) { g.SetIndicatorSize(static_cast<int>(v.AsInt64())); })
      .Add<TCoolGrid>("Dimensions.TitleSize", pkInteger, [](TCoolGrid& g) { return g.GetTitleSize(); },
                      [](TCoolGrid& g, const Variant& v) { g.SetTitleSize(static_cast<int>(v.AsInt64())); })
      .Add<TCoolGrid>("Dimensions.RowHeight", pkInteger, [](TCoolGrid& g) { return g.GetRowHeight(); },
                      [](TCoolGrid& g, const Variant& v) { g.SetRowHeight(static_cast<int>(v.AsInt64())); })
      .Add<TCoolGrid>("Dimensions.MarkerSize", pkInteger, [](TCoolGrid& g) { return g.markerSize; },
                      [](TCoolGrid& g, const Variant& v) { g.markerSize = static_cast<int>(v.AsInt64()); })
      .Add<TCoolGrid>("Dimensions.ButtonSize", pkInteger, [](TCoolGrid& g) { return g.buttonSize; },
                      [](TCoolGrid& g, const Variant& v) { g.buttonSize = static_cast<int>(v.AsInt64()); })
      .Add<TCoolGrid>("KeyMissions", pkInteger, [](TCoolGrid& g) { return g.keyMissions; },
                      [](TCoolGrid& g, const Variant& v) { g.keyMissions = static_cast<int>(v.AsInt64()); })
      .Add<TCoolGrid>("RecordImages", pkObjectRef,
                      [](TCoolGrid& g) { return g.GetRecordImages() ? g.GetRecordImages()->ObjectHandle() : 0; },
                      [](TCoolGrid& g, const Variant& v) { g.SetRecordImages(ResolveHandleAs<TImageList>(v.AsInt64())); });
  return table;
}

void TCoolGrid::SetOptions(uint32_t options) {
  const uint32_t bands = (1u << GridOption::Footer) | (1u << GridOption::TotalsRows);
  // The exclusive or leaves the bits that differ, and the mask keeps those of the two bands. A
  // change of other options thus measures nothing.
  const bool bandsChanged = ((options_ ^ options) & bands) != 0;
  // Stored before the fitting below, because FooterWidth asks Option for the bands and has to see
  // the new ones.
  options_ = options;
  if (bandsChanged) ApplyColumnWidths();  // the totals ask for room
  footer_->setVisible(Option(GridOption::Footer) || Option(GridOption::TotalsRows));
  footer_->updateGeometry();
  footer_->update();
}

void TCoolGrid::SetPlaneView(bool flat) {
  if (flat == planeView_) return;
  planeView_ = flat;
  // A repaint is enough, as the rows stay the same. While the view is flat, ToggleNode and NodeKey
  // leave the nodes alone.
  view_->viewport()->update();
}

void TCoolGrid::SetSingleRecordView(bool single) {
  if (single == singleRecordView_) return;
  // Closes the editor while the rows are still the visible view, before the flag changes what is
  // shown.
  HideEditor();
  singleRecordView_ = single;
  // The record view is made the first time it is wanted and then kept, hidden, for the next
  // switch.
  if (single && !recordView_) {
    recordView_ = new QTableView();
    recordModel_ = new TRecordModel(*this, *model_);
    recordModel_->setParent(recordView_);
    recordView_->setModel(recordModel_);
    recordView_->setObjectName("RecordView");
    recordView_->setSelectionMode(QAbstractItemView::SingleSelection);
    recordView_->horizontalHeader()->setStretchLastSection(true);
    // Place 1 lies between the rows at 0 and the footer, which stays at the bottom.
    static_cast<QVBoxLayout*>(Widget()->layout())->insertWidget(1, recordView_);
  }
  if (recordView_) {
    // Has to follow the change of the flag, which the record model's rowCount tests: switching on
    // gives it rows, and switching off empties it so that it reads nothing while hidden.
    recordModel_->Refresh();
    recordView_->setVisible(single);
  }
  view_->setVisible(!single);
}

void TCoolGrid::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  if (readOnly) HideEditor();
}

int TCoolGrid::GetTitleSize() const { return view_->horizontalHeader()->height(); }

void TCoolGrid::SetTitleSize(int height) { view_->horizontalHeader()->setFixedHeight(height); }

namespace {

// The grid's own settings as the saved state names them.
struct TStateEntry {
  const char* name;
  int64_t (*get)(const TCoolGrid&);
  void (*set)(TCoolGrid&, int64_t);
};
// The names are what SaveState writes and LoadState looks for: a renamed entry would be passed
// over in states saved under its former name. Lambdas without captures turn into the plain
// function pointers of the entry.
constexpr TStateEntry kStateEntries[] = {
    {"TitleSize", [](const TCoolGrid& g) -> int64_t { return g.GetTitleSize(); },
     [](TCoolGrid& g, int64_t v) { g.SetTitleSize(static_cast<int>(v)); }},
    {"Options", [](const TCoolGrid& g) -> int64_t { return g.GetOptions(); },
     [](TCoolGrid& g, int64_t v) { g.SetOptions(static_cast<uint32_t>(v)); }},
    {"RowHeight", [](const TCoolGrid& g) -> int64_t { return g.GetRowHeight(); },
     [](TCoolGrid& g, int64_t v) { g.SetRowHeight(static_cast<int>(v)); }},
    {"IndicatorSize", [](const TCoolGrid& g) -> int64_t { return g.GetIndicatorSize(); },
     [](TCoolGrid& g, int64_t v) { g.SetIndicatorSize(static_cast<int>(v)); }},
};

}  // namespace

std::string TCoolGrid::SaveState() const {
  std::string state;
  // Gives one line such as "TitleSize=24,Options=3,RowHeight=22,IndicatorSize=24", in the order of
  // the table.
  for (const TStateEntry& entry : kStateEntries)
    state += (state.empty() ? "" : ",") + std::string(entry.name) + "=" + std::to_string(entry.get(*this));
  return state;
}

void TCoolGrid::LoadState(const std::string& state) {
  // Every value is read before any is applied, so a bad one changes nothing.
  std::vector<std::pair<const TStateEntry*, int64_t>> values;
  for (const std::string& item : SplitText(state, ',')) {
    const size_t equals = item.find('=');
    // A piece without an equals sign is passed over, and so is a name that the table lacks, so a
    // state with additional settings still loads.
    if (equals == std::string::npos) continue;
    const std::string name = Trim(item.substr(0, equals));
    for (const TStateEntry& entry : kStateEntries)
      if (SameText(name, entry.name)) values.emplace_back(&entry, Variant(item.substr(equals + 1)).AsInt64());
  }
  // Applied in the order of the text, not of the table; if a name comes twice, the later value
  // stands.
  for (const auto& [entry, value] : values) entry->set(*this, value);
}

int TCoolGrid::GetRowHeight() const { return view_->verticalHeader()->defaultSectionSize(); }

void TCoolGrid::SetRowHeight(int height) { view_->verticalHeader()->setDefaultSectionSize(height); }

int TCoolGrid::GetIndicatorSize() const { return view_->verticalHeader()->width(); }

void TCoolGrid::SetIndicatorSize(int width) { view_->verticalHeader()->setFixedWidth(width); }

void TCoolGrid::SetRecordImages(TImageList* images) {
  // Keeps the handle and no pointer; GetRecordImages resolves it anew at each call.
  imagesHandle_ = images ? images->ObjectHandle() : 0;
  view_->verticalHeader()->viewport()->update();
}

TImageList* TCoolGrid::GetRecordImages() const { return ResolveHandleAs<TImageList>(imagesHandle_); }

std::string TCoolGrid::FooterText(TCoolGridColumn& column) {
  // A fixed caption wins over a computed total. Without one, a column that has no field in the set
  // or asks for no total gives an empty text.
  if (!column.footerCaption.empty()) return column.footerCaption;
  TStaticSet* set = GetActiveDataSet();
  TField* field = set ? set->FindField(column.FieldName()) : nullptr;
  if (!field || column.description.totalKind == ColumnTotalKind::None) return {};
  // A node column's field holds node words, not values: its count is of the records shown.
  const bool recordCount = column.IsNodeColumn() && column.description.totalKind == ColumnTotalKind::Count;
  const std::string total = recordCount ? std::to_string(set->ViewRecords().size())
                                        : ColumnTotalText(*set, *field, column.description.totalKind);
  // Puts the total in place of the first "%s": "Total: %s pcs" with 12 gives "Total: 12 pcs". This
  // is no printf format, so other percent signs stay as they are; a format without "%s" gives the
  // bare total.
  const size_t at = column.summaryFormat.find("%s");
  if (at == std::string::npos) return total;
  return column.summaryFormat.substr(0, at) + total + column.summaryFormat.substr(at + 2);
}

void TCoolGrid::HideEditor() {
  if (QWidget* editor = view_->indexWidget(view_->currentIndex())) editor->close();
  view_->closePersistentEditor(view_->currentIndex());
  // The focus goes to the rows even when no editor was open.
  view_->setFocus();
}

// Comes to the view's own edit with AllEditTriggers, so a cell that the owner refuses stays closed
// and the refusal is reported.
void TCoolGrid::ShowEditor() { view_->edit(view_->currentIndex()); }

void TCoolGrid::SetButtonImages(ComPtr<IImageList> images) {
  buttonImages_ = std::move(images);
  for (TControl* child : Controls())
    if (auto* button = dynamic_cast<TGridToolButton*>(child)) button->RefreshImage();
}

bool TCoolGrid::EditButtonClick(TCoolGridColumn& column) {
  TStaticSet* set = GetActiveDataSet();
  if (!set) return false;
  bool acted = false;
  Guard([&] {
    // Three answers are tried in turn: the column's own action, then the grid's handler, then the
    // text dialog of a memo column. A handler that answers false lets the dialog follow; an action
    // that throws leaves the result false.
    if (column.editButton) {
      column.editButton(column);
      acted = true;
    } else if (OnEditButtonClick && OnEditButtonClick(column, *set)) acted = true;
    else if (column.description.memo) acted = EditTextInDialog(*this, column);
  });
  // Runs after a failure too, since the action may have changed the record before it threw.
  model_->RowChanged(model_->CurrentRow());
  return acted;
}

int TCoolGrid::SelectionCount() const { return static_cast<int>(model_->marks.size()); }

void TCoolGrid::SelectRow(int row, bool selected) {
  if (row < 0 || row >= model_->rowCount()) return;
  // Marks are kept as records and not as row numbers, which a sort or a filter would shift to
  // other records.
  const RecBuf record = model_->RecordAt(row);
  auto& marks = model_->marks;
  const bool marked = model_->Marked(record);
  // Keeps a record from entering the list twice and the owner from hearing of a change that did
  // not happen.
  if (marked == selected) return;
  if (selected) marks.push_back(record);
  else std::erase(marks, record);
  model_->RowChanged(row);
  Notify(GridNotify::SelectionChanged);
}

void TCoolGrid::ForSelection(bool currentWhenNone, const std::function<void(TStaticSet&)>& visit) {
  TStaticSet* set = GetActiveDataSet();
  if (!set || !set->Active()) return;
  // Settles a pending edit before any record is visited. An exception from here goes to the
  // caller, which is why CopyRecords wraps the call in Guard.
  set->CheckBrowseMode();
  // The records are gathered before the first visit, so a visitor that changes the set does not
  // disturb the walk. They come in the order of the view: rows marked as 7 and then 2 are visited
  // as 2 and 7.
  std::vector<RecBuf> records;
  for (RecBuf record : set->ViewRecords())
    if (model_->Marked(record)) records.push_back(record);
  if (records.empty() && currentWhenNone && !set->IsEmpty()) records.push_back(set->CurrentRecord());
  TPositionGuard position(*set);
  for (RecBuf record : records) {
    // A record that the set cannot go to is left out and the others are still visited.
    if (!set->GotoRecord(record)) continue;
    // The handler gets the visitor along with the set and decides itself whether and how to call
    // it for this record.
    if (OnForSelection) OnForSelection(*this, *set, visit);
    else visit(*set);
  }
}

bool TCoolGrid::IsRecordSelected(RecBuf record) const { return model_->Marked(record); }

void TCoolGrid::SetGroupingFields(std::vector<std::string> fields) {
  groupingFields_ = std::move(fields);
  // Without a handler the fields are stored and nothing else happens.
  if (!OnGroupingChanged) return;
  std::string grouping;
  for (const std::string& field : groupingFields_) grouping += (grouping.empty() ? "" : ";") + field;
  std::string sort = sorted_;
  // The handler gets both lists with semicolons: fields Region and City give "Region;City", and
  // the order "Name,-Date" becomes "Name;-Date".
  std::replace(sort.begin(), sort.end(), ',', ';');
  OnGroupingChanged(*this, grouping, sort);
  model_->Reset();
}

TCoolGridColumn* TCoolGrid::NodeColumn() {
  for (int32_t i = 0; i < columns_->Count(); ++i)
    if (columns_->Column(i).IsNodeColumn()) return &columns_->Column(i);
  return nullptr;
}

void TCoolGrid::ToggleNode(int row) {
  TCoolGridColumn* column = NodeColumn();
  TStaticSet* set = GetActiveDataSet();
  if (planeView_ || !column || !column->node.state || !column->node.changeState || !set || row < 0 ||
      row >= model_->rowCount())
    return;
  Guard([&] {
    // The node's functions get the set and no row, so the set has to stand on this row's record
    // while they run.
    TRecordScope scope(*set, model_->RecordAt(row));
    // Read once and kept: if the second test below asked again, it would find the node just
    // expanded and collapse it. A state other than these two is left alone.
    const int state = column->node.state(*set);
    if (state == NodeState::Collapsed) column->node.changeState(*set, NodeState::Expanded);
    if (state == NodeState::Expanded) column->node.changeState(*set, NodeState::Collapsed);
  });
  // Opening or closing a node changes which records are shown, so the rows are read again, after
  // the scope above has ended.
  ResetRows();
}

bool TCoolGrid::NodeKey(int row, int section, int key) {
  TCoolGridColumn* column = ColumnAtSection(section);
  TStaticSet* set = GetActiveDataSet();
  if (planeView_ || !column || !column->IsNodeColumn() || !column->node.state ||
      !HasOrdinal(column->description.options, ColumnOption::Editable) || !set || row < 0 || row >= model_->rowCount())
    return false;
  int state = 0;
  {
    // The block ends this scope before ToggleNode opens its own on the same record.
    TRecordScope scope(*set, model_->RecordAt(row));
    state = column->node.state(*set);
  }
  // Plus and Minus are taken on a node column even when there is nothing to open or close. Right
  // and Left are taken only when they change the node: Right on an expanded one goes on to Qt and
  // moves the cell.
  const bool expand = key == Qt::Key_Plus || (key == Qt::Key_Right && state == NodeState::Collapsed);
  const bool collapse = key == Qt::Key_Minus || (key == Qt::Key_Left && state == NodeState::Expanded);
  if ((expand && state == NodeState::Collapsed) || (collapse && state == NodeState::Expanded)) ToggleNode(row);
  return expand || collapse;
}

std::vector<TCoolGridColumn*> TCoolGrid::CopiedColumns() {
  std::vector<TCoolGridColumn*> copied;
  QHeaderView* header = view_->horizontalHeader();
  for (int visual = 0; visual < header->count(); ++visual) {
    // Goes by the places on the screen, so columns the user has dragged are copied as seen.
    // Pasting uses the same list, and the texts return to the columns they came from.
    TCoolGridColumn* column = model_->ColumnAt(header->logicalIndex(visual));
    if (column && !HasOrdinal(column->description.options, ColumnOption::NotCopied)) copied.push_back(column);
  }
  return copied;
}

void TCoolGrid::CopyRecords() {
  TStaticSet* set = GetActiveDataSet();
  if (!set) return;
  const std::vector<TCoolGridColumn*> columns = CopiedColumns();
  QStringList lines;
  Guard([&] {
    ForSelection(true, [&](TStaticSet& records) {
      QStringList texts;
      for (TCoolGridColumn* column : columns) {
        TField* field = records.FindField(column->FieldName());
        // A column without a field still gives an empty text, so the texts after it keep their
        // places.
        texts << (field ? QString::fromStdString(field->Text()) : QString());
      }
      lines << texts.join('\t');
    });
  });
  // With nothing gathered the clipboard keeps what it had.
  if (!lines.isEmpty()) QGuiApplication::clipboard()->setText(lines.join('\n'));
}

void TCoolGrid::PasteRecords() {
  TStaticSet* set = GetActiveDataSet();
  if (readOnly_ || !set || !set->Active() || set->ReadOnly()) return;
  // Blank lines at the end are dropped below, as a closing line break would otherwise add an empty
  // record. A blank line between others stays and becomes a record.
  QStringList lines = QGuiApplication::clipboard()->text().split('\n');
  while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
  if (lines.isEmpty()) return;
  const std::vector<TCoolGridColumn*> columns = CopiedColumns();
  HideEditor();
  Notify(GridNotify::BeforePaste);
  // Sends the closing notice on every way out after BeforePaste, the early returns included. It is
  // declared before the batch, so it is destroyed after it, and the owner hears of the end when
  // the batch is gone.
  struct TAfterPaste {
    TCoolGrid& grid;
    ~TAfterPaste() { grid.Notify(GridNotify::AfterPaste); }
  } after{*this};
  // A pending edit is settled before records are added; if the set refuses, nothing is pasted.
  if (!Guard([&] { set->CheckBrowseMode(); })) return;
  // The lines go in as one batch of the set: its owner draws what the new records need at once
  // and does its upkeep over all records (totals) once at the end; the rows are read again and
  // the columns measured once, when the batch and the layout end.
  std::optional<TSetBatch> batch;
  // The optional lets the batch be made inside Guard, where a failure is reported, and still live
  // on after the lambda has ended.
  if (!Guard([&] { batch.emplace(*set, static_cast<int>(lines.size())); })) return;
  // From here to EndLayout the method must not return early, or the depth would stay raised and
  // the columns would no longer be fitted.
  BeginLayout();
  for (QString line : lines) {
    // Lines that end in a carriage return and a line feed keep the former after the split; it
    // would end up in the last field.
    if (line.endsWith('\r')) line.chop(1);
    const QStringList texts = line.split('\t');
    // Remembers the field being written, so that the report of a failure can name it.
    TField* writing = nullptr;
    try {
      set->Append();
      // Texts beyond the last column are dropped, and columns beyond the last text are not
      // written.
      for (qsizetype i = 0; i < texts.size() && i < static_cast<qsizetype>(columns.size()); ++i) {
        const TGridColumn& description = columns[i]->description;
        TField* field = set->FindField(description.fieldName);
        // A column that cannot be written still uses up its text: with Code read-only and Name
        // after it, a line of "7" and "Bolt" writes only "Bolt", into Name.
        if (!field || field->ReadOnly() || description.readOnly || !HasOrdinal(description.options, ColumnOption::Editable))
          continue;
        writing = field;
        field->SetText(texts[i].toStdString());
      }
      // From here on a failure concerns the record as a whole, so the report names no field.
      writing = nullptr;
      set->Post();
    } catch (const std::exception& e) {
      // The refused line goes; the lines before it stay pasted, and the paste ends here.
      Guard([&] { set->Cancel(); });
      ReportEditError(e.what(), writing ? writing->DisplayLabel() : std::string());
      break;
    }
  }
  // Runs after a refused line too, so the lines already posted get their upkeep, and before
  // EndLayout, so the rows are read once that is done.
  Guard([&] { batch->End(); });
  // Taken before EndLayout, whose reset makes the view forget its current cell.
  const int column = view_->currentIndex().column();
  EndLayout();
  FollowCursor(column);
}

void TCoolGrid::Notify(int code) {
  if (OnNotify) OnNotify(*this, code);
}

// --- helpers ---

std::string QuotedFilterText(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // Doubles an apostrophe inside the text, so that it does not end the quoted value: 5' pipe
    // becomes '5'' pipe'. An empty text gives two apostrophes.
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'";
}

}  // namespace mv
