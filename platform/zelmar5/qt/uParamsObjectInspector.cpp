/*
 * Shows a flat, ordered list of property rows as a two-column tree, with captions on the left and
 * editable values on the right. The inspector owns the rows and each row has one tree item, which
 * carries the row's handle so that signals and the delegate can find their way back. Nesting is
 * derived: Rebuild hangs the items according to the rows' levels whenever the list changes. Edits
 * flow from the delegate or the tree's signals into the User... methods, which call the handlers,
 * store the result and refresh the item. While rebuilding_ is set, changes made by the code itself
 * are not taken for the user's.
 */
#include "platform/zelmar5/qt/uParamsObjectInspector.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <algorithm>

#include "platform/controls/uPublishedProps.h"

namespace mv {

namespace {

constexpr int kCaptionColumn = 0;
constexpr int kValueColumn = 1;
// The item data role under which the caption cell keeps its row's object handle.
constexpr int kRowRole = Qt::UserRole + 1;

// The check mark of a state: ticked for "checked", partly for the other marks.
Qt::CheckState CheckOfState(int state) {
  return state == mcsUnchecked ? Qt::Unchecked : state == mcsChecked ? Qt::Checked : Qt::PartiallyChecked;
}

}  // namespace

// --- the row ---

TParamsProperty::TParamsProperty(TParamsObjectInspector& inspector)
    : inspector_(inspector), item_(new QTreeWidgetItem()) {
  // A handle rather than a pointer, so an item looked up after its row has gone resolves to
  // nothing.
  item_->setData(kCaptionColumn, kRowRole, QVariant::fromValue<qlonglong>(ObjectHandle()));
  item_->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
}

TParamsProperty::~TParamsProperty() {
  // Items belong to the tree: those of a tree that went are gone with it. A tree item frees its
  // children, which are other rows' items: they are taken out first and nest again at the rebuild.
  if (inspector_.itemsGone_) return;
  item_->takeChildren();
  delete item_;
}

void TParamsProperty::SetName(const std::string& name) {
  name_ = name;
  Refresh();
}

// Starts from the stored value and lets OnGetValue supply another for this call; value_ itself is
// not changed.
std::string TParamsProperty::Value() {
  std::string text = value_;
  if (OnGetValue) OnGetValue(*this, text);
  return text;
}

void TParamsProperty::SetValue(const std::string& value) {
  value_ = value;
  Refresh();
}

void TParamsProperty::SetLevel(int level) {
  // A negative level counts as 0, and the new level may move this row and those below it to other
  // parents.
  level_ = std::max(level, 0);
  inspector_.RowsChanged();
}

int TParamsProperty::Index() const { return inspector_.IndexOf(this); }

void TParamsProperty::SetIndex(int index) { inspector_.MoveRow(this, index); }

void TParamsProperty::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Refresh();
}

bool TParamsProperty::Checked() {
  bool checked = checked_;
  if (OnGetChecked) OnGetChecked(*this, checked);
  return checked;
}

void TParamsProperty::SetChecked(bool checked) {
  checked_ = checked;
  Refresh();
}

void TParamsProperty::SetCollapsed(bool collapsed) {
  collapsed_ = collapsed;
  // Without the flag, setExpanded would come back through the tree's signals as a collapse by the
  // user and fire OnCollapse.
  inspector_.rebuilding_ = true;
  item_->setExpanded(!collapsed);
  inspector_.rebuilding_ = false;
}

int TParamsProperty::CheckState() {
  int state = checkState_;
  if (OnGetCheckState) OnGetCheckState(*this, state);
  return state;
}

void TParamsProperty::SetCheckState(int state) {
  checkState_ = std::clamp(state, static_cast<int>(mcsUnchecked), static_cast<int>(mcsCancel));
  Refresh();
}

void TParamsProperty::SetEditStyle(int style) {
  editStyle_ = style;
  Refresh();
}

void TParamsProperty::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  Refresh();
}

// Children are not stored: a row has some if the very next row is deeper. With levels 0, 1, 1 the
// first row has children and the second has none. A row not in the list has index -1 and so none.
bool TParamsProperty::HasChildren() const {
  const int index = Index();
  return index >= 0 && index + 1 < inspector_.RowCount() && inspector_.Row(index + 1).Level() > level_;
}

QWidget* TParamsProperty::Editor() const {
  QTreeWidget* tree = inspector_.Tree();
  return tree->indexWidget(tree->indexFromItem(item_, kValueColumn));
}

void TParamsProperty::Refresh() {
  // Writing to the item emits itemChanged, which the flag silences. The earlier value is put back
  // at the end rather than false, so that a refresh inside an already silenced stretch does not
  // end the silence early.
  const bool was = inspector_.rebuilding_;
  inspector_.rebuilding_ = true;
  item_->setText(kCaptionColumn, QString::fromStdString(name_));
  QFont font = inspector_.Tree()->font();
  font.setBold(nameStyle_ & fsBold);
  font.setItalic(nameStyle_ & fsItalic);
  font.setUnderline(nameStyle_ & fsUnderline);
  font.setStrikeOut(nameStyle_ & fsStrikeOut);
  item_->setFont(kCaptionColumn, font);
  // The colour holds red in its lowest byte, then green, then blue: 0xFF8000 gives red 0, green
  // 128, blue 255. The default colour gives an empty brush, which leaves the choice to the tree.
  item_->setForeground(kCaptionColumn, nameColor_ == kDefaultNameColor
                                           ? QBrush()
                                           : QBrush(QColor(nameColor_ & 0xFF, (nameColor_ >> 8) & 0xFF,
                                                           (nameColor_ >> 16) & 0xFF)));
  item_->setText(kValueColumn, QString::fromStdString(Value()));
  Qt::ItemFlags flags = Qt::ItemIsSelectable;
  if (enabled_) flags |= Qt::ItemIsEnabled;
  // Either flag is enough to bar editing: the row's own or the inspector's.
  if (!readOnly_ && !inspector_.ReadOnly()) flags |= Qt::ItemIsEditable;
  const bool markable = (editStyle_ & ebsCheck) || (options_ & poMarkable);
  if (markable) {
    flags |= Qt::ItemIsUserCheckable;
    // A stored state other than unchecked takes precedence and is read through CheckState(), which
    // can show a partial mark. Otherwise the plain Checked() flag decides, and OnGetCheckState is
    // not asked.
    item_->setCheckState(kCaptionColumn, checkState_ != mcsUnchecked ? CheckOfState(CheckState())
                                                                      : (Checked() ? Qt::Checked : Qt::Unchecked));
  }
  item_->setFlags(flags);
  inspector_.rebuilding_ = was;
}

void TParamsProperty::SetNameStyle(int style) {
  nameStyle_ = style;
  Refresh();
}

void TParamsProperty::SetNameColor(int color) {
  nameColor_ = color;
  Refresh();
}

// The handler runs before the value is stored: if it raises, the old value stays, and a value it
// sets on the row itself is overwritten by `text` afterwards.
void TParamsProperty::UserSetValue(std::string text) {
  if (OnSetValue) OnSetValue(*this, text);
  SetValue(text);
}

// The checked flag changes before the handlers run, the stored check state only after them. A
// click leaves just two states, so a row with another mark ends up checked or unchecked.
void TParamsProperty::UserSetChecked(bool checked) {
  checked_ = checked;
  if (OnSetChecked) OnSetChecked(*this, checked);
  if (OnSetCheckState) OnSetCheckState(*this, checked ? mcsChecked : mcsUnchecked);
  checkState_ = checked ? mcsChecked : mcsUnchecked;
  Refresh();
}

void TParamsProperty::UserPick(int index) {
  // A handler returning true has dealt with the pick itself, so the row is only redrawn. Otherwise
  // the picked text is stored, and an index outside the list, such as -1 for nothing chosen, is
  // ignored.
  if (OnCloseUp && OnCloseUp(*this, pickList_, index)) return Refresh();
  if (index >= 0 && index < pickList_.Count()) UserSetValue(pickList_.Get(index).toStdString());
}

// The tree has already opened or closed the item; the flag is kept so that the next Rebuild
// restores it. The handler gets ckToggle both ways and has to read the direction from the row.
void TParamsProperty::UserCollapse(bool collapsed) {
  collapsed_ = collapsed;
  if (OnCollapse) OnCollapse(*this, ckToggle);
}

std::string TParamsProperty::Result() {
  // Builds on Value(), so OnGetValue has its say first and OnGetResult the last word.
  std::string result = Value();
  if (OnGetResult) OnGetResult(*this, result);
  return result;
}

// --- the value column's editors ---

class TParamsObjectInspector::TRowDelegate : public QStyledItemDelegate {
 public:
  TRowDelegate(TParamsObjectInspector& inspector) : QStyledItemDelegate(inspector.Tree()), inspector_(inspector) {}

  // Builds a combo box for rows with a list, else a text line with an optional "…" button.
  // OnDropDown must run before the list is counted, as it can fill it at that moment.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    TParamsProperty* row = RowAt(index);
    if (!row || index.column() != kValueColumn) return nullptr;
    if (row->OnClickEdit) row->OnClickEdit(*row);
    const bool listed = row->EditStyle() & (ebsPickList | ebsEditList);
    if (listed && row->OnDropDown) row->OnDropDown(*row, row->PickList());
    // A line with a handbook and no values to list (its values come from the handbook) takes
    // typed text beside its «…» rather than showing an empty list.
    if (listed && (row->PickList().Count() > 0 || !(row->EditStyle() & ebsEllipsis))) {
      auto* combo = new QComboBox(parent);
      combo->addItems(row->PickList().Texts());
      combo->setEditable(row->EditStyle() & ebsEditList);
      combo->setCurrentIndex(row->PickList().IndexOf(QString::fromStdString(row->Value())));
      return combo;
    }
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* line = new QLineEdit(box);
    line->setObjectName("value");
    layout->addWidget(line, 1);
    if (row->EditStyle() & ebsEllipsis) {
      auto* button = new QToolButton(box);
      button->setText(QString::fromUtf8("\u2026"));
      layout->addWidget(button);
      // The button's click may come after the row has been deleted, so it holds the handle and
      // looks the row up.
      const int64_t handle = row->ObjectHandle();
      // The picked value shows in the open editor, so closing it stores the pick, not the text
      // typed before.
      QObject::connect(button, &QToolButton::clicked, box, [handle, shown = QPointer<QLineEdit>(line)] {
        auto* live = dynamic_cast<TParamsProperty*>(ResolveHandle(handle));
        if (!live || !live->OnEdit) return;
        live->OnEdit(*live);
        live = dynamic_cast<TParamsProperty*>(ResolveHandle(handle));  // the pick may rebuild the lines
        if (live && shown) shown->setText(QString::fromStdString(live->Value()));
      });
    }
    // The view gives focus to the outer box; the proxy passes it on so that typing goes into the
    // line.
    box->setFocusProxy(line);
    return box;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    TParamsProperty* row = RowAt(index);
    // Finds the line by its object name. A combo box has no child of that name and keeps the
    // choice made in createEditor.
    if (auto* line = editor->findChild<QLineEdit*>("value"); line && row)
      line->setText(QString::fromStdString(row->Value()));
  }

  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    TParamsProperty* row = RowAt(index);
    if (!row) return;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      const int picked = combo->currentIndex();
      // Typed text that is no list entry is stored directly; everything else goes through UserPick
      // and so past OnCloseUp.
      if (combo->isEditable() && picked < 0) return row->UserSetValue(combo->currentText().toStdString());
      return row->UserPick(picked);
    }
    if (auto* line = editor->findChild<QLineEdit*>("value")) row->UserSetValue(line->text().toStdString());
  }

 private:
  TParamsProperty* RowAt(const QModelIndex& index) const {
    // Only the caption cell carries the handle, while the edited index lies in the value column.
    return inspector_.RowOfItem(inspector_.Tree()->itemFromIndex(index.siblingAtColumn(kCaptionColumn)));
  }
  TParamsObjectInspector& inspector_;
};

// --- the inspector ---

TParamsObjectInspector::TParamsObjectInspector(TWinControl* parent)
    : TWinControl(new QTreeWidget()) {
  SetClassName("TParamsObjectInspector");
  // Do not call clear() on this tree: it frees the items the rows still point to, and the model
  // reset marks them all as gone.
  QTreeWidget* tree = Tree();
  // The tree's model frees every item when the widget goes, which may be before this control.
  QObject::connect(tree->model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { itemsGone_ = true; });
  tree->setColumnCount(2);
  tree->setHeaderHidden(true);
  tree->setItemDelegateForColumn(kValueColumn, new TRowDelegate(*this));
  tree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                        QAbstractItemView::EditKeyPressed);
  QObject::connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    TParamsProperty* row = RowOfItem(item);
    // itemChanged also reports changes of text, font and flags, so only a caption cell that can be
    // checked gets past this line.
    if (rebuilding_ || !row || column != kCaptionColumn || !(item->flags() & Qt::ItemIsUserCheckable)) return;
    const bool checked = item->checkState(kCaptionColumn) == Qt::Checked;
    // Comparing with the row's present state drops changes that did not touch the mark. A partial
    // mark counts as unchecked here.
    if (checked != row->Checked()) row->UserSetChecked(checked);
  });
  QObject::connect(tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
    if (TParamsProperty* row = RowOfItem(item); row && !rebuilding_) row->UserCollapse(true);
  });
  QObject::connect(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    if (TParamsProperty* row = RowOfItem(item); row && !rebuilding_) row->UserCollapse(false);
  });
  if (parent) SetParent(parent);
}

TParamsObjectInspector::~TParamsObjectInspector() {
  // The rows go first, each taking its item out of the tree.
  rebuilding_ = true;
  // Must happen while the inspector's members still exist, since each row's destructor reads
  // itemsGone_.
  rows_.clear();
}

QWidget* TParamsObjectInspector::InputWidget() const { return Tree()->viewport(); }

std::unique_ptr<TParamsProperty> TParamsObjectInspector::NewRow() { return std::make_unique<TParamsProperty>(*this); }

// The returned reference stays valid when more rows are added, as the list holds pointers to them.
// Inside BeginUpdate the item joins the tree only at the matching EndUpdate.
TParamsProperty& TParamsObjectInspector::AddRow() {
  rows_.push_back(NewRow());
  TParamsProperty& row = *rows_.back();
  RowsChanged();
  row.Refresh();
  return row;
}

// Takes the row out of the list before destroying it, so nothing finds it there while its
// destructor runs. Rows nested under it stay and are hung anew: with levels 0, 1, 2, deleting the
// first makes the second a top row with the third below it. A pointer not in the list is ignored.
void TParamsObjectInspector::DeleteRow(TParamsProperty* row) {
  const auto found = std::ranges::find_if(rows_, [row](const auto& each) { return each.get() == row; });
  if (found == rows_.end()) return;
  std::unique_ptr<TParamsProperty> going = std::move(*found);
  rows_.erase(found);
  rebuilding_ = true;
  going.reset();
  rebuilding_ = false;
  RowsChanged();
}

int TParamsObjectInspector::IndexOf(const TParamsProperty* row) const {
  const auto found = std::ranges::find_if(rows_, [row](const auto& each) { return each.get() == row; });
  return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

// `index` is the row's final position, counted after its removal: moving A to 2 in A, B, C, D
// gives B, C, A, D. Only this row moves; its children stay in place and may get another parent.
void TParamsObjectInspector::MoveRow(TParamsProperty* row, int index) {
  const int from = IndexOf(row);
  if (from < 0) return;
  index = std::clamp(index, 0, RowCount() - 1);
  std::unique_ptr<TParamsProperty> moving = std::move(rows_[from]);
  rows_.erase(rows_.begin() + from);
  rows_.insert(rows_.begin() + index, std::move(moving));
  RowsChanged();
}

TParamsProperty* TParamsObjectInspector::FindRow(const std::string& tab) const {
  const auto found = std::ranges::find_if(rows_, [&tab](const auto& each) { return each->Tab() == tab; });
  return found == rows_.end() ? nullptr : found->get();
}

// True for a live row of any inspector, not just this one.
bool TParamsObjectInspector::IsLiveRow(int64_t handle) { return dynamic_cast<TParamsProperty*>(ResolveHandle(handle)); }

void TParamsObjectInspector::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  // Whether a cell can be edited is worked out in Refresh, so every row has to run it again.
  for (const auto& row : rows_) row->Refresh();
}

void TParamsObjectInspector::SetRowHeight(int height) {
  rowHeight_ = height;
  Tree()->setStyleSheet(height > 0 ? QString("QTreeView::item { height: %1px; }").arg(height) : QString());
}

const TPublishedProps& TParamsObjectInspector::Published() const {
  using I = TParamsObjectInspector;
  static const TPublishedProps table =
      TPublishedProps(&TWinControl::Published())
          .Add<I>("ReadOnly", pkBoolean, [](I& i) { return i.ReadOnly(); }, [](I& i, const Variant& v) { i.SetReadOnly(v.AsBool()); })
          .Add<I>("Options", pkInteger, [](I& i) { return i.Options(); }, [](I& i, const Variant& v) { i.SetOptions(v.AsInt32()); })
          .Add<I>("SplitSize", pkInteger, [](I& i) { return i.SplitSize(); },
                  [](I& i, const Variant& v) { i.SetSplitSize(v.AsInt32()); })
          .Add<I>("RowHeight", pkInteger, [](I& i) { return i.RowHeight(); },
                  [](I& i, const Variant& v) { i.SetRowHeight(v.AsInt32()); });
  return table;
}

void TParamsObjectInspector::BeginUpdate() { ++updating_; }

void TParamsObjectInspector::EndUpdate() {
  // Calls nest, and only the outermost EndUpdate rebuilds, provided rows changed meanwhile. A
  // surplus call does nothing, so the counter does not drop below zero.
  if (updating_ > 0 && --updating_ == 0 && dirty_) RowsChanged();
}

void TParamsObjectInspector::UpdateEditor(int) {
  QTreeWidgetItem* item = Tree()->currentItem();
  if (!item) return;
  // Closes the value cell's persistent editor first, so that the editor opened below is filled
  // from the row's present value.
  Tree()->closePersistentEditor(item, kValueColumn);
  if (TParamsProperty* row = RowOfItem(item); row && (item->flags() & Qt::ItemIsEditable)) {
    Tree()->setCurrentItem(item, kValueColumn);
    Tree()->editItem(item, kValueColumn);
  }
}

void TParamsObjectInspector::FocusProperty(TParamsProperty& row) {
  // A handler replaces the default focusing altogether.
  if (OnPropertyFocus) return OnPropertyFocus(*this, row);
  if (QWidget* editor = row.Editor()) editor->setFocus();
}

TParamsProperty* TParamsObjectInspector::CurrentRow() const { return RowOfItem(Tree()->currentItem()); }

TParamsProperty* TParamsObjectInspector::RowOfItem(const QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  auto* row = dynamic_cast<TParamsProperty*>(ResolveHandle(item->data(kCaptionColumn, kRowRole).toLongLong()));
  // Handles are not tied to one inspector, so a row belonging to another one is refused.
  return row && &row->Inspector() == this ? row : nullptr;
}

// While an update is open this only notes that the tree is out of date, and EndUpdate catches up.
void TParamsObjectInspector::RowsChanged() {
  dirty_ = true;
  if (updating_ == 0) Rebuild();
}

void TParamsObjectInspector::Rebuild() {
  dirty_ = false;
  rebuilding_ = true;
  QTreeWidget* tree = Tree();
  // All items are detached before any is attached, because Qt ignores an attempt to add an item
  // that still has a parent or a tree.
  for (const auto& row : rows_)
    if (QTreeWidgetItem* parent = row->item_->parent()) parent->removeChild(row->item_);
    else if (int top = tree->indexOfTopLevelItem(row->item_); top >= 0) tree->takeTopLevelItem(top);
  // Each row nests under the nearest row above it with a smaller level.
  std::vector<TParamsProperty*> chain;
  // The chain holds the ancestors of the row at hand. With levels 0, 1, 2, 1 the fourth row drops
  // the third and the second from it and lands under the first.
  for (const auto& row : rows_) {
    while (!chain.empty() && chain.back()->Level() >= row->Level()) chain.pop_back();
    if (chain.empty()) tree->addTopLevelItem(row->item_);
    else chain.back()->item_->addChild(row->item_);
    chain.push_back(row.get());
  }
  // Comes last because an item can be expanded only once it is in the tree, and detaching it has
  // lost its earlier state.
  for (const auto& row : rows_) row->item_->setExpanded(!row->Collapsed());
  rebuilding_ = false;
}

}  // namespace mv
