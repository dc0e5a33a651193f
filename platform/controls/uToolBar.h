#pragma once
// A tool bar and its buttons (TToolBarButton: the host's frame already names its own button
// descriptions TToolButton; metadata knows the button by the class name "TToolButton"). The bar
// places its unaligned children itself, in child order: a bar aligned left or right stacks them
// from the top, each ButtonWidth wide; any other bar lines them up from the left, each
// ButtonHeight high. Buttons take ButtonWidth (dividers and separators, and controls that are
// not buttons, keep their own width). A wrapable bar (Wrapable, off after creation) starts a new
// row (a new column, aligned left or right) where the next child would cross its client edge;
// a child wider than the whole row stands alone in its row. Every row is as thick as the first. Edge borders draw a line of the outer and one of the inner
// edge style along the chosen edges and keep 2 pixels there out of the client rectangle.
//
// A button shows the picture of its ImageIndex from the bar's image list and its caption: in
// list mode the caption stands right of the picture; otherwise it stands under the picture while
// the bar shows captions (ShowCaptions), and a button with a picture shows no caption while it
// does not. While it does, a button is made as wide and high as its picture and caption need,
// never less than ButtonWidth and ButtonHeight; otherwise it is ButtonWidth by ButtonHeight. A divider draws a vertical line in its middle. Hints show only
// when the bar's ShowHint is on. A click (the user's, or Click) toggles a check button's Down
// first and then runs OnClick; dividers and separators are not clicked.
//
// A flat bar's buttons draw their raised edge only while the mouse is over them; a bar that is
// not flat draws it on every button all the time (a button held or down is drawn sunken either
// way). A new bar is as high as a row of buttons and its top edge. An auto-sized bar fits its
// height (its width, when aligned left or right) to its rows of buttons and its edge borders; any
// other bar grows to that size when it is smaller, and keeps a larger one. Events: one handler each;
// assigning replaces.

#include <QSize>
#include <QString>
#include <functional>

#include "platform/controls/uControls.h"
#include "platform/controls/uImageList.h"

namespace mv {

class TToolBarButton;

enum class TToolBarButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

enum TEdgeBorder : int { ebLeft = 1, ebTop = 2, ebRight = 4, ebBottom = 8 };
enum class TEdgeStyle { esNone, esRaised, esLowered };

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
  // The look of the edge lines: esRaised inner and esLowered outer after creation (an etched
  // line); esNone draws no line of that side.
  TEdgeStyle EdgeInner() const { return edgeInner_; }
  TEdgeStyle EdgeOuter() const { return edgeOuter_; }
  void SetEdges(TEdgeStyle inner, TEdgeStyle outer);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool show) { showHint_ = show; }
  bool List() const { return list_; }
  void SetList(bool list);
  bool Flat() const { return flat_; }
  void SetFlat(bool flat);
  bool ShowCaptions() const { return showCaptions_; }
  void SetShowCaptions(bool show);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  bool Wrapable() const { return wrapable_; }
  void SetWrapable(bool wrapable);
  IImageList* Images() const { return images_.Get(); }
  void SetImages(ComPtr<IImageList> images);
  // Adds "ButtonWidth", "ButtonHeight", "EdgeBorders", "Flat", "List", "ShowCaptions",
  // "ShowHint", "AutoSize", "Wrapable" and "Images" (the handle of a TImageList; 0 none).
  const TPublishedProps& Published() const override;

 protected:
  // Lines the buttons up.
  void PlaceUnaligned() override;

 private:
  class TBarWidget;
  // The size the bar gives a button: what its picture and caption need, at least the bar's.
  QSize ButtonSize(const TToolBarButton& button) const;
  // The thickness every row (column) of children shares: the largest button's, at least the bar's.
  int RowThickness(bool vertical) const;
  // Every button drawn again and the buttons placed again.
  void ButtonsChanged();

  int buttonWidth_ = 23, buttonHeight_ = 22;
  int edgeBorders_ = ebTop;
  TEdgeStyle edgeInner_ = TEdgeStyle::esRaised, edgeOuter_ = TEdgeStyle::esLowered;
  bool showHint_ = true, list_ = false, flat_ = true, showCaptions_ = false, autoSize_ = false, wrapable_ = false;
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
  // Clicks the button as the user does: a check button toggles Down, then OnClick runs.
  void Click();
  // Adds "Caption", "Style" (a TToolBarButtonStyle ordinal), "Down" and "ImageIndex".
  const TPublishedProps& Published() const override;

  std::function<void(TControl&)> OnClick;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class TButtonWidget;
  void Changed();

  TToolBarButtonStyle style_ = TToolBarButtonStyle::tbsButton;
  QString caption_;
  int imageIndex_ = -1;
  bool down_ = false;
  // Held down by the mouse: drawn pressed until released.
  bool pressed_ = false;
  // The mouse is over the button (a flat bar's button shows its edge).
  bool hot_ = false;
};

}  // namespace mv
