/*
 * Holds the root of a tree and tells listeners when a node's value changes. A change enters
 * through ValueForPathChanged, which stores the value in the node; NodeChanged then works out the
 * node's place, and FireNodeChanged packs it into event parameters.
 */
#include "ui/framework/construction/uTreeModelDef.h"

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"

namespace mv {

void TDefaultTreeModel::ValueForPathChanged(ITreePath* path, const Variant& value) {
  ComPtr<ITreeNode> node = path->GetLastPathComponent();
  // The value is stored before the event fires, so listeners that read the node see the new one.
  node->Set_UserObject(value);
  NodeChanged(*node);
}

int32_t TDefaultTreeModel::GetIndexOfChild(ITreeNode* parent, ITreeNode* child) {
  if (!parent || !child) return -1;
  return parent->GetIndex(child);
}

void TDefaultTreeModel::NodeChanged(ITreeNode& node) {
  // A node at index 2 of its parent is announced with the lists [node] and [2]. The parent is
  // asked for the index at the time of the change, so nothing has to be kept in step when nodes
  // move.
  if (auto parent = QueryAs<ITreeNode>(node.Get_Parent().Get())) {
    const int32_t index = parent->GetIndex(&node);
    if (index == -1) return;
    auto children = MakeCom<TArrayList>();
    children->Add(ComPtr<IUnknown>(static_cast<IObject*>(&node)));
    auto indices = MakeCom<TArrayList>();
    // The list holds objects, so the integer is packed into one.
    indices->Add(PackValue(Variant(index)));
    FireNodeChanged(children, indices);
  } else if (root_ && node.Equals(root_.Get())) {
    FireNodeChanged(MakeCom<TArrayList>(), MakeCom<TArrayList>());
  }
}

void TDefaultTreeModel::FireNodeChanged(ComPtr<IList> children, ComPtr<IList> indices) {
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Источник", ComPtr<IUnknown>(static_cast<ITreeModelEx*>(this)));
  params->Set_AsItf("Путь", ComPtr<IUnknown>(MakeCom<TArrayList>()));
  params->Set_AsItf("ДочерниеУзлы", ComPtr<IUnknown>(children));
  params->Set_AsItf("ИдексыУзлов", ComPtr<IUnknown>(indices));
  FireEvent(kNodeChangedEvent, params.Get());
}

ComPtr<IObject> TDefaultTreeModel::Clone() { return ComPtr<IObject>(static_cast<ITreeModelEx*>(MakeCom<TDefaultTreeModel>().Get())); }

void RegisterTreeModelDef() {
  ObjectFactory()->Registrator()->RegisterPrototype(
      kTreeModelName, ComPtr<IObject>(static_cast<ITreeModelEx*>(MakeCom<TDefaultTreeModel>().Get())));
}

}  // namespace mv
