/*
 * Arranges and paints a tool bar and its buttons on top of Qt widgets. Each control creates a
 * private widget whose owner_ points back to it, and the paint code reads the control's fields
 * through that pointer, so the setters here store a value and then ask for a repaint, an alignment
 * or both. PlaceUnaligned gives the children their bounds inside the client rectangle, which the
 * edge borders shrink through contents margins. A button reads its picture and list mode from the
 * bar while it paints.
 */
#include "ui/controls/uToolBar.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>

namespace mv {

namespace {

// Equals the two one-pixel lines DrawEtchedLine paints; with a smaller margin the children would
// cover part of the edge.
constexpr int kEdgeWidth = 2;

bool IsVertical(TAlign align) { return align == TAlign::alLeft || align == TAlign::alRight; }

// The light copy lies one shift away from the dark line. Callers pass {0, 1} for horizontal and
// {1, 0} for vertical lines, so the two touch and form a groove two pixels thick.
void DrawEtchedLine(QPainter& painter, const QPalette& palette, QPoint from, QPoint to, QPoint shift) {
  painter.setPen(palette.color(QPalette::Dark));
  painter.drawLine(from, to);
  painter.setPen(palette.color(QPalette::Light));
  painter.drawLine(from + shift, to + shift);
}

}  // namespace

// --- TToolBar ---

class TToolBar::TBarWidget : public QFrame {
 public:
  TToolBar* owner_ = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!owner_) return;
    QPainter painter(this);
    const QRect r = rect();
    const int edges = owner_->edgeBorders_;
    if (edges & ebTop) DrawEtchedLine(painter, palette(), r.topLeft(), r.topRight(), {0, 1});
    // QRect's bottom is the last row inside, so the dark line steps back one to leave room for the
    // light one: in a bar 30 high they take rows 28 and 29.
    if (edges & ebBottom)
      DrawEtchedLine(painter, palette(), r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1), {0, 1});
    if (edges & ebLeft) DrawEtchedLine(painter, palette(), r.topLeft(), r.bottomLeft(), {1, 0});
    if (edges & ebRight)
      DrawEtchedLine(painter, palette(), r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0), {1, 0});
  }
};

TToolBar::TToolBar(TWinControl* parent) : TWinControl(new TBarWidget()) {
  static_cast<TBarWidget*>(Widget())->owner_ = this;
  Widget()->setAutoFillBackground(true);
  // Passing the field to its own setter turns the default ebTop into a real top margin.
  SetEdgeBorders(edgeBorders_);
  if (parent) SetParent(parent);
}

void TToolBar::SetButtonWidth(int width) {
  buttonWidth_ = width;
  AlignControls();
}

void TToolBar::SetButtonHeight(int height) {
  buttonHeight_ = height;
  AlignControls();
}

// `borders` is a bit mask: ebTop | ebBottom (10) gives margins 0, 2, 0, 2. The margins come before
// AlignControls because placement starts from the client rectangle.
void TToolBar::SetEdgeBorders(int borders) {
  edgeBorders_ = borders;
  auto margin = [borders](int edge) { return (borders & edge) ? kEdgeWidth : 0; };
  Widget()->setContentsMargins(margin(ebLeft), margin(ebTop), margin(ebRight), margin(ebBottom));
  Widget()->update();
  AlignControls();
}

// List mode changes how a button is painted but not its size, so repainting the children is
// enough.
void TToolBar::SetList(bool list) {
  list_ = list;
  for (TControl* child : Controls()) child->Widget()->update();
}

void TToolBar::SetImages(ComPtr<IImageList> images) {
  images_ = std::move(images);
  for (TControl* child : Controls()) child->Widget()->update();
}

// Walks the children once without wrapping. The position advances by the size read back after
// SetBounds, so the next child starts at the real edge: a button of 23, a divider of 8 and another
// button start at 0, 23 and 31.
void TToolBar::PlaceUnaligned() {
  const QRect client = ClientRect();
  const bool vertical = IsVertical(Align());
  int x = client.left(), y = client.top();
  for (TControl* child : Controls()) {
    if (child->Align() != TAlign::alNone || !child->Visible()) continue;
    auto* button = dynamic_cast<TToolBarButton*>(child);
    if (vertical) {
      // Only spacers keep their height here; a control that is not a button gets buttonHeight_,
      // while in the horizontal branch it keeps its own width.
      const int height = button && button->IsSpacer() ? child->Height() : buttonHeight_;
      child->SetBounds(x, y, buttonWidth_, height);
      y += child->Height();
    } else {
      const int width = button && !button->IsSpacer() ? buttonWidth_ : child->Width();
      child->SetBounds(x, y, width, buttonHeight_);
      x += child->Width();
    }
  }
}

// --- TToolBarButton ---

class TToolBarButton::TButtonWidget : public QWidget {
 public:
  TToolBarButton* owner_ = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!owner_) return;
    QPainter painter(this);
    if (owner_->style_ == TToolBarButtonStyle::tbsDivider) {
      // A divider 8 wide gets its dark line in column 3 and the light one in column 4; two rows
      // stay free at either end.
      const int middle = width() / 2 - 1;
      DrawEtchedLine(painter, palette(), {middle, 2}, {middle, height() - 3}, {1, 0});
      return;
    }
    if (owner_->style_ == TToolBarButtonStyle::tbsSeparator) return;
    if (owner_->down_) {
      painter.fillRect(rect(), palette().color(QPalette::Midlight));
      painter.setPen(palette().color(QPalette::Dark));
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    PaintContents(painter);
  }

 private:
  void PaintContents(QPainter& painter) {
    TToolBar* bar = owner_->Bar();
    const QImage picture =
        bar && bar->Images() && owner_->imageIndex_ >= 0 ? bar->Images()->Picture(owner_->imageIndex_) : QImage();
    const bool list = bar && bar->List();
    const int shift = owner_->down_ ? 1 : 0;
    // When the button is down, all four sides move by one, so the contents shift without changing
    // size: a 23 by 22 button has a 17 by 18 area at (3, 2), or at (4, 3) when down.
    QRect area = rect().adjusted(3 + shift, 2 + shift, -3 + shift, -2 + shift);
    if (!picture.isNull()) {
      const int top = area.top() + (area.height() - picture.height()) / 2;
      const int left = list ? area.left() : area.left() + (area.width() - picture.width()) / 2;
      painter.drawImage(left, top, picture);
      if (!list) return;
      area.setLeft(left + picture.width() + 3);
    }
    painter.setPen(palette().color(isEnabled() ? QPalette::ButtonText : QPalette::Mid));
    painter.drawText(area, Qt::AlignVCenter | (list ? Qt::AlignLeft : Qt::AlignHCenter), owner_->caption_);
  }
};

TToolBarButton::TToolBarButton(TToolBar* bar) : TControl(new TButtonWidget()) {
  static_cast<TButtonWidget*>(Widget())->owner_ = this;
  if (bar) SetParent(bar);
}

void TToolBarButton::SetStyle(TToolBarButtonStyle style) {
  style_ = style;
  Changed();
}

void TToolBarButton::SetCaption(const QString& caption) {
  caption_ = caption;
  Changed();
}

void TToolBarButton::SetImageIndex(int index) {
  imageIndex_ = index;
  Changed();
}

void TToolBarButton::SetDown(bool down) {
  down_ = down;
  Changed();
}

// The style decides the width the bar gives the button.
void TToolBarButton::Changed() {
  Widget()->update();
  RequestParentAlign();
}

bool TToolBarButton::eventFilter(QObject* watched, QEvent* event) {
  // Returning true stops the event before the widget sees it, so Qt shows no hint. A button
  // without a bar goes on to the base class.
  if (watched == Widget() && event->type() == QEvent::ToolTip && Bar() && !Bar()->ShowHint()) return true;
  return TControl::eventFilter(watched, event);
}

}  // namespace mv
