/*
 * Turns a QTreeWidget's signals, delegate calls and viewport events into questions and notices for
 * the owner's handlers. Selection and expansion reach them after Qt has made the change, so a
 * refusal is carried out by changing the tree back while reverting_ silences the signals of that
 * step. Editing and painting go through the node delegate, which asks before an editor opens or a
 * node is drawn. Select, Expand and Collapse take the same signal route as the user's input and
 * then read the outcome back from the tree.
 */
#include "platform/controls/uTreeView.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

namespace mv {

namespace {

// Null for an invalid index or an item that is not a TTreeNode, so callers test the result before
// using it.
TTreeNode* NodeOf(const QTreeWidget& tree, const QModelIndex& index) {
  return dynamic_cast<TTreeNode*>(tree.itemFromIndex(index));
}

}  // namespace

// Asks the tree's owner before a node's text is edited and painted.
class TTreeView::TNodeDelegate : public QStyledItemDelegate {
 public:
  explicit TNodeDelegate(TTreeView& tree) : QStyledItemDelegate(tree.Tree()), tree_(tree) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    TTreeNode* node = NodeOf(*tree_.Tree(), index);
    bool allow = true;
    if (node && tree_.OnEditing) tree_.OnEditing(tree_, *node, allow);
    // A null editor makes the view open none, which is how a refusal takes effect.
    return allow ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    TTreeNode* node = NodeOf(*tree_.Tree(), index);
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!node || !line) return QStyledItemDelegate::setModelData(editor, model, index);
    QString text = line->text();
    // The handler gets the local copy by reference before the node is written, so the node still
    // holds its old text during the call.
    if (tree_.OnEdited) tree_.OnEdited(tree_, *node, text);
    node->SetText(text);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (TTreeNode* node = NodeOf(*tree_.Tree(), index)) {
      // The base paint below calls initStyleOption, which reads the node's indexes; asking here
      // first lets the indexes a handler sets count in this same paint.
      auto& ask = node == tree_.Selected() ? tree_.OnGetSelectedIndex : tree_.OnGetImageIndex;
      if (ask) ask(tree_, *node);
      bool defaultDraw = true;
      if (tree_.OnCustomDrawItem) tree_.OnCustomDrawItem(tree_, *node, defaultDraw);
      if (!defaultDraw) return;
    }
    QStyledItemDelegate::paint(painter, option, index);
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    TTreeNode* node = NodeOf(*tree_.Tree(), index);
    IImageList* images = tree_.Images();
    if (!node || !images) return;
    // A negative SelectedIndex falls back to the ordinary picture: with ImageIndex 3 and
    // SelectedIndex -1 the selected node still shows picture 3, with SelectedIndex 5 it shows 5.
    const bool selected = node == tree_.Selected() && node->SelectedIndex() >= 0;
    const QImage picture = images->Picture(selected ? node->SelectedIndex() : node->ImageIndex());
    if (picture.isNull()) return;
    option->icon = QIcon(QPixmap::fromImage(picture));
    option->features |= QStyleOptionViewItem::HasDecoration;
    // Takes the picture's own size in place of the view's icon size.
    option->decorationSize = picture.size();
  }

 private:
  TTreeView& tree_;
};

TTreeView::TTreeView(TWinControl* parent) : TWinControl(new QTreeWidget()) {
  SetClassName("TTreeView");
  Tree()->setHeaderHidden(true);
  Tree()->setColumnCount(1);
  Tree()->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  Tree()->setItemDelegate(new TNodeDelegate(*this));
  // A scroll area paints its contents on the viewport, so the filter has to sit there to catch the
  // tree's paint events.
  Tree()->viewport()->installEventFilter(this);
  QObject::connect(Tree(), &QTreeWidget::currentItemChanged, this,
                   [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { CurrentChanged(current, previous); });
  QObject::connect(Tree(), &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { ExpandedChanged(item, true); });
  QObject::connect(Tree(), &QTreeWidget::itemCollapsed, this,
                   [this](QTreeWidgetItem* item) { ExpandedChanged(item, false); });
  Tree()->setContextMenuPolicy(Qt::CustomContextMenu);
  // Qt reports this position in viewport coordinates for a scroll area, hence the mapping through
  // the viewport.
  QObject::connect(Tree(), &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { PopupMenuOfHandle(popupMenu_, Tree()->viewport()->mapToGlobal(at)); });
  if (parent) SetParent(parent);
}

TTreeView::~TTreeView() = default;

// The tree owns the new node; the returned reference is good until the node or one of its
// ancestors is deleted.
TTreeNode& TTreeView::AddChild(TTreeNode* parent, const QString& text) {
  auto* node = new TTreeNode();
  node->SetText(text);
  if (parent) parent->addChild(node);
  else Tree()->addTopLevelItem(node);
  return *node;
}

int TTreeView::Count() const {
  int count = 0;
  for (QTreeWidgetItemIterator it(Tree()); *it; ++it) ++count;
  return count;
}

// Handlers hear of the whole subtree while it is still intact; the item's destructor then takes it
// out of the tree and destroys its children.
void TTreeView::Delete(TTreeNode& node) {
  TellDeletion(node);
  delete &node;
}

void TTreeView::TellDeletion(TTreeNode& node) {
  for (int i = 0; i < node.childCount(); ++i) TellDeletion(*node.Child(i));
  if (OnDeletion) OnDeletion(*this, node);
}

// Removes top nodes through Delete, since QTreeWidget's own clear would bypass OnDeletion; the
// next node moves up to index 0 each time.
void TTreeView::Clear() {
  while (TopCount() > 0) Delete(*Top(0));
}

// The signal runs CurrentChanged inside setCurrentItem, so a refusal is already undone when the
// comparison is made. Null clears the current node.
bool TTreeView::Select(TTreeNode* node) {
  Tree()->setCurrentItem(node);
  return Selected() == node;
}

bool TTreeView::Expand(TTreeNode& node) {
  node.setExpanded(true);
  return node.isExpanded();
}

bool TTreeView::Collapse(TTreeNode& node) {
  node.setExpanded(false);
  return !node.isExpanded();
}

void TTreeView::EditText(TTreeNode& node) { Tree()->editItem(&node); }

// A tree going away (its widget first) tells no handler of the nodes it drops.
void TTreeView::CurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
  if (reverting_ || !Widget()) return;
  auto* node = dynamic_cast<TTreeNode*>(current);
  bool allow = true;
  if (OnChanging) OnChanging(*this, node, allow);
  if (!allow) {
    reverting_ = true;
    // Emits currentItemChanged again; without the flag the handler would be asked about the way
    // back too. A null previous leaves no current node.
    Tree()->setCurrentItem(previous);
    reverting_ = false;
    return;
  }
  // Expansion asks OnExpanding separately; refusing it does not undo the selection, and OnChange
  // still follows.
  if (autoExpand_ && node) Expand(*node);
  if (OnChange) OnChange(*this, node);
}

void TTreeView::ExpandedChanged(QTreeWidgetItem* item, bool expanded) {
  auto* node = dynamic_cast<TTreeNode*>(item);
  if (reverting_ || !node || !Widget()) return;
  bool allow = true;
  auto& ask = expanded ? OnExpanding : OnCollapsing;
  if (ask) ask(*this, *node, allow);
  if (!allow) {
    reverting_ = true;
    // Restores the opposite state: a refused expansion collapses the node again, and the nested
    // signal stops at the reverting_ test.
    node->setExpanded(!expanded);
    reverting_ = false;
    return;
  }
  auto& tell = expanded ? OnExpanded : OnCollapsed;
  if (tell) tell(*this, *node);
}

void TTreeView::SetImages(ComPtr<IImageList> images) {
  images_ = std::move(images);
  // Pictures are looked up at paint time, so a repaint is enough to show the new list.
  Tree()->viewport()->update();
}

void TTreeView::SetStateImages(ComPtr<IImageList> images) { stateImages_ = std::move(images); }

void TTreeView::SetDragMode(TDragMode mode) {
  dragMode_ = mode;
  Tree()->setDragEnabled(mode == TDragMode::dmAutomatic);
}

// The handle is resolved at each call, so a menu destroyed since it was set reads as 0.
int32_t TTreeView::PopupMenu() const { return ResolveHandle(popupMenu_) ? popupMenu_ : 0; }

bool TTreeView::eventFilter(QObject* watched, QEvent* event) {
  // The viewport hears events while the tree widget is being destroyed, when the widget is no
  // longer a tree: it is asked for its viewport only for a paint, which never comes then.
  if (event->type() == QEvent::Paint && OnCustomDraw && watched == Tree()->viewport()) {
    bool defaultDraw = true;
    OnCustomDraw(*this, Tree()->viewport()->rect(), defaultDraw);
    // Returning true swallows the paint event, so the tree draws nothing itself, nodes included.
    if (!defaultDraw) return true;
  }
  return TWinControl::eventFilter(watched, event);
}

const TPublishedProps& TTreeView::Published() const {
  // One table serves all trees, as the accessors receive the tree as an argument. The qualified
  // call avoids virtual dispatch, which would lead back here.
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TTreeView>("AutoExpand", pkBoolean, [](TTreeView& t) { return t.AutoExpand(); },
                      [](TTreeView& t, const Variant& v) { t.SetAutoExpand(v.AsBool()); })
      .Add<TTreeView>("ChangeDelay", pkInteger, [](TTreeView& t) { return t.ChangeDelay(); },
                      [](TTreeView& t, const Variant& v) { t.SetChangeDelay(v.AsInt32()); })
      .Add<TTreeView>("ReadOnly", pkBoolean,
                      [](TTreeView& t) { return t.Tree()->editTriggers() == QAbstractItemView::NoEditTriggers; },
                      [](TTreeView& t, const Variant& v) {
                        // ReadOnly has no field: the getter reads the edit triggers, so turning it
                        // off must restore the pair the constructor sets.
                        t.Tree()->setEditTriggers(v.AsBool() ? QAbstractItemView::NoEditTriggers
                                                             : QAbstractItemView::EditKeyPressed |
                                                                   QAbstractItemView::SelectedClicked);
                      });
  return table;
}

}  // namespace mv
