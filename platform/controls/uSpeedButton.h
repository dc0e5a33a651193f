#pragma once
// A flat-capable button with a picture (its glyph) and a caption, as screens place them outside
// tool bars. The caption is plain text. Layout puts the glyph left of, right of, above or below
// the caption. Events: one handler each; assigning replaces.

#include <QImage>
#include <QToolButton>
#include <functional>

#include "platform/controls/uControls.h"

namespace mv {

enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TSpeedButton : public TControl {
 public:
  explicit TSpeedButton(TWinControl* parent = nullptr);
  QToolButton* Button() const { return static_cast<QToolButton*>(Widget()); }
  QString Caption() const { return Button()->text(); }
  void SetCaption(const QString& caption) { Button()->setText(caption); }
  const QImage& Glyph() const { return glyph_; }
  void SetGlyph(const QImage& glyph);
  bool Flat() const { return Button()->autoRaise(); }
  void SetFlat(bool flat) { Button()->setAutoRaise(flat); }
  bool Transparent() const { return !Button()->autoFillBackground(); }
  void SetTransparent(bool transparent) { Button()->setAutoFillBackground(!transparent); }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout layout);
  // The width of `text` in the button's font.
  int TextWidth(const QString& text) const;
  void Click() { Button()->click(); }
  // Adds "Caption", "Flat", "Transparent" and "Layout" (a TButtonLayout ordinal).
  const TPublishedProps& Published() const override;

  std::function<void(TControl&)> OnClick;

 private:
  QImage glyph_;
  TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
};

}  // namespace mv
