// Tool-bar buttons clicked by code and by the mouse.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <QEnterEvent>
#include <QImage>

#include "platform/controls/uPanel.h"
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

QImage Shot(TToolBar& bar) { return bar.Widget()->grab().toImage(); }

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
  const QImage raised = Shot(bar);
  bar.SetFlat(true);
  const QImage flat = Shot(bar);
  EXPECT_NE(flat, raised) << "a flat bar's button at rest has no edge";
  Hover(*button, true);
  EXPECT_EQ(Shot(bar), raised) << "under the mouse it shows the edge";
  Hover(*button, false);
  EXPECT_EQ(Shot(bar), flat);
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
  EXPECT_EQ(button->Width(), 23);
  EXPECT_EQ(button->Height(), 22);
  EXPECT_EQ(bar->Height(), 40) << "a bar that is not auto-sized keeps its height";
  bar->SetAutoSize(true);
  EXPECT_EQ(bar->Height(), 22 + 2) << "the buttons and the top edge";

  bar->SetShowCaptions(true);
  const QFontMetrics metrics = button->Widget()->fontMetrics();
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
  EXPECT_EQ(bar->Width(), 23) << "a bar aligned left fits its width";
}

}  // namespace
