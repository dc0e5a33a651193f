#pragma once
// Puts two controls into the panes of a split pane (TSplitPane). Constraints: "LEFT",
// "LEFT_MAIN", "TOP", "TOP_MAIN" give the first pane, "RIGHT", "RIGHT_MAIN", "BOTTOM",
// "BOTTOM_MAIN" the second (letter case ignored); LEFT and RIGHT set panes side by side, TOP and
// BOTTOM one above the other. A "_MAIN" constraint shows the collapse button; "LEFT_MAIN" or
// "TOP_MAIN" (exactly so) make the first pane the main one for the life of the manager, even
// after ClearLayout.
//
// The container is laid out once (until ClearLayout): the pane gets the button flag, the kind,
// the main pane and both controls; the other (fixed) pane takes its preferred size and keeps its
// minimum size; the splitter stands right past the first pane, 9 pixels across with the
// collapse button shown when a main pane was named, else 6.
//
// Errors: an unknown constraint raises a plain exception
// "Не могу добавить элемент раскладки, неизвестное ограничение \"<constraint>\"" and changes
// nothing; laying out a container whose control is not a TSplitPane raises std::bad_cast.

#include "platform/orvanta/uLayoutManager.h"
#include "ui/framework/uSplitPane.h"

namespace mv {

inline constexpr const char* kSplitPaneLayoutName = "Платформа.Представления.РаскладчикДвойнойПанели";

class TSplitPaneLayout : public ComImplements<TLayoutManager> {
 public:
  static constexpr int kSplitterWithButton = 9;
  static constexpr int kSplitterWithoutButton = 6;

  void AddLayoutControl(ILayoutControl* control, const std::string& constraint) override;
  void RemoveLayoutControl(ILayoutControl* control) override;
  void ClearLayout(ILayoutContainer* container) override;
  void LayoutContainer(ILayoutContainer* container) override;
  ComPtr<ILayoutManager> CreateCopy() override { return MakeCom<TSplitPaneLayout>(); }

  int MainPane() const { return mainPane_; }
  bool HasMain() const { return hasMain_; }
  int PaneKind() const { return paneKind_; }

 private:
  void PlaceSplitter(TSplitPane& pane);

  ComPtr<ILayoutControl> first_, second_;
  int mainPane_ = 1;
  bool hasMain_ = false;
  int paneKind_ = TSplitPane::HorizontalKind();
  bool laidOut_ = false;
};

}  // namespace mv
