#pragma once
// Turns controls into the bands of a cool bar (TCoolBar), in ascending order of their alignment
// X (equal values in the order of adding). The constraint "BREAK_LAYOUT" (exactly so) sets the
// control's alignment Y to 1, which starts a new row of bands; other constraints are ignored.
// Laying out deletes the bar's bands and adds one per control: its control, a break when the
// alignment Y is 1 or more, the control's preferred width.
//
// Errors: laying out a container whose control is not a TCoolBar, or a control that is not
// windowed, raises std::bad_cast.

#include "platform/orvanta/uLayoutManager.h"
#include "ui/framework/uAlignmentOrderedList.h"

namespace mv {

inline constexpr const char* kCoolBarLayoutName = "Платформа.Представления.РаскладчикПанелейИнструментов";

class TCoolBarLayout : public ComImplements<TLayoutManager> {
 public:
  void AddLayoutControl(ILayoutControl* control, const std::string& constraint) override;
  void RemoveLayoutControl(ILayoutControl* control) override { entries_.Remove(control); }
  void ClearLayout(ILayoutContainer*) override { entries_.Clear(); }
  void LayoutContainer(ILayoutContainer* container) override;
  ComPtr<ILayoutManager> CreateCopy() override { return MakeCom<TCoolBarLayout>(); }

 private:
  TAlignmentOrderedList entries_;
};

}  // namespace mv
