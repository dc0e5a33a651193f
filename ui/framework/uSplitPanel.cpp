/*
 * Runs a splitter bar with a collapse button drawn on it. Mouse events enter through eventFilter
 * and are offered to the button first; what it does not take starts, moves or ends a drag. Both a
 * click and a drag finish by shifting the bar and resizing its two neighbours by the same amount,
 * with the parent's alignment switched off meanwhile and switched on again afterwards. The button
 * keeps its own geometry and state, but takes its allowed directions from the panel's split type
 * and repaints through the panel's widget.
 */
#include "ui/framework/uSplitPanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include "ui/framework/uSlowResize.h"

namespace mv {

namespace {

bool IsUpDown(TSplitButtonType vector) {
  return vector == TSplitButtonType::sbtTop || vector == TSplitButtonType::sbtBottom;
}

// Keeps the parent's children where a move puts them until the move is over.
class TAlignPause {
 public:
  // Disabling and enabling are paired by scope, so an early exit cannot leave the parent
  // unaligned. The QPointer covers a parent destroyed in between.
  explicit TAlignPause(TWinControl* parent) : parent_(parent) {
    if (parent_) parent_->DisableAlign();
  }
  ~TAlignPause() {
    if (parent_) parent_->EnableAlign();
  }
  TAlignPause(const TAlignPause&) = delete;
  TAlignPause& operator=(const TAlignPause&) = delete;

 private:
  QPointer<TWinControl> parent_;
};

// Changes the bounds by differences; a missing neighbour is skipped, so callers need not test for
// one.
void Resize(TControl* control, int dLeft, int dTop, int dWidth, int dHeight) {
  if (!control) return;
  const QRect r = control->BoundsRect();
  control->SetBounds(r.left() + dLeft, r.top() + dTop, r.width() + dWidth, r.height() + dHeight);
}

}  // namespace

// --- colours and caption ---

void TSplitButtonColors::Set(QColor& field, QColor color) {
  field = color;
  panel_.Widget()->update();
}
void TSplitButtonColors::SetBorder(QColor color) { Set(border_, color); }
void TSplitButtonColors::SetDownState(QColor color) { Set(down_, color); }
void TSplitButtonColors::SetNormalState(QColor color) { Set(normal_, color); }
void TSplitButtonColors::SetUpState(QColor color) { Set(up_, color); }

void TSplitButtonText::SetFont(const QFont& font) {
  font_ = font;
  panel_.Widget()->update();
}
void TSplitButtonText::SetCaption(const QString& caption) {
  caption_ = caption;
  panel_.Widget()->update();
}
void TSplitButtonText::SetOrientation(TTextOrientation orientation) {
  orientation_ = orientation;
  panel_.Widget()->update();
}

// --- TSplitButton ---

TSplitButton::TSplitButton(TSplitPanel& panel) : panel_(panel), colors_(panel), text_(panel) {}

void TSplitButton::Refresh() { panel_.Widget()->update(); }

void TSplitButton::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Refresh();
}

// The panel's split type must be set before this call, as a direction that does not suit it is
// dropped. Afterwards FixedSize is on and the dimensions are the standard ones for that split
// type.
void TSplitButton::SetVector(TSplitButtonType vector) {
  if (vector == vector_ || IsUpDown(vector) != (panel_.SplitType() == TSplitType::stVertical)) return;
  // The fixed dimensions follow the new direction.
  SetFixedSize(false);
  vector_ = vector;
  SetFixedSize(true);
  Refresh();
}

void TSplitButton::SetCentered(bool centered) {
  if (centered == centered_) return;
  centered_ = centered;
  // Painting calls Center, so a repaint is enough to move the button; switching centring off
  // leaves it where it is.
  if (centered) Refresh();
}

void TSplitButton::SetStoreControlSize(bool store) {
  if (store == storeControlSize_) return;
  storeControlSize_ = store;
  if (!store) storedSize_ = -1;
}

void TSplitButton::SetFixedSize(bool fixed) {
  if (fixed) {
    const bool across = panel_.SplitType() == TSplitType::stHorizontal;
    height_ = across ? 18 : 7;
    width_ = across ? 7 : 18;
  }
  fixedSize_ = fixed;
}

void TSplitButton::SetLeft(int left) {
  if (left == left_) return;
  left_ = left;
  Refresh();
}

void TSplitButton::SetTop(int top) {
  if (top == top_) return;
  top_ = top;
  Refresh();
}

void TSplitButton::SetWidth(int width) {
  if (fixedSize_ || width == width_) return;
  width_ = width;
  Refresh();
}

void TSplitButton::SetHeight(int height) {
  if (fixedSize_ || height == height_) return;
  height_ = height;
  Refresh();
}

// Both ends count, so a button at 16 with width 18 takes x from 16 to 34. A hidden button is never
// hit, which leaves the whole bar for dragging.
bool TSplitButton::HitTest(int x, int y) const {
  return visible_ && left_ <= x && x <= left_ + width_ && top_ <= y && y <= top_ + height_;
}

// Moves the button along the bar's length only: on a 50 pixel wide bar an 18 pixel button goes to
// (50 - 18) / 2 = 16. The other coordinate keeps its value.
void TSplitButton::Center() {
  if (!centered_) return;
  if (IsUpDown(vector_))
    left_ = (panel_.Width() - width_) / 2;
  else
    top_ = (panel_.Height() - height_) / 2;
}

void TSplitButton::Paint(QPainter& painter) {
  // Centring first keeps the drawn triangle and the area HitTest checks in the same place.
  Center();
  if (!visible_ || width_ == 0 || height_ == 0) return;
  painter.setPen(QPen(colors_.Border(), 1, Qt::SolidLine));
  const QColor fill = state_ == TSplitButtonState::Down     ? colors_.DownState()
                      : state_ == TSplitButtonState::Normal ? colors_.NormalState()
                                                            : colors_.UpState();
  painter.setBrush(QBrush(fill, Qt::SolidPattern));
  const int l = left_, t = top_, w = width_, h = height_;
  QPolygon triangle;
  // The apex lies in the middle of the side pointed at and the base on the opposite side. For
  // sbtTop with 18x7 at (0, 0) the points are (9, 0), (0, 6) and (17, 6).
  switch (vector_) {
    case TSplitButtonType::sbtTop: triangle << QPoint(l + w / 2, t) << QPoint(l, t + h - 1) << QPoint(l + w - 1, t + h - 1); break;
    case TSplitButtonType::sbtLeft: triangle << QPoint(l, t + h / 2) << QPoint(l + w - 1, t) << QPoint(l + w - 1, t + h - 1); break;
    case TSplitButtonType::sbtBottom: triangle << QPoint(l + w / 2, t + h - 1) << QPoint(l, t) << QPoint(l + w - 1, t); break;
    case TSplitButtonType::sbtRight: triangle << QPoint(l + w - 1, t + h / 2) << QPoint(l, t) << QPoint(l, t + h - 1); break;
  }
  painter.drawPolygon(triangle);
  PaintCaption(painter);
}

// The caption is drawn relative to the button and only together with it, since Paint returns early
// for a hidden or empty one. It takes no part in hit testing.
void TSplitButton::PaintCaption(QPainter& painter) {
  const QString caption = text_.Caption();
  if (caption.isEmpty()) return;
  painter.setBrush(panel_.Widget()->palette().color(QPalette::Window));
  painter.setFont(text_.Font());
  painter.setPen(panel_.Widget()->palette().color(QPalette::WindowText));
  const QFontMetrics metrics(text_.Font());
  const int l = left_, t = top_, w = width_, h = height_;
  const int tw = metrics.horizontalAdvance(caption), th = metrics.height();
  // Texts are placed by their top-left corner.
  auto draw = [&](int x, int y, const QString& text) { painter.drawText(x, y + metrics.ascent(), text); };
  switch (text_.Orientation()) {
    // The text is centred on the button's height: with a text height of 15 and a button height of
    // 7 it starts (15 - 7) / 2 = 4 pixels above the button's top.
    case TTextOrientation::toBefore: draw(l - tw, t - (th - h) / 2, caption); break;
    case TTextOrientation::toAfter: draw(l + w, t - (th - h) / 2, caption); break;
    case TTextOrientation::toUnder: draw(l - (tw - w) / 2, t + h, caption); break;
    case TTextOrientation::toAbove: draw(l - (tw - w) / 2, t - th, caption); break;
    case TTextOrientation::toHigher:
      // Runs from the last character to the first while y goes up, so the column ends at the
      // button's top and still reads downwards.
      for (int i = static_cast<int>(caption.size()) - 1, y = t; i >= 0; --i) {
        const QString letter(caption[i]);
        y -= metrics.height();
        draw(l - (metrics.horizontalAdvance(letter) - w) / 2, y, letter);
      }
      break;
    case TTextOrientation::toLower:
      for (int i = 0, y = t + h; i < static_cast<int>(caption.size()); ++i) {
        const QString letter(caption[i]);
        draw(l - (metrics.horizontalAdvance(letter) - w) / 2, y, letter);
        y += metrics.height();
      }
      break;
  }
}

// --- TSplitPanel ---

TSplitPanel::TSplitPanel(TWinControl* parent) : TPanel(parent), button_(*this) {
  SetCaption(QString());
  SetBevelInner(TBevelCut::bvRaised);
  SetBevelOuter(TBevelCut::bvLowered);
  // Without tracking, Qt reports moves only while a mouse button is held, and the hover colour and
  // the cursor change over the button would not work.
  Widget()->setMouseTracking(true);
  SetBounds(Left(), Top(), 50, 3);
  button_.Center();
}

TSplitPanel::~TSplitPanel() {
  // The animation moves this panel and its neighbours: it must not outlive them.
  animation_.reset();
  // The widget goes too, and gives up its mouse grab itself.
  QObject::disconnect(deactivation_);
  // The ghost is a child of the parent's widget, so it would not go with this panel's own widget.
  // If the parent has already deleted it, the QPointer is null and the delete does nothing.
  delete ghost_.data();
}

// A finished animation object stays in animation_ until the next one replaces it, so its presence
// alone does not mean movement.
bool TSplitPanel::Animating() const { return animation_ && animation_->Running(); }

void TSplitPanel::SetSplitType(TSplitType type) {
  // A fixed-size bar gets its standard dimensions on each call, even when the type stays the same.
  // Otherwise the sides are swapped only if the long one runs the wrong way: 200x5 set to
  // stHorizontal becomes 5x200.
  if (fixedSize_) {
    const bool vertical = type == TSplitType::stVertical;
    SetBounds(Left(), Top(), vertical ? 50 : 3, vertical ? 3 : 50);
  } else if ((type == TSplitType::stHorizontal && Height() < Width()) ||
             (type == TSplitType::stVertical && Width() < Height())) {
    SetBounds(Left(), Top(), Height(), Width());
  }
  if (type == splitType_) return;
  // Must be stored before the button is touched: SetVector and SetFixedSize read it through the
  // panel. The early return above keeps the button's direction when the type is unchanged, so a
  // collapsed pane's button still points back.
  splitType_ = type;
  if (type == TSplitType::stVertical) {
    Widget()->setCursor(Qt::SplitVCursor);
    button_.SetVector(TSplitButtonType::sbtTop);
    button_.SetTop(0);
  } else {
    Widget()->setCursor(Qt::SplitHCursor);
    button_.SetVector(TSplitButtonType::sbtLeft);
    button_.SetLeft(0);
  }
  button_.SetCentered(true);
  button_.Center();
}

void TSplitPanel::BoundsChanged() {
  TPanel::BoundsChanged();
  button_.Center();
}

void TSplitPanel::PaintOver(QPainter& painter) { button_.Paint(painter); }

bool TSplitPanel::eventFilter(QObject* watched, QEvent* event) {
  // Handled mouse events stop here and do not reach the base class; the event types checked make
  // the casts valid.
  if (watched == Widget()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: MousePress(static_cast<QMouseEvent&>(*event)); return true;
      case QEvent::MouseMove: MouseMove(static_cast<QMouseEvent&>(*event)); return true;
      case QEvent::MouseButtonRelease: MouseRelease(static_cast<QMouseEvent&>(*event)); return true;
      default: break;
    }
  }
  return TPanel::eventFilter(watched, event);
}

// --- the button's share of the mouse ---

bool TSplitPanel::ButtonPress(QPoint at) {
  if (dragging_ || !button_.HitTest(at.x(), at.y())) return false;
  button_.state_ = TSplitButtonState::Down;
  button_.Refresh();
  return true;
}

// Leaving the button while it is pressed drops Down to Normal, and coming back gives Up, not Down.
// A release then no longer counts as a click. During a drag the button ignores the mouse, so the
// ghost can follow it across the button.
bool TSplitPanel::ButtonMove(QPoint at) {
  if (dragging_) return false;
  const bool hit = button_.HitTest(at.x(), at.y());
  const TSplitButtonState before = button_.state_;
  if (before == TSplitButtonState::Normal && hit)
    button_.state_ = TSplitButtonState::Up;
  else if (before != TSplitButtonState::Normal && !hit)
    button_.state_ = TSplitButtonState::Normal;
  if (button_.state_ != before) button_.Refresh();
  return hit;
}

bool TSplitPanel::ButtonRelease(QPoint at) {
  if (dragging_ || !button_.HitTest(at.x(), at.y())) return false;
  // Only a press that stayed on the button collapses; any other release over it is still consumed.
  if (button_.state_ == TSplitButtonState::Down) {
    button_.state_ = TSplitButtonState::Normal;
    button_.Refresh();
    CollapseOrRestore();
  }
  return true;
}

void TSplitPanel::UpdateCursor(QPoint at) {
  if (button_.HitTest(at.x(), at.y()))
    Widget()->setCursor(Qt::ArrowCursor);
  else
    Widget()->setCursor(splitType_ == TSplitType::stVertical ? Qt::SplitVCursor : Qt::SplitHCursor);
}

void TSplitPanel::MousePress(QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  if (ButtonPress(at)) return;
  if (event.button() == Qt::LeftButton && !dragging_) BeginDrag(at);
}

void TSplitPanel::MouseMove(QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  UpdateCursor(at);
  if (ButtonMove(at)) return;
  if (dragging_) ShowGhost(DragShift(at));
}

void TSplitPanel::MouseRelease(QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  if (ButtonRelease(at)) return;
  if (event.button() == Qt::LeftButton && dragging_) EndDrag(at);
}

// --- collapse and restore ---

void TSplitPanel::CollapseOrRestore() {
  // Equal neighbours include the case where both are missing. A running animation must end first,
  // because it owns the pending EnableAlign and its distance was worked out from the earlier
  // sizes.
  if (left_ == right_ || Animating()) return;
  // Stays disabled across the whole animation; FinishCollapse or the aborted-animation branch
  // below makes the matching EnableAlign call.
  if (TWinControl* parent = Parent()) parent->DisableAlign();
  const int stored = button_.storedSize_;
  const TSplitButtonType direction = button_.vector_;
  int distance = 0;
  // With nothing stored, the distance is the full size of the pane pointed at. With a stored size,
  // it is what the opposite pane lacks: a left pane of 200 collapses by 200; if it was then
  // dragged out to 50, the next click moves 200 - 50 = 150 to the right. A pane dragged beyond the
  // stored size gives a negative distance and moves back. The direction is flipped directly, which
  // leaves the button's dimensions alone.
  switch (direction) {
    case TSplitButtonType::sbtTop:
      button_.vector_ = TSplitButtonType::sbtBottom;
      distance = stored < 0 ? (left_ ? left_->Height() : 0) : stored - (right_ ? right_->Height() : 0);
      break;
    case TSplitButtonType::sbtLeft:
      button_.vector_ = TSplitButtonType::sbtRight;
      distance = stored < 0 ? (left_ ? left_->Width() : 0) : stored - (right_ ? right_->Width() : 0);
      break;
    case TSplitButtonType::sbtBottom:
      button_.vector_ = TSplitButtonType::sbtTop;
      distance = stored < 0 ? (right_ ? right_->Height() : 0) : stored - (left_ ? left_->Height() : 0);
      break;
    case TSplitButtonType::sbtRight:
      button_.vector_ = TSplitButtonType::sbtLeft;
      distance = stored < 0 ? (right_ ? right_->Width() : 0) : stored - (left_ ? left_->Width() : 0);
      break;
  }
  button_.Refresh();
  if (!slowResize_) {
    MoveBy(direction, distance);
    FinishCollapse(distance);
    return;
  }
  // Held separately from the panel, because the callback can run while the panel is being
  // destroyed. An unfinished animation only restores the alignment and leaves the stored size as
  // it was.
  QPointer<TWinControl> parent = Parent();
  animation_ = std::make_unique<TSlowResize>(
      [this, direction](int step) { MoveBy(direction, step); }, distance,
      [this, parent, distance](bool completed) {
        if (completed)
          FinishCollapse(distance);
        else if (parent)
          parent->EnableAlign();
      });
}

void TSplitPanel::FinishCollapse(int distance) {
  if (TWinControl* parent = Parent()) parent->EnableAlign();
  // Alternates between remembering and forgetting: a collapse by 200 stores 200, and the restoring
  // click puts -1 back. With StoreControlSize off nothing is stored, so the next click collapses
  // the opposite pane instead.
  if (button_.storeControlSize_) button_.storedSize_ = button_.storedSize_ < 0 ? distance : -1;
}

// Steps are relative and add up over an animation. The pane pointed at shrinks, the bar follows
// and the other pane grows, so their total stays the same: sbtLeft by 10 turns left width 200 into
// 190, moves the bar from 200 to 190 and widens the right pane by 10. A negative step goes the
// other way.
void TSplitPanel::MoveBy(TSplitButtonType direction, int step) {
  TControl* self = this;
  switch (direction) {
    case TSplitButtonType::sbtTop:
      Resize(left_, 0, 0, 0, -step);
      Resize(self, 0, -step, 0, 0);
      Resize(right_, 0, -step, 0, step);
      break;
    case TSplitButtonType::sbtLeft:
      Resize(left_, 0, 0, -step, 0);
      Resize(self, -step, 0, 0, 0);
      Resize(right_, -step, 0, step, 0);
      break;
    case TSplitButtonType::sbtBottom:
      Resize(right_, 0, step, 0, -step);
      Resize(self, 0, step, 0, 0);
      Resize(left_, 0, 0, 0, step);
      break;
    case TSplitButtonType::sbtRight:
      Resize(right_, step, 0, -step, 0);
      Resize(self, step, 0, 0, 0);
      Resize(left_, 0, 0, step, 0);
      break;
  }
}

// --- dragging ---

void TSplitPanel::BeginDrag(QPoint at) {
  dragging_ = true;
  grab_ = at;
  // The grab keeps moves and the release coming when the mouse leaves the thin bar; CancelDrag
  // gives it back.
  Widget()->grabMouse();
  deactivation_ = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, Widget(),
                                   [this](Qt::ApplicationState state) {
                                     if (state != Qt::ApplicationActive) CancelDrag();
                                   });
  // A child of the parent's widget, since the ghost has to be seen outside the bar. Without a
  // parent widget the drag works with no ghost.
  if (QWidget* parent = Widget()->parentWidget()) ghost_ = new QRubberBand(QRubberBand::Line, parent);
  ShowGhost(0);
}

// The point is in the bar's own coordinates, and the bar stands still during a drag, so its
// distance from grab_ is the whole shift. A missing neighbour is replaced by the parent's client
// area.
int TSplitPanel::DragShift(QPoint at) const {
  const bool vertical = splitType_ == TSplitType::stVertical;
  const QRect parent = Parent() ? Parent()->ClientRect() : QRect(QPoint(0, 0), Widget()->size());
  const QRect left = left_ ? left_->BoundsRect() : parent, right = right_ ? right_->BoundsRect() : parent;
  const int position = vertical ? Top() : Left(), size = vertical ? Height() : Width();
  // Each neighbour keeps its minimum: the bar stays between their far edges less those.
  const int lowest = (vertical ? left.top() : left.left()) + minLeft_;
  // With the right pane ending at pixel 499, a minimum of 100 and a 3 pixel bar, this is 499 + 1 -
  // 100 - 3 = 397, which leaves pixels 400 to 499.
  const int highest = (vertical ? right.bottom() : right.right()) + 1 - minRight_ - size;
  const int wanted = position + (vertical ? at.y() - grab_.y() : at.x() - grab_.x());
  // The lower limit is applied last, so it wins when the two minimums do not fit together.
  return std::max(std::min(wanted, highest), lowest) - position;
}

void TSplitPanel::ShowGhost(int shift) {
  if (!ghost_) return;
  const bool vertical = splitType_ == TSplitType::stVertical;
  ghost_->setGeometry(BoundsRect().translated(vertical ? 0 : shift, vertical ? shift : 0));
  ghost_->show();
}

// Shared by a normal release and by the loss of activation. It clears the drag state but moves no
// control; deleting the ghost also nulls its QPointer.
void TSplitPanel::CancelDrag() {
  dragging_ = false;
  QObject::disconnect(deactivation_);
  Widget()->releaseMouse();
  delete ghost_.data();
}

void TSplitPanel::EndDrag(QPoint at) {
  const int shift = DragShift(at);
  CancelDrag();
  MoveBorder(shift);
  // Called after MoveBorder has returned, so alignment is enabled again by then. It fires even
  // when the shift is 0.
  if (OnNewPosition) OnNewPosition();
}

void TSplitPanel::MoveBorder(int shift) {
  TAlignPause pause(Parent());
  const bool vertical = splitType_ == TSplitType::stVertical;
  auto grow = [vertical](TControl* control, int by) { Resize(control, 0, 0, vertical ? 0 : by, vertical ? by : 0); };
  auto move = [vertical](TControl* control, int by) { Resize(control, vertical ? 0 : by, vertical ? by : 0, 0, 0); };
  auto shrinkRight = [&] {
    Resize(right_, vertical ? 0 : shift, vertical ? shift : 0, vertical ? 0 : -shift, vertical ? -shift : 0);
  };
  // The growing neighbour goes first in both directions, so the controls may overlap briefly but
  // leave no gap. A shift of 10 widens the left one by 10, moves the bar by 10, then moves the
  // right one's near edge by 10 while its far edge stays.
  if (shift >= 0) {
    grow(left_, shift);
    move(this, shift);
    shrinkRight();
  } else {
    shrinkRight();
    move(this, shift);
    grow(left_, shift);
  }
}

}  // namespace mv
