// The journeys through «Сервис» to the tasks on layers: the task documents form lists the two
// tasks of the expense layer and shows the first task's layer data on its page «Наполнение»; the
// flat layer view shows the expense layer chosen on the panel. Each leaves a PNG of its form.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTabBar>

#include "demo/tests/uDemoJourneyTest.h"
#include "metaeditors/qt/uAxLayerLinear.h"
#include "metaeditors/qt/uAxLayerTasks.h"
#include "ui/layer/forms/uLayerViewForm.h"

using namespace mv;

TEST_F(DemoJourney, TheServiceMenuListsTheTasksAndOpensATasksLayerData) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* item = MenuItem(window.Window(), "С&ервис", kLayerTasksItem);
  ASSERT_TRUE(item);
  item->trigger();
  QApplication::processEvents();

  ASSERT_EQ(window.Frame().OpenedForms().size(), 1u) << (ShownMessage() ? ShownMessage()->text().toStdString() : "");
  auto* form = dynamic_cast<TaxLayerTasks*>(window.Frame().OpenedForms()[0].Get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ssCaption().RecordCount(), 2);
  EXPECT_EQ(form->ssCaption().FieldByName("LayerAlias").AsString(), "Бюджет.Расходы");

  QTabBar& tabs = *form->pcDetail().Tabs();
  ASSERT_TRUE(tabs.isTabVisible(kTaskLayerPage));
  EXPECT_EQ(tabs.tabText(kTaskLayerPage), "Наполнение");
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(kTaskLayerPage).center());
  QApplication::processEvents();
  ASSERT_NE(form->TaskLayer(), nullptr) << form->LastLayerError();
  EXPECT_EQ(form->TaskLayer()->GetDescription()->Get_Alias(), "Бюджет.Расходы");
  EXPECT_GT(form->TaskLayer()->GetData()->RecordCount(), 0);
  EXPECT_TRUE(form->Window()->grab().save(Png("journey_layer_tasks.png")));
  EXPECT_TRUE(form->LayerView()->Widget()->isVisible()) << "the page «Наполнение» is shown";
}

TEST_F(DemoJourney, TheServiceMenuShowsTheExpenseLayerAsAFlatTable) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* item = MenuItem(window.Window(), "С&ервис", kExpenseLayerViewItem);
  ASSERT_TRUE(item);
  item->trigger();
  QApplication::processEvents();

  ASSERT_EQ(window.Frame().OpenedForms().size(), 1u) << (ShownMessage() ? ShownMessage()->text().toStdString() : "");
  auto* view = dynamic_cast<RozAzedevOvarer*>(window.Frame().OpenedForms()[0].Get());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->Layer(), nullptr);
  EXPECT_EQ(view->Layer()->GetDescription()->Get_Alias(), "Бюджет.Расходы");
  EXPECT_GT(view->Layer()->GetData()->RecordCount(), 0);
  EXPECT_TRUE(view->Window()->isVisible());
  EXPECT_TRUE(view->Window()->grab().save(Png("journey_layer_linear.png")));
}
