#pragma once
// The tree of nodes (TTreeView over a QTreeWidget). Node texts are plain; a node keeps an integer
// of its owner's (Data) and the indexes of its pictures in the tree's image list (ImageIndex,
// SelectedIndex while it is selected) and in the state image list (StateIndex).
//
// The asking events (OnChanging, OnCollapsing, OnExpanding, OnEditing) run before the change,
// whether a program or the user asks for it; clearing `allow` keeps the tree as it was. Their
// counterparts (OnChange, OnCollapsed, OnExpanded, OnEdited) follow an allowed change. OnEdited
// may change the text the node keeps. OnDeletion runs for every node Delete or Clear removes,
// children before their parent. Before a node is painted OnGetImageIndex (or, on the selected
// node, OnGetSelectedIndex) lets the owner set its pictures; OnCustomDrawItem and OnCustomDraw
// may take over painting one node or the whole tree by clearing `defaultDraw`. Events: one
// handler each; assigning replaces.

#include <QTreeWidget>
#include <functional>

#include "platform/controls/uControls.h"
#include "platform/controls/uImageList.h"

namespace mv {

class TTreeView;

class TTreeNode : public QTreeWidgetItem, public HandleOwner {
 public:
  QString Text() const { return text(0); }
  void SetText(const QString& text) { setText(0, text); }
  int64_t Data() const { return data_; }
  void SetData(int64_t data) { data_ = data; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index) { imageIndex_ = index; }
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int index) { selectedIndex_ = index; }
  int StateIndex() const { return stateIndex_; }
  void SetStateIndex(int index) { stateIndex_ = index; }
  TTreeNode* ParentNode() const { return static_cast<TTreeNode*>(parent()); }
  TTreeNode* Child(int index) const { return static_cast<TTreeNode*>(child(index)); }

 private:
  friend class TTreeView;
  TTreeNode() { setFlags(flags() | Qt::ItemIsEditable); }
  int64_t data_ = 0;
  int imageIndex_ = -1, selectedIndex_ = -1, stateIndex_ = -1;
};

enum class TDragMode { dmManual, dmAutomatic };

class TTreeView : public TWinControl {
 public:
  explicit TTreeView(TWinControl* parent = nullptr);
  ~TTreeView() override;
  QTreeWidget* Tree() const { return static_cast<QTreeWidget*>(Widget()); }

  // A new last child of `parent` (none: a new top node).
  TTreeNode& AddChild(TTreeNode* parent, const QString& text);
  int TopCount() const { return Tree()->topLevelItemCount(); }
  TTreeNode* Top(int index) const { return static_cast<TTreeNode*>(Tree()->topLevelItem(index)); }
  // Every node, top nodes and their children.
  int Count() const;
  // Removes the node with its children.
  void Delete(TTreeNode& node);
  void Clear();

  TTreeNode* Selected() const { return static_cast<TTreeNode*>(Tree()->currentItem()); }
  // Through OnChanging, as a user's click; false when refused.
  bool Select(TTreeNode* node);
  bool Expand(TTreeNode& node);
  bool Collapse(TTreeNode& node);
  // Opens the text editor of the node unless OnEditing refuses; the edited text reaches the node
  // through OnEdited.
  void EditText(TTreeNode& node);

  IImageList* Images() const { return images_.Get(); }
  void SetImages(ComPtr<IImageList> images);
  IImageList* StateImages() const { return stateImages_.Get(); }
  void SetStateImages(ComPtr<IImageList> images);
  bool AutoExpand() const { return autoExpand_; }
  void SetAutoExpand(bool autoExpand) { autoExpand_ = autoExpand; }
  int ChangeDelay() const { return changeDelay_; }
  void SetChangeDelay(int delay) { changeDelay_ = delay; }
  TDragMode DragMode() const { return dragMode_; }
  void SetDragMode(TDragMode mode);
  // The popup menu's object handle (a control whose widget is a menu; 0 none, or once it is
  // gone). A context-menu request (the right button, the menu key) pops it up over the tree.
  int32_t PopupMenu() const;
  void SetPopupMenu(int32_t handle) { popupMenu_ = handle; }
  // Adds "AutoExpand", "ChangeDelay", "ReadOnly".
  const TPublishedProps& Published() const override;

  std::function<void(TTreeView&, TTreeNode*)> OnChange;
  std::function<void(TTreeView&, TTreeNode*, bool& allow)> OnChanging;
  std::function<void(TTreeView&, TTreeNode&)> OnCollapsed;
  std::function<void(TTreeView&, TTreeNode&, bool& allow)> OnCollapsing;
  std::function<void(TTreeView&, TTreeNode&)> OnExpanded;
  std::function<void(TTreeView&, TTreeNode&, bool& allow)> OnExpanding;
  std::function<void(TTreeView&, TTreeNode&)> OnDeletion;
  std::function<void(TTreeView&, TTreeNode&, QString& text)> OnEdited;
  std::function<void(TTreeView&, TTreeNode&, bool& allow)> OnEditing;
  std::function<void(TTreeView&, TTreeNode&)> OnGetImageIndex;
  std::function<void(TTreeView&, TTreeNode&)> OnGetSelectedIndex;
  std::function<void(TTreeView&, const QRect&, bool& defaultDraw)> OnCustomDraw;
  std::function<void(TTreeView&, TTreeNode&, bool& defaultDraw)> OnCustomDrawItem;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class TNodeDelegate;
  friend class TNodeDelegate;
  void CurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
  void ExpandedChanged(QTreeWidgetItem* item, bool expanded);
  // OnDeletion for the node's subtree, children first.
  void TellDeletion(TTreeNode& node);

  ComPtr<IImageList> images_, stateImages_;
  bool autoExpand_ = false;
  int changeDelay_ = 0;
  TDragMode dragMode_ = TDragMode::dmManual;
  int32_t popupMenu_ = 0;
  bool reverting_ = false;  // putting back what an asking event refused
};

}  // namespace mv
