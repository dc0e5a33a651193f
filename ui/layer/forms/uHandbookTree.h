#pragma once
// THandbookTree: the tree mode of the handbook form. While it lives the form's grid shows a copy
// of the layer's records with the node field "_Tree" ("Уровень"), built by a tree maker
// (uTreeMaker.h) and shown through a node column; marks ("$Selection") live in the copy:
//   0 unmarked, nothing below marked;   1 marked, nothing below marked;
//   2 unmarked, some below marked;      3 marked, some below marked;
//   4 unmarked, all below marked;       5 marked, all below marked.
// The node column takes the tree's input (a click on a node's sign or "+", "-", Right and Left
// expand and collapse; marks by the check column's click and Space, Ctrl for the node alone);
// the copy is read-only, so no value is typed into what leaving the tree drops.
// Odd means the node itself is marked. CarryMarksBack writes them into the layer: the layer's
// marks are reset and the records whose copy is odd get 1; marks are written into the record
// store and never make a record modified.
//
// Errors: "TfLayerHandbookForm.DoneTree: в fView.Layer.Data требуется TStaticSet". Walks restore
// the filters, positions and controls they change, also on failure. Threads: the GUI thread.

#include <functional>
#include <memory>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "ui/layer/grouping/uTreeMaker.h"

namespace mv {

class TfLayerHandbookForm;

inline constexpr const char* kTreeNodeField = "_Tree";

class THandbookTree {
 public:
  using MakerFactory = std::function<std::unique_ptr<TTreeMaker>(TCoolGridColumn& column, TField& node)>;

  // `treeField`: the layer field whose codes make the tree.
  THandbookTree(TfLayerHandbookForm& form, std::string treeField);
  ~THandbookTree();
  THandbookTree(const THandbookTree&) = delete;
  THandbookTree& operator=(const THandbookTree&) = delete;

  // The field a layer's tree is built on: "__poskey__" when the description has it; else, when it
  // has a field "Name", the first visible field with a role other than 0 and -1, provided its type
  // is 1, 2, 3, 6, 10 or 22 and its mask holds "."; else "" (no tree).
  static std::string TreeFieldOf(ILayer& layer);

  // Copies the layer's records and builds the tree by codes under the tree field's mask.
  void Build();
  // The same with another maker, the copy ordered by `index`.
  void Build(const MakerFactory& makeMaker, const std::string& index);
  TStaticSet& Data() { return *data_; }
  TTreeMaker& Maker() { return *maker_; }

  // Recomputes every node's mark from its descendants.
  void RecalcTreeSelection();
  // A click in the check column or Space: with `ctrl` the node alone, else the node and its
  // subtree; answers the change of the marked count.
  int ToggleSelection(bool ctrl);
  // False for a synthesized node; else positions the layer on the node's record.
  bool CanSelectCurrent();
  // Locates the node whose `field` holds `value` and reveals it.
  void Position(const std::string& field, const Variant& value);
  // Writes the copy's marks into the layer; answers how many records are marked.
  int CarryMarksBack();

 private:
  TfLayerHandbookForm& form_;
  std::string treeField_;
  std::unique_ptr<TStaticSet> data_;
  std::unique_ptr<TTreeMaker> maker_;
  TCoolGridColumn* column_ = nullptr;
};

}  // namespace mv
