/*
 * Collects two layout controls by constraint and later hands them to a split pane.
 * AddLayoutControl records the side, the direction and the main pane; LayoutContainer applies
 * them, sizes the fixed control and places the splitter last. Once laidOut_ is set, further calls
 * leave the pane as it is until ClearLayout resets the flag.
 */
#include "ui/framework/uSplitPaneLayout.h"

#include <stdexcept>

#include "platform/belmaro/uCollections.h"
#include "platform/controls/uLayoutControls.h"

namespace mv {

namespace {

// The first four fill the first pane, the last four the second.
constexpr std::string_view kConstraints[] = {"LEFT",  "LEFT_MAIN",  "TOP",    "TOP_MAIN",
                                             "RIGHT", "RIGHT_MAIN", "BOTTOM", "BOTTOM_MAIN"};

bool EndsWithMain(std::string_view constraint) { return constraint.ends_with("_MAIN"); }

}  // namespace

void TSplitPaneLayout::AddLayoutControl(ILayoutControl* control, const std::string& constraint) {
  const int index = IndexOfString(constraint, kConstraints);
  if (index < 0)
    throw std::runtime_error("Не могу добавить элемент раскладки, неизвестное ограничение \"" + constraint + "\"");
  (index < 4 ? first_ : second_) = ComPtr<ILayoutControl>(control);
  if (constraint == "LEFT_MAIN" || constraint == "TOP_MAIN") mainPane_ = 0;
  // Taken from the table, so it is upper case whatever the caller wrote: "right" gives index 4,
  // the second pane, side by side. The kind follows the last control added.
  const std::string_view known = kConstraints[index];
  if (EndsWithMain(known)) hasMain_ = true;
  const bool sideBySide = known.starts_with("LEFT") || known.starts_with("RIGHT");
  paneKind_ = sideBySide ? TSplitPane::HorizontalKind() : TSplitPane::VerticalKind();
}

void TSplitPaneLayout::RemoveLayoutControl(ILayoutControl* control) {
  if (first_.Get() == control) first_.Reset();
  if (second_.Get() == control) second_.Reset();
}

void TSplitPaneLayout::ClearLayout(ILayoutContainer*) {
  first_.Reset();
  second_.Reset();
  laidOut_ = false;
}

void TSplitPaneLayout::LayoutContainer(ILayoutContainer* container) {
  TSplitPane& pane = ControlAs<TSplitPane>(container);
  if (laidOut_) return;
  // The flag goes in first because arranging reads it; the main pane precedes the controls because
  // their setters arrange with it.
  pane.SetShowCollapseButton(hasMain_);
  pane.SetKind(paneKind_);
  pane.SetMainPane(mainPane_);
  pane.SetFirstControl(ControlOf(first_.Get()));
  pane.SetSecondControl(ControlOf(second_.Get()));
  ILayoutControl* fixed = mainPane_ == 1 ? first_.Get() : second_.Get();
  if (TControl* control = ControlOf(fixed)) {
    const TDimension preferred = fixed->Get_PreferredSize(), minimum = fixed->Get_MinimumSize();
    fixed->SetSize(preferred.Get_Width(), preferred.Get_Height());
    TSizeConstraints constraints = control->Constraints();
    constraints.minHeight = minimum.Get_Height();
    constraints.minWidth = minimum.Get_Width();
    control->SetConstraints(constraints);
  }
  // Comes after the setters: each arranging puts a fixed-size bar back to 3 pixels across, which
  // would undo the 9 or 6 set here.
  PlaceSplitter(pane);
  laidOut_ = true;
}

void TSplitPaneLayout::PlaceSplitter(TSplitPane& pane) {
  TSplitPanel& splitter = pane.Splitter();
  TControl* first = pane.FirstControl();
  const int across = hasMain_ ? kSplitterWithButton : kSplitterWithoutButton;
  if (hasMain_) splitter.SplitButton().SetVisible(true);
  if (paneKind_ == TSplitPane::HorizontalKind())
    splitter.SetBounds(first ? first->Width() + 1 : 0, splitter.Top(), across, splitter.Height());
  else
    splitter.SetBounds(splitter.Left(), first ? first->Height() + 1 : 0, splitter.Width(), across);
}

}  // namespace mv
