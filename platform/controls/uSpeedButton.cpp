#include "platform/controls/uSpeedButton.h"

#include <QFontMetrics>

namespace mv {

TSpeedButton::TSpeedButton(TWinControl* parent) : TControl(new QToolButton()) {
  SetClassName("TSpeedButton");
  Button()->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  SetTransparent(true);
  QObject::connect(Button(), &QToolButton::clicked, this, [this] {
    if (OnClick) OnClick(*this);
  });
  if (parent) SetParent(parent);
}

void TSpeedButton::SetGlyph(const QImage& glyph) {
  glyph_ = glyph;
  Button()->setIcon(glyph.isNull() ? QIcon() : QIcon(QPixmap::fromImage(glyph)));
  if (!glyph.isNull()) Button()->setIconSize(glyph.size());
}

void TSpeedButton::SetLayout(TButtonLayout layout) {
  layout_ = layout;
  const bool vertical = layout == TButtonLayout::blGlyphTop || layout == TButtonLayout::blGlyphBottom;
  Button()->setToolButtonStyle(vertical ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
  Button()->setLayoutDirection(layout == TButtonLayout::blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

int TSpeedButton::TextWidth(const QString& text) const { return QFontMetrics(Button()->font()).horizontalAdvance(text); }

const TPublishedProps& TSpeedButton::Published() const {
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TSpeedButton>("Caption", pkString, [](TSpeedButton& b) { return b.Caption().toStdString(); },
                         [](TSpeedButton& b, const Variant& v) { b.SetCaption(QString::fromStdString(v.AsString())); })
      .Add<TSpeedButton>("Flat", pkBoolean, [](TSpeedButton& b) { return b.Flat(); },
                         [](TSpeedButton& b, const Variant& v) { b.SetFlat(v.AsBool()); })
      .Add<TSpeedButton>("Transparent", pkBoolean, [](TSpeedButton& b) { return b.Transparent(); },
                         [](TSpeedButton& b, const Variant& v) { b.SetTransparent(v.AsBool()); })
      .Add<TSpeedButton>("Layout", pkInteger, [](TSpeedButton& b) { return static_cast<int32_t>(b.Layout()); },
                         [](TSpeedButton& b, const Variant& v) { b.SetLayout(static_cast<TButtonLayout>(v.AsInt32() & 3)); });
  return table;
}

}  // namespace mv
