/*
 * Draws a flat list of blocks as an indented tree and turns left clicks into folding or selection.
 * No parent links are stored: which block heads which follows from order and level alone, so
 * painting, Shown and Clicked work it out from the neighbouring blocks. Painting and BlockAt both
 * walk the list from the top, skip hidden blocks and give each shown one a row of BlockHeight;
 * clicks land on the drawn block only while the two agree.
 */
#include "platform/zelmar5/qt/uBlockTree.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <stdexcept>

namespace mv {

namespace {
constexpr int kIndent = 12;
constexpr int kMarker = 9;
}  // namespace

class TBlockTree::TTreeWidget : public QWidget {
 public:
  TTreeWidget() { setAttribute(Qt::WA_OpaquePaintEvent); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // WA_OpaquePaintEvent tells Qt not to erase the background, so this fill has to cover the
    // whole widget first, even when there is no owner to paint.
    painter.fillRect(rect(), palette().color(QPalette::Base));
    auto* owner = dynamic_cast<TBlockTree*>(TControl::Of(this));
    if (!owner) return;
    const TBlockTree& tree = *owner;
    int top = 0;
    for (int i = 0; i < tree.Count(); ++i) {
      if (!tree.Shown(i)) continue;
      const TBlock& block = tree.Block(i);
      const QRect row(0, top, width(), tree.BlockHeight());
      const bool selected = &block == tree.Selected();
      if (selected) painter.fillRect(row, palette().color(QPalette::Highlight));
      const int left = block.level * kIndent;
      if (i + 1 < tree.Count() && tree.Block(i + 1).level > block.level) {
        // At level 2 with rows 20 high, left is 24, the marker starts 26 across and 5 below the
        // row's top, and the caption starts at 39.
        const QRect marker(left + 2, top + (row.height() - kMarker) / 2, kMarker, kMarker);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawRect(marker);
        painter.drawLine(marker.left() + 2, marker.center().y(), marker.right() - 2, marker.center().y());
        if (block.collapsed)
          painter.drawLine(marker.center().x(), marker.top() + 2, marker.center().x(), marker.bottom() - 2);
      }
      painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
      painter.drawText(row.adjusted(left + kMarker + 6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       block.caption);
      top += tree.BlockHeight();
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    auto* owner = dynamic_cast<TBlockTree*>(TControl::Of(this));
    if (owner && event->button() == Qt::LeftButton) owner->Clicked(event->position().toPoint());
  }
};

TBlockTree::TBlockTree(TWinControl* parent) : TWinControl(new TTreeWidget()) {
  SetClassName("TBlockTree");
  if (parent) SetParent(parent);
}

TBlock& TBlockTree::AddBlock(const std::string& name, const QString& caption, int level) {
  auto block = std::make_unique<TBlock>();
  block->name = name;
  block->caption = caption;
  block->level = level;
  blocks_.push_back(std::move(block));
  Widget()->update();
  return *blocks_.back();
}

int TBlockTree::IndexOf(const TBlock* block) const {
  for (int i = 0; i < Count(); ++i)
    if (blocks_[i].get() == block) return i;
  return -1;
}

void TBlockTree::Clear() {
  // selected_ points into blocks_, so it is dropped before the blocks are destroyed.
  selected_ = nullptr;
  blocks_.clear();
  Widget()->update();
}

void TBlockTree::SetSelected(TBlock* block) {
  if (block && IndexOf(block) < 0) throw std::invalid_argument("Блок не принадлежит дереву блоков");
  selected_ = block;
  Widget()->update();
}

bool TBlockTree::Shown(int index) const {
  // Walk up through the blocks that head this one: each nearer block of a lower level.
  int level = Block(index).level;
  // With levels 0, 1, 2, 1 the last block skips the two before it, which are not below level 1,
  // and depends on the first alone.
  for (int i = index - 1; i >= 0 && level > 0; --i) {
    if (Block(i).level >= level) continue;
    if (Block(i).collapsed) return false;
    level = Block(i).level;
  }
  return true;
}

void TBlockTree::SetCollapsed(TBlock& block, bool collapsed) {
  block.collapsed = collapsed;
  Widget()->update();
}

void TBlockTree::SetBlockHeight(int height) {
  blockHeight_ = std::max(height, 1);
  Widget()->update();
}

int TBlockTree::BlockAt(int y) const {
  if (y < 0) return -1;
  // SetBlockHeight keeps the height at 1 or more, so this never divides by zero. With height 20, y
  // = 45 gives row 2, and the loop counts down over shown blocks only, to the third of them.
  int row = y / blockHeight_;
  for (int i = 0; i < Count(); ++i)
    if (Shown(i) && row-- == 0) return i;
  return -1;
}

void TBlockTree::Clicked(QPoint at) {
  const int index = BlockAt(at.y());
  if (index < 0) return;
  TBlock& block = Block(index);
  const int markerLeft = block.level * kIndent;
  const bool heads = index + 1 < Count() && Block(index + 1).level > block.level;
  // At level 2 the toggling zone runs from 24 to 36, a little wider than the marker. A click there
  // neither selects the block nor runs OnBlockClick.
  if (heads && at.x() >= markerLeft && at.x() < markerLeft + kMarker + 4) return SetCollapsed(block, !block.collapsed);
  SetSelected(&block);
  if (OnBlockClick) OnBlockClick(*this, block);
}

const TPublishedProps& TBlockTree::Published() const {
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TBlockTree>("BlockHeight", pkInteger, [](TBlockTree& t) { return t.BlockHeight(); },
                       [](TBlockTree& t, const Variant& v) { t.SetBlockHeight(v.AsInt32()); });
  return table;
}

}  // namespace mv
