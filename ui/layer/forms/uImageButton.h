#pragma once
// TImageButton: a push button that draws a picture of an image list beside an optional caption,
// flat with a hot look under the mouse or framed, and sticky in a group (GroupIndex ≠ 0: one
// button of the group under one parent is down at a time; with AllowAllUp the down one may go
// up). The picture comes from DisabledImages / HotImages by their indexes while disabled / under
// the mouse, else from Images by ImageIndex; an index outside its list draws no picture. A
// disabled button without a disabled picture draws its picture greyed and its caption embossed.
//
// Layout (Layout, Margin -1 centres, Spacing -1 shares the free room) is GlyphLayout's; it
// never changes the properties. A press and a release inside fire OnClick; a release outside
// fires nothing; a double click fires OnDblClick only while the button is down.
// Threads: the GUI thread.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

#include "platform/controls/uControls.h"
#include "platform/controls/uImageList.h"
#include "platform/controls/uSpeedButton.h"

namespace mv {

// Where a picture and a caption go in `client` (positions moved by its origin plus `offset`).
struct TGlyphPlacement {
  QPoint picture;
  QRect caption;
};
TGlyphPlacement GlyphLayout(const QRect& client, QPoint offset, QSize picture, QSize caption, TButtonLayout layout,
                            int margin, int spacing, bool rightToLeft = false);

class TImageButton : public TControl {
 public:
  enum class State { Up, Disabled, Down, Exclusive };

  explicit TImageButton(TWinControl* parent = nullptr);

  void SetImages(ComPtr<IImageList> images);
  void SetHotImages(ComPtr<IImageList> images);
  void SetDisabledImages(ComPtr<IImageList> images);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  void SetHotImageIndex(int index);
  void SetDisabledImageIndex(int index);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool Flat() const { return flat_; }
  void SetFlat(bool flat);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout layout);
  int Margin() const { return margin_; }
  // Values below -1 are refused (the margin stays).
  void SetMargin(int margin);
  int Spacing() const { return spacing_; }
  void SetSpacing(int spacing);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int index);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool allow);
  bool Down() const { return down_; }
  // A button without a group is never down; a down button with AllowAllUp false stays down.
  void SetDown(bool down);
  State ButtonState() const { return state_; }
  bool Hot() const { return hot_; }

  // What the next paint draws: the picture's list and index (nullptr / -1: none) and the places.
  struct Look {
    IImageList* images = nullptr;
    int index = -1;
    bool greyed = false;
    TGlyphPlacement place;
  };
  Look CurrentLook();
  // Mouse input as the widget gets it (positions in the button's own coordinates).
  void MouseDown(QPoint at);
  void MouseMove(QPoint at);
  void MouseUp(QPoint at);
  void DoubleClick();
  void MouseEnter();
  void MouseLeave();

  std::function<void(TControl&)> OnClick;
  std::function<void(TControl&)> OnDblClick;

 private:
  class TButtonWidget;
  void UpdateState();
  void Changed();
  void TellGroup();
  void GroupPressed(TImageButton& sender);
  bool Inside(QPoint at) const;

  ComPtr<IImageList> images_, hotImages_, disabledImages_;
  int imageIndex_ = -1, hotImageIndex_ = -1, disabledImageIndex_ = -1;
  QString caption_;
  bool flat_ = false, transparent_ = true;
  TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
  int margin_ = -1, spacing_ = 4;
  int groupIndex_ = 0;
  bool allowAllUp_ = false, down_ = false;
  State state_ = State::Up;
  bool hot_ = false, dragging_ = false;
};

}  // namespace mv
