#pragma once
// Trees as data: nodes that answer questions about their own children, paths of nodes, and the
// model a tree view asks about a tree. Threads: the GUI thread.

#include <cstdint>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

struct INode : virtual IObject {
  MV_INTERFACE("{5E2B8A41-7C3D-4F0A-9B61-2D8E4C7A1F03}", IObject);
  // Empty for a top node.
  virtual ComPtr<INode> Get_Parent() = 0;
};

struct ITreeNode : virtual INode {
  MV_INTERFACE("{0C7F1B52-3E4A-4D19-8A26-6F5D2B9E7C14}", INode);
  virtual ComPtr<ITreeNode> GetChildAt(int32_t index) = 0;
  virtual int32_t GetChildCount() = 0;
  // -1 when `child` is none of this node's children.
  virtual int32_t GetIndex(ITreeNode* child) = 0;
  virtual bool IsLeaf() = 0;
  // What the node stands for.
  virtual Variant Get_UserObject() = 0;
  virtual void Set_UserObject(const Variant& value) = 0;
};

// Nodes from a top node down to one node.
struct ITreePath : virtual IObject {
  MV_INTERFACE("{9A4D6E23-1B7C-4C85-A3F2-7E0B5D8C6A95}", IObject);
  // The node the path leads to; empty for an empty path.
  virtual ComPtr<ITreeNode> GetLastPathComponent() = 0;
};

// The model of a tree view. Listeners of its changes connect to its event (see its class).
struct ITreeModel : virtual IObject {
  MV_INTERFACE("{32C8585E-AA99-4926-8AD5-12AC764FF90C}", IObject);
  virtual ComPtr<ITreeNode> Get_Root() = 0;
  // Replaces the root; tells nobody.
  virtual void Set_Root(ComPtr<ITreeNode> root) = 0;
  virtual ComPtr<ITreeNode> GetChild(ITreeNode* parent, int32_t index) = 0;
  virtual int32_t GetChildCount(ITreeNode* parent) = 0;
  virtual bool IsLeaf(ITreeNode* node) = 0;
  // Gives the path's last node the value and reports that node as changed.
  virtual void ValueForPathChanged(ITreePath* path, const Variant& value) = 0;
  // -1 when either is empty or `child` is not a child of `parent`.
  virtual int32_t GetIndexOfChild(ITreeNode* parent, ITreeNode* child) = 0;
  // Kept for callers of the model's interface; they register nothing.
  virtual void AddTreeModelListener(IUnknown* listener) = 0;
  virtual void RemoveTreeModelListener(IUnknown* listener) = 0;
};

struct ITreeModelEx : virtual ITreeModel {
  MV_INTERFACE("{8B7B898F-171E-40EC-80BA-8ABDD5AF7A9B}", ITreeModel);
};

}  // namespace mv
