/*
 * Draws a picture button and turns its mouse input into state changes and click events. The inner
 * widget keeps just a pointer to the button: it forwards mouse events to it and, on paint, asks
 * CurrentLook for the picture, the greying and the places, which GlyphLayout computes. Setters
 * store a value and ask for a repaint through Changed. Painting and mouse handling share state_,
 * down_, hot_ and dragging_, and a release counts only after a press has set dragging_. Buttons
 * with the same non-zero group index under one parent settle which of them is down through
 * TellGroup and GroupPressed.
 */
#include "ui/layer/forms/uImageButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QWidget>

namespace mv {

namespace {

bool Horizontal(TButtonLayout layout) {
  return layout == TButtonLayout::blGlyphLeft || layout == TButtonLayout::blGlyphRight;
}

// A picture as the disabled look draws it: grey, keeping its transparency.
QImage Greyed(const QImage& picture) {
  QImage grey = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x) {
      const QRgb pixel = grey.pixel(x, y);
      // Squeezes grey 0 to 255 into 128 to 255: black becomes 128 and white stays 128 + 127 = 255,
      // so the picture turns pale but keeps its order of light and dark.
      const int level = 128 + qGray(pixel) / 2;
      grey.setPixel(x, y, qRgba(level, level, level, qAlpha(pixel)));
    }
  return grey;
}

}  // namespace

TGlyphPlacement GlyphLayout(const QRect& client, QPoint offset, QSize picture, QSize caption, TButtonLayout layout,
                            int margin, int spacing, bool rightToLeft) {
  // QSize() is -1 × -1, and CurrentLook passes it when there is no picture or no caption; the -1
  // would otherwise enter the sums below.
  picture = picture.expandedTo(QSize(0, 0));  // none: 0 × 0
  caption = caption.expandedTo(QSize(0, 0));
  if (rightToLeft && layout == TButtonLayout::blGlyphLeft) layout = TButtonLayout::blGlyphRight;
  else if (rightToLeft && layout == TButtonLayout::blGlyphRight) layout = TButtonLayout::blGlyphLeft;
  const bool horizontal = Horizontal(layout);
  QPoint pictureAt, captionAt;
  if (horizontal) {
    pictureAt.setY((client.height() - picture.height() + 1) / 2);
    captionAt.setY((client.height() - caption.height() + 1) / 2);
  } else {
    pictureAt.setX((client.width() - picture.width() + 1) / 2);
    captionAt.setX((client.width() - caption.width() + 1) / 2);
  }
  // With one part missing there is no gap to keep. A spacing of -1 becomes 0 here too, so a lone
  // picture with margin -1 is centred below instead of taking the split in three.
  if (caption.width() == 0 || picture.width() == 0) spacing = 0;
  const int room = horizontal ? client.width() : client.height();
  const int pictureLength = horizontal ? picture.width() : picture.height();
  const int captionLength = horizontal ? caption.width() : caption.height();
  // Shares the free room in three: before, between and after. Room 100, picture 16 and caption 40
  // leave 44, so margin and spacing are 14; with the picture on the left the caption runs from 44
  // to 84 and the rounding remainder stays after it.
  if (margin == -1 && spacing == -1) {
    margin = (room - (pictureLength + captionLength)) / 3;
    spacing = margin;
  } else if (margin == -1) {
    // Centres both parts as one block: room 100, picture 16, spacing 4 and caption 40 give (40 +
    // 1) / 2 = 20, so the caption starts at 40.
    margin = (room - (pictureLength + spacing + captionLength) + 1) / 2;
  } else if (spacing == -1) {
    // Centres the caption in what the picture leaves: room 100, margin 10, picture 16 and caption
    // 40 give (74 - 40) / 2 = 17.
    spacing = ((room - (margin + pictureLength)) - captionLength) / 2;
  }
  switch (layout) {
    case TButtonLayout::blGlyphLeft:
      pictureAt.setX(margin);
      captionAt.setX(pictureAt.x() + picture.width() + spacing);
      break;
    case TButtonLayout::blGlyphRight:
      pictureAt.setX(client.width() - margin - picture.width());
      captionAt.setX(pictureAt.x() - spacing - caption.width());
      break;
    case TButtonLayout::blGlyphTop:
      pictureAt.setY(margin);
      captionAt.setY(pictureAt.y() + picture.height() + spacing);
      break;
    case TButtonLayout::blGlyphBottom:
      pictureAt.setY(client.height() - margin - picture.height());
      captionAt.setY(pictureAt.y() - spacing - caption.height());
      break;
  }
  const QPoint shift = client.topLeft() + offset;
  return {pictureAt + shift, QRect(captionAt + shift, caption)};
}

class TImageButton::TButtonWidget : public QWidget {
 public:
  explicit TButtonWidget(TImageButton* owner) : owner_(owner) {
    setAttribute(Qt::WA_Hover);
    // Without tracking Qt reports moves only while a mouse button is held, and MouseMove could not
    // pick up a missed enter.
    setMouseTracking(true);
  }
  void Detach() { owner_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!owner_) return;
    QPainter painter(this);
    // Brings state_ in line with Enabled() before it is read; CurrentLook does this too, but only
    // after the frame is drawn.
    owner_->UpdateState();
    const bool pushed = owner_->state_ == State::Down || owner_->state_ == State::Exclusive;
    if (owner_->flat_) {
      if (pushed || (owner_->hot_ && owner_->state_ != State::Disabled)) {
        painter.setPen(palette().color(pushed ? QPalette::Dark : QPalette::Light));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
      }
      if (!owner_->transparent_) painter.fillRect(rect().adjusted(1, 1, -1, -1), palette().button());
    } else {
      QStyleOptionButton frame;
      frame.initFrom(this);
      frame.state |= pushed ? QStyle::State_Sunken : QStyle::State_Raised;
      style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &frame, &painter, this);
    }
    if (owner_->state_ == State::Exclusive && !(owner_->flat_ && owner_->hot_))
      painter.fillRect(rect().adjusted(1, 1, -1, -1), QBrush(palette().color(QPalette::Light), Qt::Dense4Pattern));
    const Look look = owner_->CurrentLook();
    if (look.images) {
      const QImage picture = look.images->Picture(look.index);
      painter.drawImage(look.place.picture, look.greyed ? Greyed(picture) : picture);
    }
    if (!owner_->caption_.isEmpty()) {
      if (owner_->state_ == State::Disabled) {
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(look.place.caption.translated(1, 1), Qt::AlignCenter, owner_->caption_);
        painter.setPen(palette().color(QPalette::Dark));
      }
      painter.drawText(look.place.caption, Qt::AlignCenter, owner_->caption_);
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (owner_ && event->button() == Qt::LeftButton) owner_->MouseDown(event->pos());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (owner_) owner_->MouseMove(event->pos());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (owner_ && event->button() == Qt::LeftButton) owner_->MouseUp(event->pos());
  }
  // Qt delivers the second press of a double click here instead of as a press, so dragging_ stays
  // false and the release that follows does not fire OnClick.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (owner_ && event->button() == Qt::LeftButton) owner_->DoubleClick();
  }
  void enterEvent(QEnterEvent*) override {
    if (owner_) owner_->MouseEnter();
  }
  void leaveEvent(QEvent*) override {
    if (owner_) owner_->MouseLeave();
  }

 private:
  TImageButton* owner_;
};

// The widget receives `this` before the button's own members are constructed, so its constructor
// may store the pointer but must not use it.
TImageButton::TImageButton(TWinControl* parent) : TControl(new TButtonWidget(this)) {
  SetClassName("TImageButton");
  SetBounds(0, 0, 22, 23);
  if (parent) SetParent(parent);
}

void TImageButton::Changed() {
  if (Widget()) Widget()->update();
}

void TImageButton::SetImages(ComPtr<IImageList> images) {
  images_ = std::move(images);
  Changed();
}
void TImageButton::SetHotImages(ComPtr<IImageList> images) {
  hotImages_ = std::move(images);
  Changed();
}
void TImageButton::SetDisabledImages(ComPtr<IImageList> images) {
  disabledImages_ = std::move(images);
  Changed();
}
void TImageButton::SetImageIndex(int index) {
  if (index != imageIndex_) imageIndex_ = index, Changed();
}
void TImageButton::SetHotImageIndex(int index) {
  if (index != hotImageIndex_) hotImageIndex_ = index, Changed();
}
void TImageButton::SetDisabledImageIndex(int index) {
  if (index != disabledImageIndex_) disabledImageIndex_ = index, Changed();
}
void TImageButton::SetCaption(const QString& caption) {
  if (caption != caption_) caption_ = caption, Changed();
}
void TImageButton::SetFlat(bool flat) {
  if (flat != flat_) flat_ = flat, Changed();
}
void TImageButton::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Widget()->setAttribute(Qt::WA_OpaquePaintEvent, !transparent);
  Changed();
}
void TImageButton::SetLayout(TButtonLayout layout) {
  if (layout != layout_) layout_ = layout, Changed();
}
void TImageButton::SetMargin(int margin) {
  if (margin >= -1 && margin != margin_) margin_ = margin, Changed();
}
void TImageButton::SetSpacing(int spacing) {
  if (spacing != spacing_) spacing_ = spacing, Changed();
}
void TImageButton::SetGroupIndex(int index) {
  if (index == groupIndex_) return;
  groupIndex_ = index;
  TellGroup();
}
void TImageButton::SetAllowAllUp(bool allow) {
  if (allow == allowAllUp_) return;
  allowAllUp_ = allow;
  TellGroup();
}

void TImageButton::SetDown(bool down) {
  if (groupIndex_ == 0) down = false;
  if (down == down_ || (down_ && !allowAllUp_)) return;
  down_ = down;
  if (down) {
    state_ = State::Exclusive;
    TellGroup();
  } else {
    state_ = State::Up;
  }
  Changed();
}

void TImageButton::TellGroup() {
  if (groupIndex_ == 0 || !Parent()) return;
  for (TControl* control : Parent()->Controls())
    if (auto* other = dynamic_cast<TImageButton*>(control); other && other != this) other->GroupPressed(*this);
}

// Sets the fields directly: SetDown would refuse to let go while allowAllUp_ is false, and
// SetAllowAllUp would start another round through the group.
void TImageButton::GroupPressed(TImageButton& sender) {
  if (sender.groupIndex_ != groupIndex_) return;
  if (sender.down_ && down_) {
    down_ = false;
    state_ = State::Up;
    Changed();
  }
  allowAllUp_ = sender.allowAllUp_;
}

// Disabling also ends a press in progress, so its release does not click. On enabling again the
// state is rebuilt from down_: a held group button comes back as Exclusive, another as Up.
void TImageButton::UpdateState() {
  if (!Enabled()) {
    state_ = State::Disabled;
    dragging_ = false;
  } else if (state_ == State::Disabled) {
    state_ = down_ && groupIndex_ != 0 ? State::Exclusive : State::Up;
  }
}

TImageButton::Look TImageButton::CurrentLook() {
  UpdateState();
  Look look;
  IImageList* list = images_.Get();
  int index = imageIndex_;
  if (state_ == State::Disabled) {
    // List and index are replaced independently: a disabled list without a disabled index is read
    // at imageIndex_. The same holds for the hot pair below.
    if (disabledImages_) list = disabledImages_.Get();
    if (disabledImageIndex_ >= 0) index = disabledImageIndex_;
    look.greyed = !disabledImages_ && disabledImageIndex_ < 0;
  } else if (hot_) {
    if (hotImages_) list = hotImages_.Get();
    if (hotImageIndex_ >= 0) index = hotImageIndex_;
  }
  if (list && index >= 0 && index < list->Count()) {
    look.images = list;
    look.index = index;
  }
  const QSize picture = look.images ? QSize(list->Width(), list->Height()) : QSize();
  // Leaves out the border: 1 pixel when flat, 2 when framed, so a framed 22 × 23 button has an 18
  // × 19 client.
  const QRect client = flat_ ? Widget()->rect().adjusted(1, 1, -1, -1) : Widget()->rect().adjusted(2, 2, -2, -2);
  QSize caption;
  if (!caption_.isEmpty())
    caption = Widget()->fontMetrics().boundingRect(QRect(0, 0, client.width(), 0), Qt::TextWordWrap, caption_).size();
  const bool pushed = state_ == State::Down || state_ == State::Exclusive;
  look.place = GlyphLayout(client, pushed ? QPoint(1, 1) : QPoint(), picture, caption, layout_, margin_, spacing_,
                           Widget()->layoutDirection() == Qt::RightToLeft);
  return look;
}

bool TImageButton::Inside(QPoint at) const {
  return at.x() >= 0 && at.x() < Width() && at.y() >= 0 && at.y() <= Height();
}

void TImageButton::MouseDown(QPoint) {
  if (!Enabled()) return;
  if (!down_) state_ = State::Down;
  dragging_ = true;
  Changed();
}

void TImageButton::MouseMove(QPoint at) {
  if (!dragging_) {
    if (!hot_ && Inside(at)) MouseEnter();
    return;
  }
  // Dragging out of an up button shows it up, and dragging back shows it pressed again; dragging_
  // stays set, so the place of the release decides.
  const State next = Inside(at) ? (down_ ? State::Exclusive : State::Down) : (down_ ? State::Exclusive : State::Up);
  if (next != state_) state_ = next, Changed();
}

void TImageButton::MouseUp(QPoint at) {
  if (!dragging_) return;
  dragging_ = false;
  const bool inside = Inside(at);
  if (groupIndex_ == 0) {
    state_ = State::Up;
    hot_ = false;
  } else if (inside) {
    SetDown(!down_);
    // SetDown refuses to raise a down button while allowAllUp_ is false, so state_ is taken from
    // down_ afterwards. OnClick still fires in that case.
    state_ = down_ ? State::Exclusive : State::Up;
  } else {
    state_ = down_ ? State::Exclusive : State::Up;
  }
  Changed();
  if (inside && OnClick) OnClick(*this);
}

void TImageButton::DoubleClick() {
  if (down_ && OnDblClick) OnDblClick(*this);
}

void TImageButton::MouseEnter() {
  if (!flat_ || hot_ || !Enabled()) return;
  hot_ = true;
  Changed();
}

void TImageButton::MouseLeave() {
  if (!flat_ || !hot_ || !Enabled() || dragging_) return;
  hot_ = false;
  Changed();
}

}  // namespace mv
