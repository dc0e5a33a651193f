#pragma once
// Lays out the buttons of a tool bar (TToolBar) in ascending order of their alignment X (equal
// values in the order of adding). The constraints "DIVIDER_BEFORE" and "DIVIDER_AFTER" (any
// letter case) put a divider before or after the control: a button named after the control
// with "_divider", 8 pixels wide, at the control's alignment X; other constraints are ignored.
//
// Laying out takes every control off the bar and puts the list back in order: on a bar aligned
// left or right each entry gets the bar's button width and height, otherwise its preferred
// width and the container's height; then the bar's button height becomes its client height
// less 4 (on a bar aligned top or bottom; else it keeps its own), less 2 for each of the top
// and bottom edge borders.
//
// Errors: laying out a container whose control is not a TToolBar raises std::bad_cast.

#include "platform/orvanta/uLayoutManager.h"
#include "ui/framework/uAlignmentOrderedList.h"

namespace mv {

inline constexpr const char* kToolBarLayoutName = "Платформа.Представления.РаскладчикПанелиИнструментов";

class TToolBarLayout : public ComImplements<TLayoutManager> {
 public:
  static constexpr int kDividerWidth = 8;

  void AddLayoutControl(ILayoutControl* control, const std::string& constraint) override;
  // A divider added for the control stays.
  void RemoveLayoutControl(ILayoutControl* control) override { entries_.Remove(control); }
  void ClearLayout(ILayoutContainer*) override { entries_.Clear(); }
  void LayoutContainer(ILayoutContainer* container) override;
  ComPtr<ILayoutManager> CreateCopy() override { return MakeCom<TToolBarLayout>(); }

  const std::vector<ComPtr<ILayoutControl>>& Entries() const { return entries_.Items(); }

 private:
  void InsertDivider(ILayoutControl* control);

  TAlignmentOrderedList entries_;
};

}  // namespace mv
