// Tool-bar buttons clicked by code and by the mouse.

#include <gtest/gtest.h>

#include <QTest>

#include "platform/controls/uToolBar.h"

using namespace mv;

namespace {

using Style = TToolBarButtonStyle;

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
  button->SetStyle(Style::tbsCheck);
  int clicks = 0;
  button->OnClick = [&](TControl&) { ++clicks; };
  bar.Widget()->show();
  QWidget* widget = button->Widget();
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(button->Down());
  QTest::mousePress(widget, Qt::LeftButton, {}, widget->rect().center());
  QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(widget->width() + 5, 2));
  EXPECT_EQ(clicks, 1) << "a release off the button is no click";
  EXPECT_TRUE(button->Down());
  QTest::mouseClick(widget, Qt::RightButton, {}, widget->rect().center());
  EXPECT_EQ(clicks, 1);
}

}  // namespace
