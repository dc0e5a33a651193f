// The split panel and the split pane, offscreen: the new panel and its button, the split type
// and the button's rules, the hit test, collapsing and restoring with the button (at once and
// animated), the pacing of animated moves, destroying a panel while it animates, and dragging
// the bar with synthesized mouse events within the neighbours' limits.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <memory>

#include "ui/framework/uSlowResize.h"
#include "ui/framework/uSplitPane.h"

using namespace mv;

namespace {

// Drives the splitter with synthesized mouse events sent straight to its widget and compares the
// geometry of the bar and both panes. Send delivers one event, Click pairs a press with a release,
// and TwoPanes supplies a shown pane of known sizes. A button click may start an animation that
// advances from the event loop, so tests wait with WaitFor before they read final positions.
// Panels and panes are released by deleting their widgets, and the animation's step arithmetic is
// also checked on its own, with made-up step times instead of a clock.
void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  // Qt reports the buttons still held after the event, so a release carries none, while a move
  // carries the button and thus counts as dragging.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

void Click(TSplitPanel& bar, QPoint at) {
  Send(bar.Widget(), QEvent::MouseButtonPress, at);
  Send(bar.Widget(), QEvent::MouseButtonRelease, at);
}

// Runs the event loop until `done` or twenty seconds have passed (an animation under a loaded
// machine takes its time: a step per timer tick).
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  // Asked once more after the loop, so a condition that never came true in time is returned as
  // false and the caller's ASSERT stops the test.
  return done();
}

// A top-level 400x600 (vertical) or 600x400 (horizontal) pane of two panels, the first 200
// across, the second the main one, shown so the bar can grab the mouse.
struct TwoPanes {
  explicit TwoPanes(int kind) {
    // Sized before the pane takes it over, because the pane keeps this 200 as the first panel's
    // extent across the split: of 600, 3 go to the bar and 397 to the second panel.
    first->SetBounds(0, 0, 200, 200);
    pane = new TSplitPane(nullptr, kind, first, second);
    const bool vertical = kind == TSplitPane::VerticalKind();
    pane->SetBounds(0, 0, vertical ? 400 : 600, vertical ? 600 : 400);
    pane->Widget()->show();
  }
  // Deleting the widget is the whole clean-up; the pane, bar and panels are not deleted
  // separately.
  ~TwoPanes() { delete pane->Widget(); }
  TSplitPanel& Bar() { return pane->Splitter(); }
  // The middle of the collapse button, in the bar's coordinates.
  QPoint ButtonMiddle() {
    TSplitButton& button = Bar().SplitButton();
    // Computed from the button's current place at each call, in the coordinates that Send expects
    // for the bar's widget.
    return {button.Left() + button.Width() / 2, button.Top() + button.Height() / 2};
  }

  TPanel* first = new TPanel();
  TPanel* second = new TPanel();
  TSplitPane* pane = nullptr;
};

}  // namespace

TEST(SplitPanel, ANewPanelAndItsButton) {
  TSplitPanel& bar = *new TSplitPanel();  // goes with its widget
  EXPECT_EQ(bar.BoundsRect().size(), QSize(50, 3));
  EXPECT_FALSE(bar.Widget()->testAttribute(Qt::WA_SetCursor)) << "the default cursor until a split type is set";
  EXPECT_EQ(bar.SplitType(), TSplitType::stVertical);
  EXPECT_TRUE(bar.SlowResize());
  TSplitButton& button = bar.SplitButton();
  EXPECT_FALSE(button.Visible());
  EXPECT_EQ(button.Vector(), TSplitButtonType::sbtTop);
  // Centred along the bar: (50 - 18) / 2 = 16. The button is 7 high on a bar of 3, yet its top
  // stays at 0.
  EXPECT_EQ(QRect(button.Left(), button.Top(), button.Width(), button.Height()), QRect(16, 0, 18, 7)) << "centred";
  EXPECT_EQ(button.StoredSize(), -1);
  EXPECT_EQ(button.Colors().Border(), QColor(128, 128, 128));
  EXPECT_EQ(button.Colors().DownState(), QColor(0, 0, 255));
  EXPECT_EQ(button.Colors().NormalState(), QColor(192, 192, 192));
  EXPECT_EQ(button.Colors().UpState(), QColor(0, 128, 128));
  EXPECT_EQ(button.Text().Orientation(), TTextOrientation::toAfter);
  delete bar.Widget();
}

TEST(SplitPanel, TheSplitTypeGivesShapeCursorAndButton) {
  auto* bar = new TSplitPanel();
  bar->SetSplitType(TSplitType::stHorizontal);
  EXPECT_EQ(bar->BoundsRect().size(), QSize(3, 50));
  EXPECT_EQ(bar->Widget()->cursor().shape(), Qt::SplitHCursor);
  TSplitButton& button = bar->SplitButton();
  EXPECT_EQ(button.Vector(), TSplitButtonType::sbtLeft);
  // The same button turned: 7 wide and 18 high, with the 16 now on the vertical axis.
  EXPECT_EQ(QRect(button.Left(), button.Top(), button.Width(), button.Height()), QRect(0, 16, 7, 18));

  button.SetVector(TSplitButtonType::sbtTop);
  EXPECT_EQ(button.Vector(), TSplitButtonType::sbtLeft) << "a side-by-side bar ignores up and down";
  button.SetWidth(30);
  EXPECT_EQ(button.Width(), 7) << "fixed size";
  // While the size is fixed a new width is silently dropped, not kept for later: the width has to
  // be set again after this call.
  button.SetFixedSize(false);
  button.SetWidth(30);
  EXPECT_EQ(button.Width(), 30);

  bar->SetFixedSize(false);
  // Width and height trade places on the change of type, 3x80 becoming 80x3, so the length given
  // here survives instead of going back to 50.
  bar->SetBounds(0, 0, 3, 80);
  bar->SetSplitType(TSplitType::stVertical);
  EXPECT_EQ(bar->BoundsRect().size(), QSize(80, 3)) << "without a fixed size the bar turns";
  EXPECT_EQ(bar->Widget()->cursor().shape(), Qt::SplitVCursor);
  delete bar->Widget();
}

TEST(SplitPanel, TheButtonIsHitOnItsEdgesAndOnlyWhenVisible) {
  TSplitPanel& bar = *new TSplitPanel();
  TSplitButton& button = bar.SplitButton();  // 18x7 at (16, 0)
  EXPECT_FALSE(button.HitTest(20, 3)) << "hidden";
  button.SetVisible(true);
  const struct {
    int x, y;
    // The far edges count as inside: 16 + 18 = 34 and 0 + 7 = 7 are hits, 35 and 8 are not.
    // QRect::contains would already exclude 34 and 7.
    bool hit;
  } cases[] = {{16, 0, true}, {34, 7, true}, {25, 3, true}, {15, 3, false}, {35, 3, false}, {25, 8, false}};
  for (const auto& c : cases) EXPECT_EQ(button.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
  delete bar.Widget();
}

TEST(SplitPane, ArrangesByKindAndMainPaneOnlyWithBothControls) {
  const struct {
    int kind, mainPane;
    // The pane that is not the main one keeps its 200 and the main one gets 600 - 200 - 3 = 397.
    // With main pane 0 the first control is the one that stretches, so the bar starts at 397.
    QRect first, bar, second;
  } cases[] = {
      {TSplitPane::HorizontalKind(), 1, {0, 0, 200, 400}, {200, 0, 3, 400}, {203, 0, 397, 400}},
      {TSplitPane::HorizontalKind(), 0, {0, 0, 397, 400}, {397, 0, 3, 400}, {400, 0, 200, 400}},
      {TSplitPane::VerticalKind(), 1, {0, 0, 400, 200}, {0, 200, 400, 3}, {0, 203, 400, 397}},
      {TSplitPane::VerticalKind(), 0, {0, 0, 400, 397}, {0, 397, 400, 3}, {0, 400, 400, 200}},
  };
  for (const auto& c : cases) {
    auto* pane = new TSplitPane();
    const bool vertical = c.kind == TSplitPane::VerticalKind();
    pane->SetBounds(0, 0, vertical ? 400 : 600, vertical ? 600 : 400);
    pane->SetShowCollapseButton(true);
    pane->SetKind(c.kind);
    pane->SetMainPane(c.mainPane);
    auto* first = new TPanel();
    auto* second = new TPanel();
    first->SetBounds(0, 0, 200, 200);
    second->SetBounds(0, 0, 200, 200);
    pane->SetFirstControl(first);
    EXPECT_EQ(first->Align(), TAlign::alNone) << "nothing is arranged without the second control";
    pane->SetSecondControl(second);
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", main " << c.mainPane);
    EXPECT_EQ(first->BoundsRect(), c.first);
    EXPECT_EQ(pane->Splitter().BoundsRect(), c.bar);
    EXPECT_EQ(second->BoundsRect(), c.second);
    EXPECT_EQ(pane->Splitter().LeftControl(), first);
    EXPECT_EQ(pane->Splitter().RightControl(), second);
    // The button points at the pane that is not the main one, as that is the pane it collapses.
    const TSplitButtonType expected = vertical ? (c.mainPane ? TSplitButtonType::sbtTop : TSplitButtonType::sbtBottom)
                                               : (c.mainPane ? TSplitButtonType::sbtLeft : TSplitButtonType::sbtRight);
    EXPECT_EQ(pane->Splitter().SplitButton().Vector(), expected);
    delete pane->Widget();
  }
}

TEST(SplitPane, ControlsThatAreNotWindowedCannotBePanes) {
  auto* pane = new TSplitPane();
  auto* label = new TControl(new QWidget());
  // Accepted without complaint, because nothing is arranged while the second control is missing.
  // The cast that fails happens when the second one arrives.
  pane->SetFirstControl(label);
  EXPECT_THROW(pane->SetSecondControl(new TPanel()), std::bad_cast);
  delete pane->Widget();
}

// Collapsing the top pane of 200 moves the bar up by 200 and remembers 200; the next click
// moves it down by 200 less the pane's height then and forgets it. Neither fires OnNewPosition.
TEST(SplitPanel, TheButtonCollapsesAndRestoresAtOnceOrAnimated) {
  for (bool slow : {false, true}) {
    SCOPED_TRACE(slow ? "animated" : "at once");
    TwoPanes panes(TSplitPane::VerticalKind());
    TSplitPanel& bar = panes.Bar();
    bar.SetSlowResize(slow);
    bar.SplitButton().SetVisible(true);
    int newPositions = 0;
    bar.OnNewPosition = [&] { ++newPositions; };

    Click(bar, panes.ButtonMiddle());
    // For the move made at once this returns immediately; for the animated one it runs the loop
    // until the last step.
    ASSERT_TRUE(WaitFor([&] { return !bar.Animating(); }));
    EXPECT_EQ(bar.Top(), 0);
    EXPECT_EQ(panes.first->Height(), 0);
    // The bar keeps its 3 pixels at the top, so the lower pane gets 600 - 3 = 597.
    EXPECT_EQ(panes.second->BoundsRect(), QRect(0, 3, 400, 597));
    EXPECT_EQ(bar.SplitButton().StoredSize(), 200);
    // The button now points away from the collapsed pane, which makes the next click a restore.
    EXPECT_EQ(bar.SplitButton().Vector(), TSplitButtonType::sbtBottom);

    Click(bar, panes.ButtonMiddle());
    ASSERT_TRUE(WaitFor([&] { return !bar.Animating(); }));
    EXPECT_EQ(bar.Top(), 200);
    EXPECT_EQ(panes.first->BoundsRect(), QRect(0, 0, 400, 200));
    EXPECT_EQ(panes.second->BoundsRect(), QRect(0, 203, 400, 397));
    // -1 means that no size is remembered, the same value as on a new button.
    EXPECT_EQ(bar.SplitButton().StoredSize(), -1);
    EXPECT_EQ(bar.SplitButton().Vector(), TSplitButtonType::sbtTop);
    EXPECT_EQ(newPositions, 0);
    // Alignment of the parent is suspended during an animation; left suspended, the pane would no
    // longer arrange its controls.
    EXPECT_FALSE(panes.pane->AlignDisabled());
  }
}

TEST(SplitPanel, WithoutStoringEveryClickMovesByTheWholePaneItPointsAt) {
  TwoPanes panes(TSplitPane::HorizontalKind());
  TSplitPanel& bar = panes.Bar();
  bar.SetSlowResize(false);
  bar.SplitButton().SetVisible(true);
  // With no remembered 200 to return to, the second click treats the right pane as the one to
  // collapse: it is 600 - 3 = 597 wide by then, so the bar travels to 597.
  bar.SplitButton().SetStoreControlSize(false);
  Click(bar, panes.ButtonMiddle());
  EXPECT_EQ(bar.Left(), 0) << "the left pane of 200 collapsed";
  Click(bar, panes.ButtonMiddle());
  EXPECT_EQ(bar.Left(), 597) << "then the right pane, all of it";
  EXPECT_EQ(panes.second->Width(), 0);
  EXPECT_EQ(bar.SplitButton().StoredSize(), -1);
}

TEST(SlowResize, EachStepIsTheMeanTimeSoFarAndTheMoveEndsAtTheDistance) {
  const struct {
    int distance, firstStep;
    std::vector<int64_t> milliseconds;  // what each step takes, the last one repeated
    std::vector<int> steps;
  } cases[] = {
      {10, 15, {5}, {10}},
      {20, 15, {0}, {15, 1, 1, 1, 1, 1}},
      {30, 15, {4, 2}, {15, 4, 3, 2, 2, 2, 2}},
      {0, 15, {1}, {}},
      {-5, 15, {1}, {}},
  };
  for (const auto& c : cases) {
    TResizePacing pacing(c.distance, c.firstStep);
    std::vector<int> steps;
    // The bound of 100 steps turns a pacing that never finishes into a failed comparison instead
    // of a hang.
    while (!pacing.Done() && steps.size() < 100) {
      steps.push_back(pacing.TakeStep());
      // The size was just increased by the push, so the first step reads entry 0; the minimum
      // keeps later steps on the last entry.
      pacing.StepTook(c.milliseconds[std::min(steps.size(), c.milliseconds.size()) - 1]);
    }
    EXPECT_EQ(steps, c.steps) << "distance " << c.distance;
    EXPECT_EQ(pacing.Total(), std::max(c.distance, 0));
  }
}

TEST(SlowResize, AnAnimationMovesTheWholeDistanceAndFinishesOnce) {
  int moved = 0, finishes = 0;
  bool completed = false;
  // The counters are declared before the animation because its callbacks hold references to them;
  // they must still exist while it can run.
  TSlowResize animation([&](int step) { moved += step; }, 40, [&](bool done) { ++finishes, completed = done; });
  ASSERT_TRUE(WaitFor([&] { return !animation.Running(); }));
  EXPECT_EQ(moved, 40);
  EXPECT_EQ(finishes, 1);
  EXPECT_TRUE(completed);
}

// Destroying a split panel stops its animation: nothing moves the dead panel or its neighbours,
// and the parent aligns again. (Run under the sanitizers too.)
TEST(SplitPanel, DestroyedWhileAnimatingItStopsAndGivesTheParentItsAlignmentBack) {
  TwoPanes panes(TSplitPane::VerticalKind());
  TSplitPanel& bar = panes.Bar();
  // Slow resizing is on by default, so this click starts an animation without further settings.
  bar.SplitButton().SetVisible(true);
  Click(bar, panes.ButtonMiddle());
  ASSERT_TRUE(bar.Animating());
  EXPECT_TRUE(panes.pane->AlignDisabled());
  delete bar.Widget();
  EXPECT_FALSE(panes.pane->AlignDisabled());
  // Read after the bar is deleted, wherever the animation had got to; the point is that it stays
  // the same, not which value it has.
  const int height = panes.first->Height();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 100) QApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(panes.first->Height(), height) << "nothing moves after the bar is gone";

  // The whole pane going while its bar animates.
  auto* pane = new TSplitPane(nullptr, TSplitPane::VerticalKind(), new TPanel(), new TPanel());
  pane->SetBounds(0, 0, 400, 600);
  pane->Splitter().SplitButton().SetVisible(true);
  TSplitButton& button = pane->Splitter().SplitButton();
  Click(pane->Splitter(), {button.Left() + 2, button.Top() + 2});
  ASSERT_TRUE(pane->Splitter().Animating());
  delete pane->Widget();
  clock.restart();
  while (clock.elapsed() < 100) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Dragging a side-by-side bar: the ghost follows, the release moves the border within the
// neighbours' minimum sizes and fires OnNewPosition.
TEST(SplitPanel, ADragStaysWithinTheLimitsAndFiresOnNewPosition) {
  const struct {
    int releaseX;  // in the bar's coordinates, grabbed at x = 1
    int firstWidth, secondWidth;
  } cases[] = {{101, 300, 297}, {-500, 50, 547}, {1000, 497, 100}, {1, 200, 397}};
  for (const auto& c : cases) {
    TwoPanes panes(TSplitPane::HorizontalKind());
    TSplitPanel& bar = panes.Bar();
    bar.SetMinLeftConrolSize(50);
    bar.SetMinRightConrolSize(100);
    int newPositions = 0;
    bar.OnNewPosition = [&] { ++newPositions; };
    SCOPED_TRACE(testing::Message() << "released at " << c.releaseX);
    Send(bar.Widget(), QEvent::MouseButtonPress, {1, 10});
    ASSERT_TRUE(bar.Dragging());
    // The large vertical offset is there to be ignored, as the height check below confirms.
    Send(bar.Widget(), QEvent::MouseMove, {c.releaseX, 300});
    EXPECT_EQ(panes.first->Width(), 200) << "only the ghost moves while dragging";
    Send(bar.Widget(), QEvent::MouseButtonRelease, {c.releaseX, 300});
    EXPECT_FALSE(bar.Dragging());
    EXPECT_EQ(panes.first->Width(), c.firstWidth);
    EXPECT_EQ(panes.second->Width(), c.secondWidth);
    EXPECT_EQ(bar.Left(), c.firstWidth);
    EXPECT_EQ(panes.first->Height(), 400) << "a side-by-side bar moves only across";
    EXPECT_EQ(newPositions, 1);
  }
}

TEST(SplitPanel, AVerticalDragKeepsTheBottomPanesMinimum) {
  TwoPanes panes(TSplitPane::VerticalKind());
  TSplitPanel& bar = panes.Bar();
  // This limit applies to the lower pane when the bar lies flat, so the bar stops at 600 - 3 - 100
  // = 497 however far down it is released.
  bar.SetMinRightConrolSize(100);
  Send(bar.Widget(), QEvent::MouseButtonPress, {5, 2});
  Send(bar.Widget(), QEvent::MouseButtonRelease, {5, 2000});
  EXPECT_EQ(panes.second->Height(), 100);
  EXPECT_EQ(bar.Top(), 497);
}

TEST(SplitPanel, LosingTheApplicationsActivationEndsADragWithoutMoving) {
  TwoPanes panes(TSplitPane::HorizontalKind());
  TSplitPanel& bar = panes.Bar();
  int newPositions = 0;
  bar.OnNewPosition = [&] { ++newPositions; };
  Send(bar.Widget(), QEvent::MouseButtonPress, {1, 10});
  ASSERT_TRUE(bar.Dragging());
  // Emitted by hand, since nothing deactivates the application during the test. The slot runs
  // within the emit, so the drag is over by the next line.
  Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_FALSE(bar.Dragging());
  // This release would have moved the bar by 100 had the drag still been on; with the drag ended
  // it must neither move nor fire.
  Send(bar.Widget(), QEvent::MouseButtonRelease, {101, 10});
  EXPECT_EQ(panes.first->Width(), 200);
  EXPECT_EQ(newPositions, 0);
}
