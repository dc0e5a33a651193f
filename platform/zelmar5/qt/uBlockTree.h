#pragma once
// The block tree: a column of blocks, each with a name, a caption, a level and an identifier. A
// block whose followers have deeper levels heads them and may be collapsed, which hides them;
// its marker (the square left of the caption) toggles that. A click on a block selects it and
// runs OnBlockClick. Captions are plain text. Blocks travel as object handles.

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/uControls.h"

namespace mv {

class TBlock : public HandleOwner {
 public:
  std::string name;
  QString caption;
  int level = 0;
  bool collapsed = false;
  int64_t id = 0;
};

class TBlockTree : public TWinControl {
 public:
  explicit TBlockTree(TWinControl* parent = nullptr);

  // A new last block.
  TBlock& AddBlock(const std::string& name, const QString& caption, int level = 0);
  int Count() const { return static_cast<int>(blocks_.size()); }
  TBlock& Block(int index) const { return *blocks_.at(index); }
  int IndexOf(const TBlock* block) const;
  void Clear();
  TBlock* Selected() const { return selected_; }
  // nullptr, or a block of this tree.
  void SetSelected(TBlock* block);
  // Whether the block shows (no block above it that heads it is collapsed).
  bool Shown(int index) const;
  void SetCollapsed(TBlock& block, bool collapsed);
  int BlockHeight() const { return blockHeight_; }
  void SetBlockHeight(int height);
  // The block shown at `y` in the widget, or -1.
  int BlockAt(int y) const;
  // Adds "BlockHeight".
  const TPublishedProps& Published() const override;

  std::function<void(TBlockTree&, TBlock&)> OnBlockClick;

 private:
  class TTreeWidget;
  void Clicked(QPoint at);

  std::vector<std::unique_ptr<TBlock>> blocks_;
  TBlock* selected_ = nullptr;
  int blockHeight_ = 20;
};

}  // namespace mv
