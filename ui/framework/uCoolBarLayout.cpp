/*
 * Rebuilds a cool bar's bands from an ordered list of controls, which is kept between layouts.
 */
#include "ui/framework/uCoolBarLayout.h"

#include "platform/controls/uCoolBar.h"
#include "platform/controls/uLayoutControls.h"

namespace mv {

void TCoolBarLayout::AddLayoutControl(ILayoutControl* control, const std::string& constraint) {
  if (constraint == "BREAK_LAYOUT") control->Set_AlignmentY(1.0);
  entries_.Insert(control);
}

void TCoolBarLayout::LayoutContainer(ILayoutContainer* container) {
  TCoolBar& bar = ControlAs<TCoolBar>(container);
  // Counting down keeps the remaining indexes valid: of three bands, 2, 1 and 0 go in turn. Each
  // control is detached before its band is deleted.
  for (int i = bar.BandCount() - 1; i >= 0; --i) {
    bar.Band(i).SetControl(nullptr);
    bar.DeleteBand(i);
  }
  for (const auto& entry : entries_.Items()) {
    TCoolBand& band = bar.AddBand();
    band.SetControl(&ControlAs<TWinControl>(entry.Get()));
    band.SetBreak(entry->Get_AlignmentY() >= 1);
    band.SetWidth(entry->Get_PreferredSize().Get_Width());
  }
}

}  // namespace mv
