#pragma once
// The splitter bar of a split pane: a panel the user drags to move the border between its two
// neighbours, with a small triangular collapse button. A click on the button collapses the pane
// the triangle points at and remembers its size; the next click restores that size. With
// SlowResize the move is animated on the GUI thread (uSlowResize.h); destroying the panel stops
// the animation and gives the parent its alignment back.
//
// Dragging: a left press off the button grabs the mouse and shows a ghost of the bar (a rubber
// band) that follows the mouse across the bar (vertically for stVertical, horizontally for
// stHorizontal) within limits that keep each neighbour at least its minimum size; the release
// moves the neighbours and the bar and fires OnNewPosition. Losing the application's activation
// ends a drag without moving anything. The button never fires OnNewPosition.
//
// A new panel is 50x3 with the default cursor; setting the split type gives it its fixed
// dimensions (50x3 or 3x50 with FixedSize) and the split cursor. A new button is 18x7, hidden,
// pointing up, centred. Threads: the GUI thread.

#include <QColor>
#include <QFont>
#include <QMetaObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "platform/controls/uPanel.h"

class QMouseEvent;
class QRubberBand;

namespace mv {

class TSlowResize;
class TSplitPanel;

// stVertical: panes one above the other (a horizontal bar); stHorizontal: side by side.
enum class TSplitType { stVertical, stHorizontal };
// Where the triangle points and the pane moves.
enum class TSplitButtonType { sbtTop, sbtLeft, sbtBottom, sbtRight };
// Where the button's caption is drawn; toHigher and toLower draw one character per line.
enum class TTextOrientation { toBefore, toAfter, toUnder, toAbove, toHigher, toLower };
enum class TSplitButtonState { Down, Normal, Up };

class TSplitButtonColors {
 public:
  explicit TSplitButtonColors(TSplitPanel& panel) : panel_(panel) {}
  QColor Border() const { return border_; }
  QColor DownState() const { return down_; }
  QColor NormalState() const { return normal_; }
  QColor UpState() const { return up_; }
  void SetBorder(QColor color);
  void SetDownState(QColor color);
  void SetNormalState(QColor color);
  void SetUpState(QColor color);

 private:
  void Set(QColor& field, QColor color);
  TSplitPanel& panel_;
  QColor border_{128, 128, 128}, down_{0, 0, 255}, normal_{192, 192, 192}, up_{0, 128, 128};
};

class TSplitButtonText {
 public:
  explicit TSplitButtonText(TSplitPanel& panel) : panel_(panel) {}
  const QFont& Font() const { return font_; }
  QString Caption() const { return caption_; }
  TTextOrientation Orientation() const { return orientation_; }
  void SetFont(const QFont& font);
  void SetCaption(const QString& caption);
  void SetOrientation(TTextOrientation orientation);

 private:
  TSplitPanel& panel_;
  QFont font_;
  QString caption_;
  TTextOrientation orientation_ = TTextOrientation::toAfter;
};

class TSplitButton {
 public:
  explicit TSplitButton(TSplitPanel& panel);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  TSplitButtonType Vector() const { return vector_; }
  // Ignored unless it suits the panel's split type (up and down for stVertical, left and right
  // for stHorizontal).
  void SetVector(TSplitButtonType vector);
  bool Centered() const { return centered_; }
  void SetCentered(bool centered);
  bool StoreControlSize() const { return storeControlSize_; }
  // Switching it off forgets the stored size.
  void SetStoreControlSize(bool store);
  bool FixedSize() const { return fixedSize_; }
  // Switching it on gives the button 7x18 on a stHorizontal panel, 18x7 otherwise.
  void SetFixedSize(bool fixed);
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int left);
  void SetTop(int top);
  // Ignored while FixedSize is on.
  void SetWidth(int width);
  void SetHeight(int height);
  TSplitButtonColors& Colors() { return colors_; }
  TSplitButtonText& Text() { return text_; }

  TSplitButtonState State() const { return state_; }
  // The size of the collapsed pane, -1 when none is remembered.
  int StoredSize() const { return storedSize_; }

  // Whether (x, y) of the panel lies on the visible button, edges included.
  bool HitTest(int x, int y) const;
  // Centres the button across the bar when Centered.
  void Center();
  void Paint(QPainter& painter);

 private:
  friend class TSplitPanel;
  void Refresh();
  void PaintCaption(QPainter& painter);

  TSplitPanel& panel_;
  bool visible_ = false, centered_ = true, storeControlSize_ = true, fixedSize_ = true;
  TSplitButtonType vector_ = TSplitButtonType::sbtTop;
  int left_ = 0, top_ = 0, width_ = 18, height_ = 7;
  TSplitButtonColors colors_;
  TSplitButtonText text_;
  TSplitButtonState state_ = TSplitButtonState::Normal;
  int storedSize_ = -1;
};

class TSplitPanel : public TPanel {
 public:
  explicit TSplitPanel(TWinControl* parent = nullptr);
  // Stops a running animation first.
  ~TSplitPanel() override;

  bool FixedSize() const { return fixedSize_; }
  void SetFixedSize(bool fixed) { fixedSize_ = fixed; }
  TSplitType SplitType() const { return splitType_; }
  void SetSplitType(TSplitType type);
  int MinLeftConrolSize() const { return minLeft_; }
  int MinRightConrolSize() const { return minRight_; }
  void SetMinLeftConrolSize(int size) { minLeft_ = size; }
  void SetMinRightConrolSize(int size) { minRight_ = size; }
  // The neighbours: left or top, right or bottom. Not owned; cleared when they go.
  TWinControl* LeftControl() const { return left_; }
  TWinControl* RightControl() const { return right_; }
  void SetLeftControl(TWinControl* control) { left_ = control; }
  void SetRightControl(TWinControl* control) { right_ = control; }
  bool SlowResize() const { return slowResize_; }
  void SetSlowResize(bool slow) { slowResize_ = slow; }
  TSplitButton& SplitButton() { return button_; }
  // Fired after a drag has moved the bar.
  std::function<void()> OnNewPosition;

  bool Dragging() const { return dragging_; }
  bool Animating() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void BoundsChanged() override;
  void PaintOver(QPainter& painter) override;

 private:
  friend class TSplitButton;
  void MousePress(QMouseEvent& event);
  void MouseMove(QMouseEvent& event);
  void MouseRelease(QMouseEvent& event);
  // The button's share of a mouse event; true when the event stops there.
  bool ButtonPress(QPoint at);
  bool ButtonMove(QPoint at);
  bool ButtonRelease(QPoint at);
  void UpdateCursor(QPoint at);

  void CollapseOrRestore();
  void FinishCollapse(int distance);
  // Moves the bar and its neighbours `step` pixels the way `direction` points.
  void MoveBy(TSplitButtonType direction, int step);

  void BeginDrag(QPoint at);
  // The shift of the bar the mouse at `at` asks for, kept within the neighbours' limits.
  int DragShift(QPoint at) const;
  void ShowGhost(int shift);
  void EndDrag(QPoint at);
  void CancelDrag();
  void MoveBorder(int shift);

  bool fixedSize_ = true;
  TSplitType splitType_ = TSplitType::stVertical;
  int minLeft_ = 0, minRight_ = 0;
  QPointer<TWinControl> left_, right_;
  bool slowResize_ = true;
  TSplitButton button_;
  std::unique_ptr<TSlowResize> animation_;

  bool dragging_ = false;
  QPoint grab_;
  QPointer<QRubberBand> ghost_;
  QMetaObject::Connection deactivation_;
};

}  // namespace mv
