#pragma once
// Two controls with a splitter bar between them, side by side (HorizontalKind) or one above the
// other (VerticalKind). The main pane fills what the other one and the bar leave:
//
//   kind        main    bar type      aligned first         bar     fills          button points
//   horizontal  second  stHorizontal  first control: left   left    second: client left
//   horizontal  first   stHorizontal  second control: right right   first: client  right
//   vertical    second  stVertical    first control: top    top     second: client up
//   vertical    first   stVertical    second control: bottom bottom first: client  down
//
// Arranging needs both controls; they become the bar's neighbours and must be windowed
// (std::bad_cast otherwise). The pane holds its controls and the bar as children; it owns the
// bar, not the controls. Threads: the GUI thread.

#include <QPointer>

#include "platform/controls/uPanel.h"
#include "ui/framework/uSplitPanel.h"

namespace mv {

class TSplitPane : public TPanel {
 public:
  static constexpr int HorizontalKind() { return 0; }
  static constexpr int VerticalKind() { return 1; }

  // An empty horizontal pane whose first control is the main one.
  explicit TSplitPane(TWinControl* parent = nullptr);
  // A pane of `kind` with both controls, the second the main one, arranged.
  TSplitPane(TWinControl* parent, int kind, TControl* first, TControl* second);

  TSplitPanel& Splitter() { return *splitter_; }
  TControl* FirstControl() const { return first_; }
  TControl* SecondControl() const { return second_; }
  // The previous control of the pane stops being its child; the new one (may be none) becomes it.
  void SetFirstControl(TControl* control);
  void SetSecondControl(TControl* control);
  int Kind() const { return kind_; }
  void SetKind(int kind);
  // 1: the second control fills the rest, 0: the first does. Takes effect at the next arranging.
  int MainPane() const { return mainPane_; }
  void SetMainPane(int value) { mainPane_ = value; }
  bool ShowCollapseButton() const { return showCollapseButton_; }
  void SetShowCollapseButton(bool show) { showCollapseButton_ = show; }

 private:
  void Replace(QPointer<TControl>& pane, TControl* control);
  void Arrange();

  QPointer<TSplitPanel> splitter_;
  QPointer<TControl> first_, second_;
  int kind_ = HorizontalKind();
  int mainPane_ = 0;
  bool showCollapseButton_ = false;
};

}  // namespace mv
