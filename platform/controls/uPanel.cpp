#include "platform/controls/uPanel.h"

#include <QPainter>
#include <algorithm>

namespace mv {

class TPanel::TPanelWidget : public QFrame {
 public:
  TPanelWidget() { setAutoFillBackground(true); }
  TPanel* owner_ = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!owner_) return;
    QPainter painter(this);
    QRect rect = this->rect();
    DrawBevel(painter, rect, owner_->outer_);
    DrawBevel(painter, rect, owner_->inner_);
    if (!owner_->caption_.isEmpty()) {
      painter.setPen(palette().color(QPalette::WindowText));
      painter.drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | owner_->captionAlignment_, owner_->caption_);
    }
    owner_->PaintOver(painter);
  }

 private:
  // Draws one bevel inside `rect` and leaves `rect` inside it.
  void DrawBevel(QPainter& painter, QRect& rect, TBevelCut cut) {
    if (cut == TBevelCut::bvNone) return;
    const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
    for (int i = 0; i < owner_->bevelWidth_; ++i) {
      if (cut != TBevelCut::bvSpace) {
        const QColor topLeft = cut == TBevelCut::bvRaised ? light : dark;
        const QColor bottomRight = cut == TBevelCut::bvRaised ? dark : light;
        painter.setPen(topLeft);
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
      }
      rect.adjust(1, 1, -1, -1);
    }
  }
};

TPanel::TPanel(TWinControl* parent) : TWinControl(new TPanelWidget()) {
  static_cast<TPanelWidget*>(Widget())->owner_ = this;
  Changed();
  if (parent) SetParent(parent);
}

void TPanel::SetBevelOuter(TBevelCut cut) {
  outer_ = cut;
  Changed();
}

void TPanel::SetBevelInner(TBevelCut cut) {
  inner_ = cut;
  Changed();
}

void TPanel::SetBevelWidth(int width) {
  bevelWidth_ = std::max(0, width);
  Changed();
}

void TPanel::SetCaption(const QString& caption) {
  caption_ = caption;
  Widget()->update();
}

void TPanel::SetCaptionAlignment(Qt::Alignment alignment) {
  captionAlignment_ = alignment;
  Widget()->update();
}

// The bevels narrow the client rectangle; children are aligned again inside it.
void TPanel::Changed() {
  const int inset = ((outer_ != TBevelCut::bvNone) + (inner_ != TBevelCut::bvNone)) * bevelWidth_;
  Widget()->setContentsMargins(inset, inset, inset, inset);
  Widget()->update();
  AlignControls();
}

}  // namespace mv
