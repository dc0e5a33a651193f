#include "platform/controls/uSplitter.h"

#include <QEvent>
#include <QMouseEvent>
#include <algorithm>

namespace mv {

TSplitter::TSplitter(TWinControl* parent) : TControl(new QWidget()) {
  SetClassName("TSplitter");
  SetAlign(TAlign::alLeft);
  SetBounds(0, 0, 3, 100);
  Widget()->installEventFilter(this);
  if (parent) SetParent(parent);
  UpdateCursor();
}

bool TSplitter::Vertical() const { return Align() == TAlign::alTop || Align() == TAlign::alBottom; }

void TSplitter::UpdateCursor() { Widget()->setCursor(Vertical() ? Qt::SizeVerCursor : Qt::SizeHorCursor); }

TControl* TSplitter::ResizedControl() const {
  TWinControl* parent = Parent();
  if (!parent) return nullptr;
  const QRect bar = BoundsRect();
  for (TControl* sibling : parent->Controls()) {
    if (sibling == this || !sibling->Visible() || sibling->Align() != Align()) continue;
    const QRect r = sibling->BoundsRect();
    switch (Align()) {
      case TAlign::alTop: if (r.top() + r.height() == bar.top()) return sibling; break;
      case TAlign::alBottom: if (r.top() == bar.top() + bar.height()) return sibling; break;
      case TAlign::alLeft: if (r.left() + r.width() == bar.left()) return sibling; break;
      case TAlign::alRight: if (r.left() == bar.left() + bar.width()) return sibling; break;
      default: break;
    }
  }
  return nullptr;
}

int TSplitter::MoveBy(int delta) {
  TControl* control = ResizedControl();
  if (!control || delta == 0) return 0;
  const bool vertical = Vertical();
  // The room left between the controls aligned to the sides the bar moves along.
  int room = vertical ? Parent()->ClientRect().height() : Parent()->ClientRect().width();
  for (TControl* sibling : Parent()->Controls()) {
    if (!sibling->Visible()) continue;
    const TAlign align = sibling->Align();
    if (vertical && (align == TAlign::alTop || align == TAlign::alBottom)) room -= sibling->Height();
    if (!vertical && (align == TAlign::alLeft || align == TAlign::alRight)) room -= sibling->Width();
  }
  const bool grows = Align() == TAlign::alTop || Align() == TAlign::alLeft;  // a move down (right) grows it
  const int size = vertical ? control->Height() : control->Width();
  const int least = std::max(minSize_, vertical ? control->Constraints().minHeight : control->Constraints().minWidth);
  const int most = size + std::max(0, room - minSize_);
  const int wanted = std::clamp(size + (grows ? delta : -delta), std::min(least, size), std::max(most, size));
  if (wanted == size) return 0;
  const QRect r = control->BoundsRect();
  if (vertical)
    control->SetBounds(r.left(), r.top(), r.width(), wanted);
  else
    control->SetBounds(r.left(), r.top(), wanted, r.height());
  return grows ? wanted - size : size - wanted;
}

bool TSplitter::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Widget()) return TControl::eventFilter(watched, event);
  auto position = [this](QEvent* e) {
    const QPoint at = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
    return Vertical() ? at.y() : at.x();
  };
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
      UpdateCursor();
      dragging_ = true;
      moved_ = 0;
      pressPosition_ = position(event);
      return true;
    case QEvent::MouseMove:
      // The bar follows the mouse as far as the limits let it, and waits where they stop it.
      if (!dragging_) break;
      moved_ += MoveBy(position(event) - pressPosition_ - moved_);
      return true;
    case QEvent::MouseButtonRelease:
      if (!dragging_ || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
      dragging_ = false;
      if (moved_ != 0 && OnMoved) OnMoved(*this);
      return true;
    case QEvent::Enter:
    case QEvent::Resize: UpdateCursor(); break;
    default: break;
  }
  return TControl::eventFilter(watched, event);
}

}  // namespace mv
