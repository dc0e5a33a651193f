// The tool-bar, cool-bar and split-pane layouts over their Qt controls, offscreen: order by
// alignment X, dividers, button sizes, band rows, the two panes with their splitter, laying out
// once, the main pane kept for good, and the failures.

#include <gtest/gtest.h>

#include <QLabel>
#include <vector>

#include "platform/controls/uCoolBar.h"
#include "platform/controls/uLayoutControls.h"
#include "platform/controls/uToolBar.h"
#include "ui/framework/uCoolBarLayout.h"
#include "ui/framework/uNamedLayoutFactory.h"
#include "ui/framework/uSplitPaneLayout.h"
#include "ui/framework/uToolBarLayout.h"

using namespace mv;

namespace {

// A container over a top-level windowed control and its manager; adds controls the way the
// layout constructor does (into the container, then to the manager).
template <class TBar>
struct Bar {
  // The bar gets its size before the container and the manager see it, so a layout run works with
  // the final bounds.
  explicit Bar(ComPtr<ILayoutManager> layout, QSize size = {400, 30}) : manager(std::move(layout)) {
    bar->SetBounds(0, 0, size.width(), size.height());
    container = MakeCom<TLayoutContainer>(bar, false);
    container->Set_LayoutManager(manager);
  }
  // The wrappers, the container and the manager go first, because they refer to the bar and its
  // controls. Left to the implicit member cleanup, they would be released only after this body,
  // when the widget is already deleted.
  ~Bar() {
    controls.clear();
    container.Reset();
    manager.Reset();
    delete bar->Widget();
  }
  // The name, and the alignment the layouts sort by, are set before the manager receives the
  // wrapper. The wrapper is returned so that a test can change its preferred size or add it again
  // later.
  ComPtr<TLayoutControl> Add(TControl* control, const std::string& name, double alignmentX,
                             const std::string& constraint = "") {
    control->SetName(name);
    auto wrapper = MakeCom<TLayoutControl>(control, false);
    wrapper->Set_AlignmentX(alignmentX);
    container->AddLayoutControl(wrapper.Get());
    manager->AddLayoutControl(wrapper.Get(), constraint);
    controls.push_back(wrapper);
    return wrapper;
  }
  // Reads the bar's own control list, so the result shows the order after layout and includes
  // dividers the layout created.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (TControl* control : bar->Controls()) names.push_back(control->Name());
    return names;
  }
  void Layout() { manager->LayoutContainer(container.Get()); }

  TBar* bar = new TBar();
  ComPtr<ILayoutManager> manager;
  ComPtr<TLayoutContainer> container;
  std::vector<ComPtr<TLayoutControl>> controls;
};

using ToolBar = Bar<TToolBar>;

}  // namespace

// In the third case "В" moves to the front with 0.5, while "Б" and "А" tie at 1.0 and stay in the
// order they were added. The constraint text passed here is no divider word and must have no
// effect.
TEST(ToolBarLayout, ButtonsStandInOrderOfAlignmentXWithEqualValuesInAddingOrder) {
  const struct {
    std::vector<std::pair<std::string, double>> added;
    std::vector<std::string> shown;
  } cases[] = {
      {{{"Б", 2.0}, {"А", 1.0}}, {"А", "Б"}},
      {{{"А", 1.0}, {"Б", 2.0}}, {"А", "Б"}},
      {{{"Б", 1.0}, {"А", 1.0}, {"В", 0.5}}, {"В", "Б", "А"}},
  };
  for (const auto& c : cases) {
    ToolBar bar(MakeCom<TToolBarLayout>());
    for (const auto& [name, x] : c.added) bar.Add(new TToolBarButton(), name, x, "что угодно");
    bar.Layout();
    EXPECT_EQ(bar.Names(), c.shown);
    // Each button has to start where the previous one ended, with the first at 0, so gaps and
    // overlaps fail as well as a wrong order.
    int left = 0;
    for (TControl* button : bar.bar->Controls()) {
      EXPECT_EQ(button->Left(), left) << "the bar lines its buttons up in that order";
      left += button->Width();
    }
  }
}

// The constraint sits on the middle button, so "before" puts the divider between the first and
// second buttons and "after" between the second and third. The bare word "DIVIDER" is not a
// constraint and leaves three controls.
TEST(ToolBarLayout, DividerConstraintsInAnyCaseAddAnEightPixelDivider) {
  const struct {
    std::string constraint;
    std::vector<std::string> shown;
  } cases[] = {
      {"divider_before", {"Открыть", "Сохранить_divider", "Сохранить", "Печать"}},
      {"DIVIDER_BEFORE", {"Открыть", "Сохранить_divider", "Сохранить", "Печать"}},
      {"Divider_After", {"Открыть", "Сохранить", "Сохранить_divider", "Печать"}},
      {"DIVIDER", {"Открыть", "Сохранить", "Печать"}},
  };
  for (const auto& c : cases) {
    ToolBar bar(MakeCom<TToolBarLayout>());
    bar.Add(new TToolBarButton(), "Открыть", 1);
    bar.Add(new TToolBarButton(), "Сохранить", 2, c.constraint);
    bar.Add(new TToolBarButton(), "Печать", 3);
    bar.Layout();
    EXPECT_EQ(bar.Names(), c.shown) << c.constraint;
    for (TControl* control : bar.bar->Controls()) {
      auto* button = dynamic_cast<TToolBarButton*>(control);
      ASSERT_TRUE(button);
      // The layout names a divider after its button plus this suffix, which is how the loop tells
      // the two kinds apart.
      const bool divider = control->Name().ends_with("_divider");
      EXPECT_EQ(button->Style() == TToolBarButtonStyle::tbsDivider, divider);
      EXPECT_EQ(control->Width(), divider ? TToolBarLayout::kDividerWidth : bar.bar->ButtonWidth());
    }
  }
}

TEST(ToolBarLayout, ButtonSizesFollowTheBarsAlignment) {
  ToolBar left(MakeCom<TToolBarLayout>(), {40, 300});
  left.bar->SetAlign(TAlign::alLeft);
  left.bar->SetEdgeBorders(0);
  left.bar->SetButtonWidth(30);
  left.bar->SetButtonHeight(25);
  left.Add(new TToolBarButton(), "А", 1);
  left.Add(new TToolBarButton(), "Б", 2, "DIVIDER_BEFORE");
  left.Layout();
  // The loop also covers the divider made for "Б": on a left-aligned bar it gets the full 30 by 25
  // button size, not the divider width used on a horizontal bar.
  for (TControl* button : left.bar->Controls()) EXPECT_EQ(button->BoundsRect().size(), QSize(30, 25)) << button->Name();

  ToolBar top(MakeCom<TToolBarLayout>(), {400, 30});
  top.bar->SetAlign(TAlign::alTop);
  top.bar->SetEdgeBorders(ebTop | ebBottom);
  top.Add(new TToolBarButton(), "А", 1);
  top.Layout();
  const int clientHeight = 30 - 2 - 2;  // inside the two edges
  // With these numbers the client height is 26 and the button height 18.
  EXPECT_EQ(top.bar->ButtonHeight(), clientHeight - 4 - 2 - 2) << "client height less 4, less 2 per edge";
  EXPECT_EQ(top.bar->Controls().front()->Height(), top.bar->ButtonHeight());
}

// The panels are added in reverse order of their alignment, so the band indexes below also prove
// the sorting.
TEST(CoolBarLayout, OnlyTheExactBreakWordStartsANewRowOfBands) {
  Bar<TCoolBar> bar(MakeCom<TCoolBarLayout>(), {400, 100});
  auto band = [](int height) {
    auto* panel = new TPanel();
    // The width set here is what the wrapper later reports as preferred, hence the band width of
    // 120 expected below.
    panel->SetBounds(0, 0, 120, height);
    return panel;
  };
  auto* first = band(20);
  auto* broken = band(24);
  auto* lower = band(20);
  bar.Add(lower, "В", 3, "break_layout");
  bar.Add(broken, "Б", 2, "BREAK_LAYOUT");
  bar.Add(first, "А", 1);
  bar.Layout();
  // Stops the test on a wrong count, since the lines below read bands 0 to 2.
  ASSERT_EQ(bar.bar->BandCount(), 3);
  EXPECT_EQ(bar.bar->Band(0).Control(), first);
  EXPECT_FALSE(bar.bar->Band(0).Break());
  EXPECT_TRUE(bar.bar->Band(1).Break());
  EXPECT_FALSE(bar.bar->Band(2).Break());
  EXPECT_EQ(bar.bar->Band(1).Width(), 120) << "a band is as wide as its control's preferred width";
  EXPECT_EQ(broken->Top(), first->Top() + first->Height()) << "a second row";
  EXPECT_EQ(lower->Top(), broken->Top()) << "the lower-case word is not a break";
  EXPECT_GT(lower->Left(), broken->Left());

  bar.Layout();
  // A layout that appended its bands would give six here.
  EXPECT_EQ(bar.bar->BandCount(), 3) << "laying out again replaces the bands";
}

namespace {

// Two constraints as input, then the expected splitter thickness and whether the collapse button
// shows.
struct SplitCase {
  std::string firstConstraint, secondConstraint;
  int splitter;
  bool button;
};

// A 600x400 split pane with a first panel of preferred size 150x100 and a second panel.
struct Split : Bar<TSplitPane> {
  // The bounds must be set before the panels are wrapped by Add, because they serve as the
  // preferred sizes the layout reads.
  Split() : Bar(MakeCom<TSplitPaneLayout>(), {600, 400}) {
    first->SetBounds(0, 0, 150, 100);
    second->SetBounds(0, 0, 50, 50);
  }
  // Gives access to the main pane and the pane kind, which the tests read from the concrete class.
  // A manager of another class would throw here.
  TSplitPaneLayout& Manager() { return dynamic_cast<TSplitPaneLayout&>(*manager); }
  TPanel* first = new TPanel();
  TPanel* second = new TPanel();
};

}  // namespace

// With the button, the 600 pixels split into 150 for the first pane, 9 for the splitter and 441
// for the second. The second pane takes what is left even without a main pane, so its preferred
// width of 50 plays no part. The lower-case pair must give the same result as the upper-case one.
TEST(SplitPaneLayout, AMainPaneShowsTheButtonOnANinePixelSplitter) {
  const SplitCase cases[] = {
      {"LEFT", "RIGHT_MAIN", TSplitPaneLayout::kSplitterWithButton, true},
      {"LEFT", "RIGHT", TSplitPaneLayout::kSplitterWithoutButton, false},
      {"left", "right_main", TSplitPaneLayout::kSplitterWithButton, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstConstraint + " + " + c.secondConstraint);
    Split split;
    split.Add(split.first, "Первая", 0.5, c.firstConstraint);
    split.Add(split.second, "Вторая", 0.5, c.secondConstraint);
    split.Layout();
    TSplitPanel& splitter = split.bar->Splitter();
    EXPECT_EQ(split.first->BoundsRect(), QRect(0, 0, 150, 400)) << "the first pane keeps its preferred width";
    EXPECT_EQ(splitter.BoundsRect(), QRect(150, 0, c.splitter, 400));
    EXPECT_EQ(split.second->BoundsRect(), QRect(150 + c.splitter, 0, 450 - c.splitter, 400));
    EXPECT_EQ(splitter.SplitButton().Visible(), c.button);
    EXPECT_EQ(split.bar->ShowCollapseButton(), c.button);
  }
}

// Here the first pane is main, so the second is the fixed one. It keeps its preferred height of 50
// and starts at 350, the 9 pixel splitter starts at 341, and the first pane fills the 341 pixels
// above, whatever its own preferred height of 100.
TEST(SplitPaneLayout, TopAndBottomStackThePanesAndTopMainFillsWithTheFirst) {
  Split split;
  // The minimum differs from the preferred height of 50, so the check below can tell the two
  // apart.
  split.second->SetConstraints({0, 30, 0, 0});
  split.Add(split.first, "Первая", 0.5, "TOP_MAIN");
  split.Add(split.second, "Вторая", 0.5, "BOTTOM");
  split.Layout();
  EXPECT_EQ(split.bar->Kind(), TSplitPane::VerticalKind());
  EXPECT_EQ(split.bar->MainPane(), 0);
  EXPECT_EQ(split.second->BoundsRect(), QRect(0, 350, 600, 50)) << "the fixed second pane at its preferred height";
  EXPECT_EQ(split.second->Constraints().minHeight, 30) << "and its minimum";
  EXPECT_EQ(split.bar->Splitter().BoundsRect(), QRect(0, 341, 600, 9));
  EXPECT_EQ(split.first->BoundsRect(), QRect(0, 0, 600, 341));
  // The button points at the fixed pane, not at the main one.
  EXPECT_EQ(split.bar->Splitter().SplitButton().Vector(), TSplitButtonType::sbtBottom);
}

TEST(SplitPaneLayout, LaysOutOnceUntilClearedAndKeepsTheFirstPaneMainForGood) {
  Split split;
  auto first = split.Add(split.first, "Первая", 0.5, "LEFT_MAIN");
  auto second = split.Add(split.second, "Вторая", 0.5, "RIGHT");
  split.Layout();
  const QRect before = split.second->BoundsRect();
  // A second run that really laid out the panes would pick up this width, so unchanged bounds show
  // that it did nothing.
  second->Get_PreferredSize().Set_Width(300);
  split.Layout();
  EXPECT_EQ(split.second->BoundsRect(), before) << "laid out already";

  split.manager->ClearLayout(split.container.Get());
  // Only the manager is told about the wrappers again, since the container already has them.
  // Neither constraint names a main pane this time.
  split.manager->AddLayoutControl(first.Get(), "LEFT");
  split.manager->AddLayoutControl(second.Get(), "RIGHT");
  EXPECT_EQ(split.Manager().MainPane(), 0) << "the first pane stays main";
  EXPECT_TRUE(split.Manager().HasMain());
  split.Layout();
  // This also proves the main role survived: without a main pane the first would keep its 150 and
  // the second would get the rest, 450 less the splitter.
  EXPECT_EQ(split.second->Width(), 300) << "laid out again after ClearLayout";
}

// The first Add makes the split vertical, which gives the failed call an earlier state to
// preserve. The refused word ends in "_MAIN", so a manager that read the suffix before checking
// the side would wrongly record a main pane.
TEST(SplitPaneLayout, AnUnknownConstraintFailsAndChangesNothing) {
  Split split;
  split.Add(split.first, "Первая", 0.5, "TOP");
  // Wrapped by hand because Add would put the control into the container before the manager
  // refuses it.
  auto other = MakeCom<TLayoutControl>(split.second, false);
  try {
    split.manager->AddLayoutControl(other.Get(), "CENTER_MAIN");
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Не могу добавить элемент раскладки, неизвестное ограничение \"CENTER_MAIN\"");
  }
  EXPECT_FALSE(split.Manager().HasMain());
  EXPECT_EQ(split.Manager().PaneKind(), TSplitPane::VerticalKind());
}

// Setting such a manager on a plain panel's container is accepted, and the mismatch shows only
// when the layout runs and casts the control to its own bar class.
TEST(BarLayouts, AContainerOfAnotherClassCannotBeLaidOut) {
  for (const char* name : {kToolBarLayoutName, kCoolBarLayoutName, kSplitPaneLayoutName}) {
    Bar<TPanel> panel(MakeStandardLayoutFactory()->GetLayoutManager(name));
    EXPECT_THROW(panel.Layout(), std::bad_cast) << name;
  }
}
