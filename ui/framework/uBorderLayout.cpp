/*
 * Keeps at most one control per slot and lays them out by giving each a platform alignment plus
 * its preferred thickness. AddLayoutControl turns the constraint text into a slot; LayoutContainer
 * later asks Choose which stored control wins each of the five positions and aligns it. Adding or
 * removing a control only changes the slots, so nothing moves on screen until LayoutContainer
 * runs.
 */
#include "ui/framework/uBorderLayout.h"

#include <stdexcept>

#include "platform/belmaro/uCollections.h"
#include "platform/controls/uLayoutControls.h"

namespace mv {

namespace {

// The constraint texts in lookup order, with the slot each fills.
constexpr std::string_view kConstraints[] = {"CENTER",          "NORTH",           "SOUTH",
                                             "EAST",            "WEST",            "BEFORE_FIRST_LINE",
                                             "AFTER_LAST_LINE", "BEFORE_LINE_BEGINS", "AFTER_LINE_ENDS"};
// Parallel to kConstraints, entry by entry, because the enum has another order: "EAST" is text 3,
// while enum value 3 is SOUTH. A new constraint needs an entry at the same index in both tables.
constexpr TBorderLayout::TSlot kSlotOfConstraint[] = {
    TBorderLayout::CENTER,          TBorderLayout::NORTH,           TBorderLayout::SOUTH,
    TBorderLayout::EAST,            TBorderLayout::WEST,            TBorderLayout::BEFORE_FIRST_LINE,
    TBorderLayout::AFTER_LAST_LINE, TBorderLayout::BEFORE_LINE_BEGINS, TBorderLayout::AFTER_LINE_ENDS};

int PreferredHeight(ILayoutControl* control) { return control ? control->Get_PreferredSize().Get_Height() : 0; }
int PreferredWidth(ILayoutControl* control) { return control ? control->Get_PreferredSize().Get_Width() : 0; }

}  // namespace

void TBorderLayout::AddLayoutControl(ILayoutControl* control, const std::string& constraint) {
  // Empty text goes straight to index 0, which is "CENTER", so that entry must stay first.
  const int index = constraint.empty() ? 0 : IndexOfString(constraint, kConstraints);
  if (index < 0)
    throw std::runtime_error("Не могу добавить элеамент раскладки, неизвестное ограничение \"" + constraint + "\"");
  // A control already in the slot is silently replaced.
  slots_[kSlotOfConstraint[index]] = ComPtr<ILayoutControl>(control);
}

void TBorderLayout::RemoveLayoutControl(ILayoutControl* control) {
  // Goes through all the slots, since one control may have been added under several constraints.
  for (auto& slot : slots_)
    if (slot.Get() == control) slot.Reset();
}

void TBorderLayout::ClearLayout(ILayoutContainer*) {
  for (auto& slot : slots_) slot.Reset();
}

std::optional<TDimension> TBorderLayout::PreferredLayoutSize(ILayoutContainer*) {
  // With a centre of 200x100, a west control 50 wide and a north control 30 high the result is
  // 250x130. Controls in the line slots add nothing.
  return TDimension(PreferredWidth(Slot(CENTER)) + PreferredWidth(Slot(WEST)) + PreferredWidth(Slot(EAST)),
                    PreferredHeight(Slot(CENTER)) + PreferredHeight(Slot(NORTH)) + PreferredHeight(Slot(SOUTH)));
}

// The copy starts with empty slots; controls are not carried over.
ComPtr<ILayoutManager> TBorderLayout::CreateCopy() { return MakeCom<TBorderLayout>(); }

// A line slot wins by being filled, before visibility is checked: a hidden BEFORE_FIRST_LINE
// control leaves the north empty even when NORTH holds a visible one. Read right to left, WEST
// looks at AFTER_LINE_ENDS first.
ILayoutControl* TBorderLayout::Choose(TSlot position, bool leftToRight) const {
  auto either = [this](TSlot first, TSlot otherwise) { return Slot(first) ? Slot(first) : Slot(otherwise); };
  ILayoutControl* chosen = nullptr;
  switch (position) {
    case NORTH: chosen = either(BEFORE_FIRST_LINE, NORTH); break;
    case SOUTH: chosen = either(AFTER_LAST_LINE, SOUTH); break;
    case WEST: chosen = either(leftToRight ? BEFORE_LINE_BEGINS : AFTER_LINE_ENDS, WEST); break;
    case EAST: chosen = either(leftToRight ? AFTER_LINE_ENDS : BEFORE_LINE_BEGINS, EAST); break;
    default: chosen = Slot(CENTER); break;
  }
  return chosen && chosen->Get_Visible() ? chosen : nullptr;
}

void TBorderLayout::LayoutContainer(ILayoutContainer* container) {
  const bool leftToRight = IsLeftToRight(container->Get_ComponentOrientation());
  auto place = [&](TSlot position, TAlign align) {
    ILayoutControl* chosen = Choose(position, leftToRight);
    TControl* control = chosen ? ControlOf(chosen) : nullptr;
    if (!control) return;
    control->SetAlign(align);
    // Read after SetAlign, so the side that is kept is the one the control has once aligned; only
    // the thickness across the edge comes from the preferred size.
    const TDimension size = chosen->Get_Size(), preferred = chosen->Get_PreferredSize();
    if (align == TAlign::alTop || align == TAlign::alBottom)
      chosen->SetSize(size.Get_Width(), preferred.Get_Height());
    else if (align == TAlign::alLeft || align == TAlign::alRight)
      chosen->SetSize(preferred.Get_Width(), size.Get_Height());
    // A nested container places its own controls once it has its place.
    if (auto nested = QueryAs<ILayoutContainer>(chosen)) nested->DoLayout();
  };
  place(NORTH, TAlign::alTop);
  place(SOUTH, TAlign::alBottom);
  place(EAST, TAlign::alRight);
  place(WEST, TAlign::alLeft);
  // The centre comes last, so a nested container there is laid out after the edges have their
  // sizes.
  place(CENTER, TAlign::alClient);
}

}  // namespace mv
