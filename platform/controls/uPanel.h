#pragma once
// A windowed panel with the class library's bevels: an outer and an inner bevel (none, lowered,
// raised, or a blank space), each BevelWidth pixels, drawn inside the border; the client
// rectangle that children align in lies inside both. A caption is drawn centred, or at the left
// or right, under the children.

#include <QFrame>

#include "platform/controls/uControls.h"

class QPainter;

namespace mv {

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public TWinControl {
 public:
  // A new panel widget under `parent` (a top-level widget without one).
  explicit TPanel(TWinControl* parent = nullptr);

  TBevelCut BevelOuter() const { return outer_; }
  TBevelCut BevelInner() const { return inner_; }
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelOuter(TBevelCut cut);
  void SetBevelInner(TBevelCut cut);
  void SetBevelWidth(int width);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
  void SetCaptionAlignment(Qt::Alignment alignment);

 protected:
  // Paints over the bevels and the caption.
  virtual void PaintOver(QPainter&) {}

 private:
  class TPanelWidget;
  void Changed();

  TBevelCut outer_ = TBevelCut::bvRaised;
  TBevelCut inner_ = TBevelCut::bvNone;
  int bevelWidth_ = 1;
  QString caption_;
  Qt::Alignment captionAlignment_ = Qt::AlignHCenter;
};

}  // namespace mv
