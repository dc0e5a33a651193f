#pragma once
// The class browser window: the registered class names of the object factory's child factories
// as a tree (uClassFactoriesTree.h) and, for the selected name, the memo of its factories. A
// plain window of 1000 × 900 split between the memo (first pane) and the tree "tree" (second,
// 600 wide). Each node shows its picture of the button pictures list (kToolbarImagesName) and
// keeps its number (Qt::UserRole + 1) and, for a name, the full name (Qt::UserRole). GUI thread.

#include <QDialog>

#include "platform/belmaro/uBelmaroItf.h"

class QPlainTextEdit;
class QTreeWidget;

namespace mv::devtools {

class TfClassFactoriesTree : public QDialog {
 public:
  explicit TfClassFactoriesTree(ComPtr<IStringKeyMap> map, QWidget* parent = nullptr);

  QTreeWidget& Tree() { return *tree_; }
  QPlainTextEdit& Memo() { return *memo_; }

 private:
  void ShowSelected();

  ComPtr<IStringKeyMap> map_;
  QTreeWidget* tree_;
  QPlainTextEdit* memo_;
};

// Shows the map modally (the shower of TShowClassFactoriesMap).
void ShowClassFactoriesMap(IStringKeyMap& map);

}  // namespace mv::devtools
