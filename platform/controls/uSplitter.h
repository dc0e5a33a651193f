#pragma once
// TSplitter: a bar aligned to a side of its parent that the user drags to resize the control
// aligned to the same side next to it (on the parent's outer side of the bar: under a bar aligned
// to the bottom, left of one aligned to the left). The resized control keeps at least MinSize
// (and its own minimum constraint); the parent's room left between the aligned controls keeps
// at least MinSize too. The size follows the mouse while the left button is held; OnMoved runs
// once it is let go after a change. The cursor shows the direction the bar moves in.
// Events: one handler; assigning replaces. Threads: the GUI thread.

#include <functional>

#include "platform/controls/uControls.h"

namespace mv {

class TSplitter : public TControl {
 public:
  // A new splitter under `parent`, aligned left and 3 pixels wide (as a new one is).
  explicit TSplitter(TWinControl* parent = nullptr);

  int MinSize() const { return minSize_; }
  void SetMinSize(int size) { minSize_ = size; }
  // The control the bar resizes now: the visible sibling of the same alignment that touches the
  // bar on its outer side; nullptr when there is none.
  TControl* ResizedControl() const;
  // Moves the bar by `delta` pixels down (right, for a bar aligned left or right), resizing its
  // control within the limits above; answers the move made.
  int MoveBy(int delta);

  std::function<void(TControl&)> OnMoved;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Vertical() const;  // the bar moves up and down
  void UpdateCursor();

  int minSize_ = 30;
  bool dragging_ = false;
  int pressPosition_ = 0;  // where the drag began (global, along the move)
  int moved_ = 0;          // how far the bar moved since
};

}  // namespace mv
