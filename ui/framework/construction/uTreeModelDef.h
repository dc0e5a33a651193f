#pragma once
// TDefaultTreeModel, the data model of tree views (uTreeModelItf.h): a root node, questions about
// nodes answered by the nodes themselves, and changed nodes announced as the event
// "ИзменениеУзла" with "Источник" (the model), "Путь" (always an empty list), "ДочерниеУзлы"
// (the changed children) and "ИдексыУзлов" (their indices in the same order, as integers).
//
// A changed node that has a parent is announced with its index there (nothing when the parent
// does not hold it); the root itself is announced with no children; any other node without a
// parent is not part of the tree and announces nothing. Listeners' exceptions pass on.
//
// RegisterTreeModelDef registers one model as the prototype "МодельДерева" of the root object
// factory: every lookup answers a clone, a new empty model without root or connections.
// Threads: the GUI thread.

#include "platform/orvanta/uEventedObject.h"
#include "ui/framework/construction/uTreeModelItf.h"

namespace mv {

inline constexpr const char* kTreeModelName = "МодельДерева";
inline constexpr const char* kNodeChangedEvent = "ИзменениеУзла";

class TDefaultTreeModel : public ComImplements<TEventedObject, ITreeModelEx> {
 public:
  ComPtr<ITreeNode> Get_Root() override { return root_; }
  void Set_Root(ComPtr<ITreeNode> root) override { root_ = std::move(root); }
  ComPtr<ITreeNode> GetChild(ITreeNode* parent, int32_t index) override { return parent->GetChildAt(index); }
  int32_t GetChildCount(ITreeNode* parent) override { return parent->GetChildCount(); }
  bool IsLeaf(ITreeNode* node) override { return node->IsLeaf(); }
  void ValueForPathChanged(ITreePath* path, const Variant& value) override;
  int32_t GetIndexOfChild(ITreeNode* parent, ITreeNode* child) override;
  void AddTreeModelListener(IUnknown*) override {}
  void RemoveTreeModelListener(IUnknown*) override {}

  ComPtr<IObject> Clone() override;

 private:
  void NodeChanged(ITreeNode& node);
  void FireNodeChanged(ComPtr<IList> children, ComPtr<IList> indices);

  ComPtr<ITreeNode> root_;
};

void RegisterTreeModelDef();

}  // namespace mv
