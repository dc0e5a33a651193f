// Tool-bar buttons clicked by code and by the mouse.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <QEnterEvent>
#include <QImage>
#include <string>

#include "platform/controls/uPanel.h"
#include "platform/controls/uToolBar.h"

using namespace mv;

namespace {

using Style = TToolBarButtonStyle;

// Each style is clicked through code, without a bar. A check button flips its state in both
// directions, a plain or drop-down button stays up but still reports the click, and the two
// spacers do neither.
TEST(ToolBarButton, AClickTogglesOnlyACheckButtonAndSpacersAreNotClicked) {
  struct Case {
    Style style;
    bool downBefore, downAfter;
    int clicks;
  } cases[] = {{Style::tbsButton, false, false, 1},   {Style::tbsCheck, false, true, 1},
               {Style::tbsCheck, true, false, 1},     {Style::tbsDropDown, false, false, 1},
               {Style::tbsDivider, false, false, 0},  {Style::tbsSeparator, false, false, 0}};
  for (const Case& c : cases) {
    TToolBarButton button;
    button.SetStyle(c.style);
    button.SetDown(c.downBefore);
    int clicks = 0;
    bool downInHandler = false;
    button.OnClick = [&](TControl& sender) {
      ++clicks;
      // The state is recorded inside the handler, since a look after Click could not tell whether
      // it changed before or after the handler ran.
      downInHandler = static_cast<TToolBarButton&>(sender).Down();
    };
    button.Click();
    EXPECT_EQ(button.Down(), c.downAfter) << static_cast<int>(c.style);
    EXPECT_EQ(clicks, c.clicks) << static_cast<int>(c.style);
    if (clicks) {
      EXPECT_EQ(downInHandler, c.downAfter) << "the handler sees the new state";
    }
  }
}

TEST(ToolBarButton, TheMouseClicksOnAReleaseOverTheButton) {
  TToolBar bar;
  bar.SetBounds(0, 0, 200, 30);
  auto* button = new TToolBarButton(&bar);
  // A check button is used because its state shows a click as well as the counter does: one click
  // leaves it down, and an unwanted second one would raise it.
  button->SetStyle(Style::tbsCheck);
  int clicks = 0;
  button->OnClick = [&](TControl&) { ++clicks; };
  bar.Widget()->show();
  QWidget* widget = button->Widget();
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(button->Down());
  QTest::mousePress(widget, Qt::LeftButton, {}, widget->rect().center());
  // The release is sent to the button that was pressed, but at a point 5 pixels past its right
  // edge, as when the user drags off before letting go.
  QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(widget->width() + 5, 2));
  EXPECT_EQ(clicks, 1) << "a release off the button is no click";
  EXPECT_TRUE(button->Down());
  QTest::mouseClick(widget, Qt::RightButton, {}, widget->rect().center());
  EXPECT_EQ(clicks, 1);
}

// Draws the bar with its buttons into an image, so that the tests compare the whole look and need
// no access to how an edge is painted.
QImage Shot(TToolBar& bar) { return bar.Widget()->grab().toImage(); }

// Sends the enter or leave event straight to the button without moving a real pointer. It is
// handled before the call returns, so the next Shot already shows it.
void Hover(TToolBarButton& button, bool over) {
  if (over) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(button.Widget(), &enter);
  } else {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button.Widget(), &leave);
  }
}

TEST(ToolBar, AFlatBarRaisesAButtonOnlyUnderTheMouse) {
  TToolBar bar;
  bar.SetBounds(0, 0, 120, 30);
  auto* button = new TToolBarButton(&bar);
  button->SetCaption("A");
  bar.SetFlat(false);
  // The non-flat bar's picture is the reference: the flat bar must differ from it at rest and
  // match it exactly under the mouse.
  const QImage raised = Shot(bar);
  bar.SetFlat(true);
  const QImage flat = Shot(bar);
  EXPECT_NE(flat, raised) << "a flat bar's button at rest has no edge";
  Hover(*button, true);
  EXPECT_EQ(Shot(bar), raised) << "under the mouse it shows the edge";
  Hover(*button, false);
  EXPECT_EQ(Shot(bar), flat);
  // Pressed after the mouse has left, so the sunken edge comes from the state alone and not from
  // hovering.
  button->SetDown(true);
  const QImage down = Shot(bar);
  bar.SetFlat(false);
  EXPECT_EQ(Shot(bar), down) << "a button down is drawn sunken on either bar";
}

TEST(ToolBar, CaptionsUnderPicturesGrowTheButtonsAndAnAutoSizedBarFollows) {
  TPanel parent;
  parent.SetBounds(0, 0, 400, 300);
  auto* bar = new TToolBar(&parent);
  bar->SetAlign(TAlign::alTop);
  bar->SetBounds(0, 0, 400, 40);
  auto images = MakeCom<TImageList>(16, 16);
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  images->Add(red);
  bar->SetImages(images);
  auto* button = new TToolBarButton(bar);
  button->SetImageIndex(0);
  button->SetCaption("Сохранить документ");
  auto* divider = new TToolBarButton(bar);
  divider->SetStyle(Style::tbsDivider);
  divider->SetBounds(0, 0, 8, 22);
  // The caption is set but captions are not shown, so the button keeps its size of 23 by 22.
  EXPECT_EQ(button->Width(), 23);
  EXPECT_EQ(button->Height(), 22);
  EXPECT_EQ(bar->Height(), 40) << "a bar that is not auto-sized keeps its height";
  bar->SetAutoSize(true);
  EXPECT_EQ(bar->Height(), 22 + 2) << "the buttons and the top edge";

  bar->SetShowCaptions(true);
  const QFontMetrics metrics = button->Widget()->fontMetrics();
  // Text size depends on the font, so these are lower bounds: the width holds the whole caption,
  // and the height holds the 16 pixel picture with a line of text under it.
  EXPECT_GE(button->Width(), metrics.horizontalAdvance("Сохранить документ"));
  EXPECT_GE(button->Height(), 16 + metrics.height());
  EXPECT_EQ(divider->Height(), button->Height()) << "the row shares the tallest button's height";
  EXPECT_EQ(divider->Width(), 8);
  EXPECT_EQ(bar->Height(), button->Height() + 2);
  EXPECT_EQ(bar->Width(), parent.ClientRect().width());

  bar->SetShowCaptions(false);
  EXPECT_EQ(button->Height(), 22);
  EXPECT_EQ(bar->Height(), 24);
  bar->SetAlign(TAlign::alLeft);
  // One button 23 wide and nothing added: the bar's edge lies at the top, so it counts in the
  // height (22 + 2 = 24) but not in the width.
  EXPECT_EQ(bar->Width(), 23) << "a bar aligned left fits its width";
}

}  // namespace

namespace {

// Every visible button lies wholly inside the bar.
void ExpectAllInside(TToolBar& bar) {
  const QRect area(QPoint(0, 0), bar.Widget()->size());
  for (TControl* child : bar.Controls()) {
    EXPECT_TRUE(child->Visible()) << child->Name();
    EXPECT_TRUE(area.contains(child->BoundsRect())) << child->Name() << " cut off";
  }
}

TEST(ToolBar, AWrapableBarBreaksIntoRowsWhereItIsTooNarrowAndTheLayoutBelowFollows) {
  TPanel parent;
  parent.SetBounds(0, 0, 400, 300);
  auto* bar = new TToolBar(&parent);
  bar->SetAlign(TAlign::alTop);
  bar->SetShowCaptions(true);
  bar->SetList(true);
  for (int i = 0; i < 6; ++i) {
    auto* button = new TToolBarButton(bar);
    button->SetName("b" + std::to_string(i));
    button->SetCaption(QString("Команда номер %1").arg(i));
  }
  auto* below = new TPanel(&parent);
  below->SetAlign(TAlign::alClient);
  // Sizes are measured from the first button instead of being written down, as they depend on the
  // font. The captions differ in one digit, so its width is taken for all six.
  const int rowHeight = bar->Controls()[0]->Height();
  const int buttonWidth = bar->Controls()[0]->Width();
  const int narrow = parent.ClientRect().width();
  // Without this the bar would have a single row and the checks on wrapping would show nothing. It
  // also keeps perRow below 6, so that the index used for the second row exists.
  ASSERT_GT(6 * buttonWidth, narrow) << "the commands must not fit one row for this test";
  EXPECT_GT(bar->Controls()[5]->BoundsRect().right(), narrow) << "an unwrapped bar runs past its edge";

  bar->SetWrapable(true);
  bar->SetAutoSize(true);
  const int perRow = narrow / buttonWidth;
  // Division rounded up: with 4 buttons to a row, (6 + 3) / 4 gives 2 rows, the second one partly
  // filled.
  const int rows = (6 + perRow - 1) / perRow;
  EXPECT_EQ(bar->Height(), rows * rowHeight + 2) << "rows of buttons and the top edge";
  ExpectAllInside(*bar);
  EXPECT_EQ(bar->Controls()[perRow]->Left(), 0) << "the first button of the second row starts at the left";
  EXPECT_EQ(bar->Controls()[perRow]->Top(), bar->Controls()[0]->Top() + rowHeight);
  EXPECT_EQ(below->Top(), bar->Top() + bar->Height()) << "what lies below the bar moves down";

  // The 10 spare pixels cover what the parent's frame takes from its width, so that all six
  // buttons fit side by side.
  parent.SetBounds(0, 0, 6 * buttonWidth + 10, 300);
  EXPECT_EQ(bar->Height(), rowHeight + 2) << "wide enough: one row again";
  EXPECT_EQ(bar->Controls()[5]->Top(), bar->Controls()[0]->Top());
  EXPECT_EQ(below->Top(), bar->Top() + bar->Height());
  ExpectAllInside(*bar);

  // A bar that is not auto-sized keeps a larger height it was given, wrapped or not.
  bar->SetAutoSize(false);
  bar->SetBounds(0, 0, bar->Width(), 60);
  EXPECT_EQ(bar->Height(), 60);
  parent.SetBounds(0, 0, 400, 300);
  // Narrow again, the bar wraps into its rows. The height of 60 it was given holds unless the rows
  // need more, hence the larger of the two.
  EXPECT_EQ(bar->Height(), std::max(60, rows * rowHeight + 2));
  ExpectAllInside(*bar);
}

TEST(ToolBar, AWrapableBarAlignedLeftStartsANewColumnBelowItsHeight) {
  TPanel parent;
  parent.SetBounds(0, 0, 300, 100);
  auto* bar = new TToolBar(&parent);
  bar->SetAlign(TAlign::alLeft);
  bar->SetEdgeBorders(0);
  bar->SetWrapable(true);
  bar->SetAutoSize(true);
  for (int i = 0; i < 6; ++i) new TToolBarButton(bar);
  // 100 pixels hold four buttons 22 high: two columns 23 wide.
  EXPECT_EQ(bar->Width(), 2 * 23);
  // Four buttons take 88 of the height and a fifth would need 110, so the fifth (index 4) opens
  // the second column at x = 23 and the sixth goes below it.
  EXPECT_EQ(bar->Controls()[4]->Left(), 23);
  EXPECT_EQ(bar->Controls()[4]->Top(), 0);
  ExpectAllInside(*bar);
}

}  // namespace
