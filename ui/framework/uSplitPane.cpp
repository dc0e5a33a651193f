/*
 * Keeps two controls and a splitter bar laid out inside one panel. A change of a control or of the
 * kind ends in Arrange, which works out the bar's type and position, the alignments and the bar's
 * neighbours afresh from the current fields. Until both controls are present it changes nothing,
 * so the setters can be called in either order.
 */
#include "ui/framework/uSplitPane.h"

#include <typeinfo>

namespace mv {

namespace {

TWinControl* Windowed(TControl* control) {
  auto* windowed = dynamic_cast<TWinControl*>(control);
  if (!windowed) throw std::bad_cast();
  return windowed;
}

}  // namespace

TSplitPane::TSplitPane(TWinControl* parent) : TPanel(parent), splitter_(new TSplitPanel(this)) {
  SetBevelOuter(TBevelCut::bvNone);
  SetBevelInner(TBevelCut::bvNone);
}

TSplitPane::TSplitPane(TWinControl* parent, int kind, TControl* first, TControl* second) : TSplitPane(parent) {
  kind_ = kind;
  Replace(first_, first);
  Replace(second_, second);
  mainPane_ = 1;
  Arrange();
}

void TSplitPane::SetFirstControl(TControl* control) {
  Replace(first_, control);
  Arrange();
}

void TSplitPane::SetSecondControl(TControl* control) {
  Replace(second_, control);
  Arrange();
}

void TSplitPane::SetKind(int kind) {
  kind_ = kind;
  Arrange();
}

void TSplitPane::Replace(QPointer<TControl>& pane, TControl* control) {
  // The old control is detached only while it is still a child here; one that has since moved to
  // another parent stays there.
  if (pane && pane != control && pane->Parent() == this) pane->SetParent(nullptr);
  pane = control;
  if (control) control->SetParent(this);
}

void TSplitPane::Arrange() {
  if (!first_ || !second_ || !splitter_) return;
  const bool horizontal = kind_ == HorizontalKind(), secondMain = mainPane_ == 1;
  TSplitPanel& bar = *splitter_;
  // Goes before the rest: it resets the dimensions of a fixed-size bar, which the bounds below
  // use, and the button accepts only directions that suit the current split type.
  bar.SetSplitType(horizontal ? TSplitType::stHorizontal : TSplitType::stVertical);
  TControl* aligned = secondMain ? first_.data() : second_.data();
  TControl* filling = secondMain ? second_.data() : first_.data();
  const TAlign edge = horizontal ? (secondMain ? TAlign::alLeft : TAlign::alRight)
                                 : (secondMain ? TAlign::alTop : TAlign::alBottom);
  // Children of one alignment stack by position: the bar goes past the aligned control.
  const QRect r = aligned->BoundsRect();
  // QRect::right() is the last pixel inside: a control at 0 with width 200 has right() 199, so the
  // bar goes to 200.
  if (secondMain)
    bar.SetBounds(horizontal ? r.right() + 1 : bar.Left(), horizontal ? bar.Top() : r.bottom() + 1, bar.Width(), bar.Height());
  else
    bar.SetBounds(horizontal ? r.left() - bar.Width() - 1 : bar.Left(), horizontal ? bar.Top() : r.top() - bar.Height() - 1,
                  bar.Width(), bar.Height());
  aligned->SetAlign(edge);
  bar.SetAlign(edge);
  filling->SetAlign(TAlign::alClient);
  if (showCollapseButton_)
    bar.SplitButton().SetVector(horizontal ? (secondMain ? TSplitButtonType::sbtLeft : TSplitButtonType::sbtRight)
                                           : (secondMain ? TSplitButtonType::sbtTop : TSplitButtonType::sbtBottom));
  bar.SetLeftControl(Windowed(first_));
  bar.SetRightControl(Windowed(second_));
}

}  // namespace mv
