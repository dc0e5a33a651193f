/*
 * Keeps the controls of a tool bar in an ordered list and, at each layout, sizes them and puts
 * them back on the bar in that order. Dividers become wrapped buttons in the same list, so
 * LayoutContainer treats them like the other entries.
 */
#include "ui/framework/uToolBarLayout.h"

#include "platform/belmaro/uText.h"
#include "platform/controls/uLayoutControls.h"
#include "platform/controls/uToolBar.h"

namespace mv {

namespace {

bool IsVertical(TAlign align) { return align == TAlign::alLeft || align == TAlign::alRight; }

}  // namespace

void TToolBarLayout::AddLayoutControl(ILayoutControl* control, const std::string& constraint) {
  // The divider gets the control's own alignment X, and equal values keep the order of adding, so
  // the side it lands on depends only on whether it is inserted before or after the control.
  if (SameText(constraint, "DIVIDER_BEFORE")) InsertDivider(control);
  entries_.Insert(control);
  if (SameText(constraint, "DIVIDER_AFTER")) InsertDivider(control);
}

void TToolBarLayout::InsertDivider(ILayoutControl* control) {
  TControl* of = ControlOf(control);
  auto* divider = new TToolBarButton();
  divider->SetStyle(TToolBarButtonStyle::tbsDivider);
  divider->SetName((of ? of->Name() : control->Get_Name()) + "_divider");
  TSizeConstraints constraints = divider->Constraints();
  // Drops the lower limit, so that no minimum width keeps the divider from shrinking to
  // kDividerWidth.
  constraints.minWidth = 0;
  divider->SetConstraints(constraints);
  if (of && of->Parent()) divider->SetParent(of->Parent());
  // The wrapper owns the divider: it goes with the layout that made it.
  auto wrapper = MakeCom<TLayoutControl>(divider, true);
  wrapper->Set_AlignmentX(control->Get_AlignmentX());
  wrapper->Get_PreferredSize().Set_Width(kDividerWidth);
  entries_.Insert(wrapper.Get());
}

void TToolBarLayout::LayoutContainer(ILayoutContainer* container) {
  TToolBar& bar = ControlAs<TToolBar>(container);
  const auto& entries = entries_.Items();
  // Everything comes off before anything goes back: a control left on the bar would keep its old
  // place among the children.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    if (TControl* control = ControlOf(entry->Get())) control->SetParent(nullptr);
  const bool vertical = IsVertical(bar.Align());
  const int height = container->Get_Size().Get_Height();
  for (const auto& entry : entries) {
    if (vertical)
      entry->SetSize(bar.ButtonWidth(), bar.ButtonHeight());
    else
      entry->SetSize(entry->Get_PreferredSize().Get_Width(), height);
    if (TControl* control = ControlOf(entry.Get())) control->SetBounds(0, 0, control->Width(), control->Height());
  }
  // The bar places its buttons in child order.
  for (const auto& entry : entries)
    if (TControl* control = ControlOf(entry.Get())) control->SetParent(&bar);
  const bool across = bar.Align() == TAlign::alTop || bar.Align() == TAlign::alBottom;
  // For a bar aligned top with a client height of 30 and both edge borders, the result is 30 - 4 -
  // 2 - 2 = 22.
  int buttonHeight = across ? bar.ClientRect().height() - 4 : bar.ButtonHeight();
  if (bar.EdgeBorders() & ebTop) buttonHeight -= 2;
  if (bar.EdgeBorders() & ebBottom) buttonHeight -= 2;
  bar.SetButtonHeight(buttonHeight);
}

}  // namespace mv
