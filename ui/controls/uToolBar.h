#pragma once
// A tool bar and its buttons (TToolBarButton: the host's frame already names its own button
// descriptions TToolButton). The bar places its unaligned children itself, in child order: a
// bar aligned left or right stacks them from the top, each ButtonWidth wide; any other bar lines
// them up from the left, each ButtonHeight high. Buttons take ButtonWidth (dividers and
// separators, and controls that are not buttons, keep their own width). Edge borders draw an
// etched line along the chosen edges and keep 2 pixels there out of the client rectangle.
//
// A button shows the picture of its ImageIndex from the bar's image list and its caption: in
// list mode the caption stands right of the picture, otherwise it is shown only when the button
// has no picture. A divider draws a vertical line in its middle. Hints show only when the bar's
// ShowHint is on.

#include <QString>

#include "ui/controls/uControls.h"
#include "ui/controls/uImageList.h"

namespace mv {

enum class TToolBarButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

enum TEdgeBorder : int { ebLeft = 1, ebTop = 2, ebRight = 4, ebBottom = 8 };

class TToolBar : public TWinControl {
 public:
  // A new bar widget under `parent` (none: a top-level widget until it gets one).
  explicit TToolBar(TWinControl* parent = nullptr);

  int ButtonWidth() const { return buttonWidth_; }
  int ButtonHeight() const { return buttonHeight_; }
  void SetButtonWidth(int width);
  void SetButtonHeight(int height);
  // A set of TEdgeBorder; ebTop after creation.
  int EdgeBorders() const { return edgeBorders_; }
  void SetEdgeBorders(int borders);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool show) { showHint_ = show; }
  bool List() const { return list_; }
  void SetList(bool list);
  IImageList* Images() const { return images_.Get(); }
  void SetImages(ComPtr<IImageList> images);

 protected:
  // Lines the buttons up.
  void PlaceUnaligned() override;

 private:
  class TBarWidget;

  int buttonWidth_ = 23, buttonHeight_ = 22;
  int edgeBorders_ = ebTop;
  bool showHint_ = true, list_ = false;
  ComPtr<IImageList> images_;
};

class TToolBarButton : public TControl {
 public:
  // A new button widget under `bar` (none: without a parent).
  explicit TToolBarButton(TToolBar* bar = nullptr);

  TToolBarButtonStyle Style() const { return style_; }
  void SetStyle(TToolBarButtonStyle style);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  // -1: no picture.
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  bool Down() const { return down_; }
  void SetDown(bool down);
  // Dividers and separators keep their own width on a bar.
  bool IsSpacer() const { return style_ == TToolBarButtonStyle::tbsDivider || style_ == TToolBarButtonStyle::tbsSeparator; }
  TToolBar* Bar() const { return dynamic_cast<TToolBar*>(Parent()); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class TButtonWidget;
  void Changed();

  TToolBarButtonStyle style_ = TToolBarButtonStyle::tbsButton;
  QString caption_;
  int imageIndex_ = -1;
  bool down_ = false;
};

}  // namespace mv
