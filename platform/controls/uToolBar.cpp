/*
 * Lays out and paints a bar of buttons, spacers and other child controls, from left to right or,
 * when aligned left or right, from top to bottom. The bar holds the settings its buttons share,
 * such as images, captions and flatness; a button holds its own state and looks up the bar while
 * painting. Setters that affect sizes ask for a new alignment, in which PlaceUnaligned places the
 * children row by row and then adjusts the bar's own thickness. Mouse events on a button's widget
 * end in Click, which flips a check button and runs OnClick.
 */
#include "platform/controls/uToolBar.h"

#include <QEnterEvent>
#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>

#include "platform/controls/uControlView.h"

namespace mv {

namespace {

// Room for the two one-pixel lines of DrawEdgeLine, the outer and the inner one.
constexpr int kEdgeWidth = 2;

bool IsVertical(TAlign align) { return align == TAlign::alLeft || align == TAlign::alRight; }

// The outer line from `from` to `to`, the inner one beside it by `shift`: a lowered side is
// dark, a raised one light.
void DrawEdgeLine(QPainter& painter, const QPalette& palette, QPoint from, QPoint to, QPoint shift,
                  TEdgeStyle outer = TEdgeStyle::esLowered, TEdgeStyle inner = TEdgeStyle::esRaised) {
  auto line = [&](TEdgeStyle style, QPoint offset) {
    if (style == TEdgeStyle::esNone) return;
    painter.setPen(palette.color(style == TEdgeStyle::esLowered ? QPalette::Dark : QPalette::Light));
    painter.drawLine(from + offset, to + offset);
  };
  line(outer, {0, 0});
  line(inner, shift);
}

}  // namespace

// --- TToolBar ---

class TToolBar::TBarWidget : public QFrame {
 public:
  // The widget is created before the TToolBar around it is complete, so this is null until the
  // constructor's body sets it, and painting has to allow for that.
  TToolBar* owner_ = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!owner_) return;
    QPainter painter(this);
    const QRect r = rect();
    const int edges = owner_->edgeBorders_;
    auto edge = [&](QPoint from, QPoint to, QPoint shift) {
      DrawEdgeLine(painter, palette(), from, to, shift, owner_->edgeOuter_, owner_->edgeInner_);
    };
    if (edges & ebTop) edge(r.topLeft(), r.topRight(), {0, 1});
    // The second line needs the last pixel, so the first lies one before it: in a bar 26 pixels
    // high they are at y 24 and 25. The outer style is therefore the upper or left line on every
    // side.
    if (edges & ebBottom) edge(r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1), {0, 1});
    if (edges & ebLeft) edge(r.topLeft(), r.bottomLeft(), {1, 0});
    if (edges & ebRight) edge(r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0), {1, 0});
  }
};

TToolBar::TToolBar(TWinControl* parent) : TWinControl(new TBarWidget()) {
  static_cast<TBarWidget*>(Widget())->owner_ = this;
  SetClassName("TToolBar");
  Widget()->setAutoFillBackground(true);
  SetEdgeBorders(edgeBorders_);
  // As high as a row of buttons and the top edge.
  SetBounds(0, 0, 150, buttonHeight_ + kEdgeWidth);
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

void TToolBar::SetEdgeBorders(int borders) {
  edgeBorders_ = borders;
  auto margin = [borders](int edge) { return (borders & edge) ? kEdgeWidth : 0; };
  // With ebTop alone the margins become 0, 2, 0, 0. PlaceUnaligned counts the same margins into
  // the bar's natural thickness.
  Widget()->setContentsMargins(margin(ebLeft), margin(ebTop), margin(ebRight), margin(ebBottom));
  Widget()->update();
  AlignControls();
}

void TToolBar::SetEdges(TEdgeStyle inner, TEdgeStyle outer) {
  edgeInner_ = inner;
  edgeOuter_ = outer;
  // The margins depend on which sides have edges, not on the styles, so a repaint is enough.
  Widget()->update();
}

void TToolBar::SetList(bool list) {
  list_ = list;
  ButtonsChanged();
}

void TToolBar::SetImages(ComPtr<IImageList> images) {
  images_ = std::move(images);
  ButtonsChanged();
}

void TToolBar::SetFlat(bool flat) {
  flat_ = flat;
  ButtonsChanged();
}

void TToolBar::SetShowCaptions(bool show) {
  showCaptions_ = show;
  ButtonsChanged();
}

void TToolBar::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  AlignControls();
}

void TToolBar::SetWrapable(bool wrapable) {
  wrapable_ = wrapable;
  AlignControls();
}

void TToolBar::ButtonsChanged() {
  // Buttons keep no copy of the bar's settings but read them while painting, so each has to be
  // repainted when one changes. The alignment follows because ButtonSize may now answer
  // differently.
  for (TControl* child : Controls()) child->Widget()->update();
  AlignControls();
}

QSize TToolBar::ButtonSize(const TToolBarButton& button) const {
  QSize size(buttonWidth_, buttonHeight_);
  // Without captions every button gets the set size, even when its picture is larger.
  if (!showCaptions_) return size;
  const bool picture = images_ && button.ImageIndex() >= 0 && button.ImageIndex() < images_->Count();
  const bool caption = !button.Caption().isEmpty();
  const QSize text = caption ? button.Widget()->fontMetrics().size(Qt::TextSingleLine, button.Caption()) : QSize();
  const QSize image = picture ? QSize(images_->Width(), images_->Height()) : QSize();
  // The set size is a minimum here. Take 23 x 22, a picture of 16 x 16 and a text of 40 x 13: side
  // by side they need 16 + 3 + 40 + 6 = 65 by 16 + 4 = 20, giving 65 x 22; stacked they need 40 +
  // 6 = 46 by 16 + 13 + 4 = 33, giving 46 x 33. The 6, the 4 and the gap of 3 match the insets and
  // the gap in PaintContents, so change them together.
  if (list_) return size.expandedTo(QSize(image.width() + (picture && caption ? 3 : 0) + text.width() + 6,
                                          std::max(image.height(), text.height()) + 4));
  return size.expandedTo(QSize(std::max(image.width(), text.width()) + 6, image.height() + text.height() + 4));
}

const TPublishedProps& TToolBar::Published() const {
  static const TPublishedProps table = TPublishedProps(&TWinControl::Published())
      .Add<TToolBar>("ButtonWidth", pkInteger, [](TToolBar& t) { return t.ButtonWidth(); },
                     [](TToolBar& t, const Variant& v) { t.SetButtonWidth(static_cast<int>(v.AsInt32())); })
      .Add<TToolBar>("ButtonHeight", pkInteger, [](TToolBar& t) { return t.ButtonHeight(); },
                     [](TToolBar& t, const Variant& v) { t.SetButtonHeight(static_cast<int>(v.AsInt32())); })
      .Add<TToolBar>("EdgeBorders", pkInteger, [](TToolBar& t) { return t.EdgeBorders(); },
                     [](TToolBar& t, const Variant& v) { t.SetEdgeBorders(static_cast<int>(v.AsInt32())); })
      .Add<TToolBar>("Flat", pkBoolean, [](TToolBar& t) { return t.Flat(); },
                     [](TToolBar& t, const Variant& v) { t.SetFlat(v.AsBool()); })
      .Add<TToolBar>("List", pkBoolean, [](TToolBar& t) { return t.List(); },
                     [](TToolBar& t, const Variant& v) { t.SetList(v.AsBool()); })
      .Add<TToolBar>("ShowCaptions", pkBoolean, [](TToolBar& t) { return t.ShowCaptions(); },
                     [](TToolBar& t, const Variant& v) { t.SetShowCaptions(v.AsBool()); })
      .Add<TToolBar>("ShowHint", pkBoolean, [](TToolBar& t) { return t.ShowHint(); },
                     [](TToolBar& t, const Variant& v) { t.SetShowHint(v.AsBool()); })
      .Add<TToolBar>("AutoSize", pkBoolean, [](TToolBar& t) { return t.AutoSize(); },
                     [](TToolBar& t, const Variant& v) { t.SetAutoSize(v.AsBool()); })
      .Add<TToolBar>("Wrapable", pkBoolean, [](TToolBar& t) { return t.Wrapable(); },
                     [](TToolBar& t, const Variant& v) { t.SetWrapable(v.AsBool()); })
      .Add<TToolBar>("Images", pkObjectRef,
                     [](TToolBar& t) {
                       auto* list = dynamic_cast<TImageList*>(t.Images());
                       return list ? list->ObjectHandle() : 0;
                     },
                     [](TToolBar& t, const Variant& v) {
                       t.SetImages(ObjectOfHandle<TImageList>(v.IsNullOrEmpty() ? 0 : v.AsInt64(), "TImageList"));
                     });
  return table;
}

int TToolBar::RowThickness(bool vertical) const {
  int thickness = vertical ? buttonWidth_ : buttonHeight_;
  for (TControl* child : Controls()) {
    auto* button = dynamic_cast<TToolBarButton*>(child);
    // Only visible, unaligned real buttons can thicken the rows. Spacers and other controls are
    // left out because PlaceUnaligned stretches or shrinks them to the result.
    if (child->Align() != TAlign::alNone || !child->Visible() || !button || button->IsSpacer()) continue;
    const QSize size = ButtonSize(*button);
    thickness = std::max(thickness, vertical ? size.width() : size.height());
  }
  return thickness;
}

void TToolBar::PlaceUnaligned() {
  const QRect client = ClientRect();
  const bool vertical = IsVertical(Align());
  // Along: the direction the children follow one another; across: the rows' thickness.
  const int across = RowThickness(vertical);
  const int start = vertical ? client.top() : client.left();
  const int end = start + (vertical ? client.height() : client.width());
  int along = start, row = vertical ? client.left() : client.top();
  int rows = 1;
  for (TControl* child : Controls()) {
    if (child->Align() != TAlign::alNone || !child->Visible()) continue;
    auto* button = dynamic_cast<TToolBarButton*>(child);
    const bool sized = button && !button->IsSpacer();
    // A spacer or a control of another kind keeps its own length along the bar; across it every
    // placed child takes the full row thickness.
    const int length = vertical ? (sized ? ButtonSize(*button).height() : child->Height())
                                : (sized ? ButtonSize(*button).width() : child->Width());
    // The first child of a row stays there even when it is too long, since a new row would not
    // help and would leave an empty one. In a client 100 wide, children of 60 and 50 wrap, as 60 +
    // 50 > 100; 60 and 40 fit exactly.
    if (wrapable_ && along > start && along + length > end) {
      along = start;
      row += across;
      ++rows;
    }
    if (vertical)
      child->SetBounds(row, along, across, length);
    else
      child->SetBounds(along, row, length, across);
    along += length;
  }
  // The bar's natural thickness: its rows of buttons and its edges. An auto-sized bar takes it; any
  // other bar grows to it, so that no button is cut, and keeps a larger thickness it was given.
  const QMargins margins = Widget()->contentsMargins();
  const QRect bounds = BoundsRect();
  // Two rows of 22 with a top edge of 2 make 46. In a vertical bar the rows are columns, so the
  // left and right margins count.
  const int natural = rows * across + (vertical ? margins.left() + margins.right() : margins.top() + margins.bottom());
  if (!autoSize_ && natural <= (vertical ? bounds.width() : bounds.height())) return;
  if (vertical)
    SetBounds(bounds.left(), bounds.top(), natural, bounds.height());
  else
    SetBounds(bounds.left(), bounds.top(), bounds.width(), natural);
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
      // A dark line with a light one to its right reads as a groove: at a width of 8 they are at x
      // 3 and 4, two pixels short of the top and bottom.
      const int middle = width() / 2 - 1;
      DrawEdgeLine(painter, palette(), {middle, 2}, {middle, height() - 3}, {1, 0});
      return;
    }
    if (owner_->style_ == TToolBarButtonStyle::tbsSeparator) return;
    TToolBar* bar = owner_->Bar();
    // The sunken look wins over the raised one. On a flat bar the raised edge shows only under the
    // mouse; on any other bar it shows on every button that is not sunken.
    if (owner_->down_ || owner_->pressed_) {
      painter.fillRect(rect(), palette().color(QPalette::Midlight));
      painter.setPen(palette().color(QPalette::Dark));
      // With a one-pixel pen drawRect covers one pixel more than the rectangle each way, so the
      // right and bottom lines would fall outside the widget without this cut.
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
    } else if (owner_->hot_ || (bar && !bar->Flat())) {
      // The raised edge: light above and left, dark below and right.
      const QRect r = rect().adjusted(0, 0, -1, -1);
      painter.setPen(palette().color(QPalette::Light));
      painter.drawLine(r.topLeft(), r.topRight());
      painter.drawLine(r.topLeft(), r.bottomLeft());
      painter.setPen(palette().color(QPalette::Dark));
      painter.drawLine(r.bottomLeft(), r.bottomRight());
      painter.drawLine(r.topRight(), r.bottomRight());
    }
    PaintContents(painter);
  }

  void enterEvent(QEnterEvent* event) override {
    if (owner_ && !owner_->IsSpacer()) {
      owner_->hot_ = true;
      update();
    }
    QWidget::enterEvent(event);
  }

  void leaveEvent(QEvent* event) override {
    if (owner_) {
      owner_->hot_ = false;
      update();
    }
    QWidget::leaveEvent(event);
  }

  void mousePressEvent(QMouseEvent* event) override {
    // The base handler ignores the event, so Qt offers it to the parent. A press handled here
    // stays accepted, and Qt then sends the release to this widget even when the mouse has left
    // it.
    if (!owner_ || event->button() != Qt::LeftButton || owner_->IsSpacer()) return QWidget::mousePressEvent(event);
    owner_->pressed_ = true;
    update();
  }

  // A release over the button clicks it; the click's handler may destroy the button, so
  // nothing follows it.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!owner_ || !owner_->pressed_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Cleared before Click, as the button may be gone afterwards. A release outside the button
    // only ends the press.
    owner_->pressed_ = false;
    update();
    if (rect().contains(event->position().toPoint())) owner_->Click();
  }

 private:
  void PaintContents(QPainter& painter) {
    TToolBar* bar = owner_->Bar();
    const QImage picture =
        bar && bar->Images() && owner_->imageIndex_ >= 0 ? bar->Images()->Picture(owner_->imageIndex_) : QImage();
    const bool list = bar && bar->List();
    const bool captions = bar && bar->ShowCaptions() && !owner_->caption_.isEmpty();
    const int shift = owner_->down_ || owner_->pressed_ ? 1 : 0;
    // A sunken button's contents move one pixel right and down. For a button of 23 x 22 the area
    // starts at 3, 2 and measures 17 x 18, so a picture of 16 x 16 lands at 3, 3, or at 4, 4 while
    // pressed.
    QRect area = rect().adjusted(3 + shift, 2 + shift, -3 + shift, -2 + shift);
    if (!picture.isNull()) {
      // Stacked, picture and caption are centred as one block, so the text's height is taken off
      // first; beside each other they are centred separately.
      const int textHeight = captions && !list ? fontMetrics().height() : 0;
      const int top = area.top() + (area.height() - picture.height() - textHeight) / 2;
      const int left = list ? area.left() : area.left() + (area.width() - picture.width()) / 2;
      painter.drawImage(left, top, picture);
      if (list) {
        area.setLeft(left + picture.width() + 3);
      } else {
        // ShowCaptions is asked only for a caption under a picture. A button without a picture
        // goes straight to the text below, so it still shows its caption.
        if (!captions) return;
        area.setTop(top + picture.height());
      }
    }
    painter.setPen(palette().color(isEnabled() ? QPalette::ButtonText : QPalette::Mid));
    painter.drawText(area, Qt::AlignVCenter | (list ? Qt::AlignLeft : Qt::AlignHCenter), owner_->caption_);
  }
};

TToolBarButton::TToolBarButton(TToolBar* bar) : TControl(new TButtonWidget()) {
  static_cast<TButtonWidget*>(Widget())->owner_ = this;
  SetClassName("TToolButton");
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

void TToolBarButton::Click() {
  if (IsSpacer()) return;
  // Flipped before OnClick, so the handler reads the new state from Down(). SetDown by itself does
  // not run OnClick.
  if (style_ == TToolBarButtonStyle::tbsCheck) SetDown(!down_);
  if (OnClick) OnClick(*this);
}

const TPublishedProps& TToolBarButton::Published() const {
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TToolBarButton>("Caption", pkString, [](TToolBarButton& b) { return b.Caption().toStdString(); },
                           [](TToolBarButton& b, const Variant& v) { b.SetCaption(QString::fromStdString(v.AsString())); })
      .Add<TToolBarButton>("Style", pkInteger, [](TToolBarButton& b) { return static_cast<int32_t>(b.Style()); },
                           [](TToolBarButton& b, const Variant& v) { b.SetStyle(static_cast<TToolBarButtonStyle>(v.AsInt32())); })
      .Add<TToolBarButton>("Down", pkBoolean, [](TToolBarButton& b) { return b.Down(); },
                           [](TToolBarButton& b, const Variant& v) { b.SetDown(v.AsBool()); })
      .Add<TToolBarButton>("ImageIndex", pkInteger, [](TToolBarButton& b) { return b.ImageIndex(); },
                           [](TToolBarButton& b, const Variant& v) { b.SetImageIndex(static_cast<int>(v.AsInt32())); });
  return table;
}

// The style decides the width the bar gives the button.
void TToolBarButton::Changed() {
  Widget()->update();
  RequestParentAlign();
}

bool TToolBarButton::eventFilter(QObject* watched, QEvent* event) {
  // Answering true consumes the tooltip event, so the hint does not appear. A button without a bar
  // has no ShowHint to obey and leaves the event to TControl.
  if (watched == Widget() && event->type() == QEvent::ToolTip && Bar() && !Bar()->ShowHint()) return true;
  return TControl::eventFilter(watched, event);
}

}  // namespace mv
