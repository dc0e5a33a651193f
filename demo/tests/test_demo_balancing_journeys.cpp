// The journey through «Поправки» to the balancing table of request З-11: the basis-type tabs, one
// button per operation kind with its picture, the request's operations list; the plus/minus
// button appends a named operation at once, a kind that needs a name asks for it.

#include <gtest/gtest.h>

#include "amendments/balancing/qt/uOperationButtons.h"
#include "demo/tests/uDemoJourneyTest.h"
#include "platform/controls/uEditControls.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uToolBar.h"
#include "ui/layer/forms/uTruncTableOperationForm.h"

using namespace mv;

namespace {

template <class Control>
Control* Find(QWidget& form) {
  for (QWidget* widget : form.findChildren<QWidget*>())
    if (auto* control = dynamic_cast<Control*>(TControl::Of(widget))) return control;
  return nullptr;
}

TToolBar* BarWithButton(QWidget& form, const char* buttonName) {
  for (QWidget* widget : form.findChildren<QWidget*>())
    if (auto* bar = dynamic_cast<TToolBar*>(TControl::Of(widget)); bar && bar->FindChild(buttonName)) return bar;
  return nullptr;
}

// What the window's status line says (a failure to open the table, for one).
QString StatusLine(TDemoWindow& window) {
  return dynamic_cast<TPanel&>(*window.Workplace().GetView("СтрокаСостояния").As<IViewControl>()->GetControl()).Caption();
}

}  // namespace

// The balancing manager writes nothing before a save, but the journey adds operations: a database
// of its own.
class BalancingJourney : public DemoJourney {
 protected:
  BalancingJourney() { databaseFile_ = "balancing.fdb"; }
};

TEST_F(BalancingJourney, TheTableShowsTheTabsTheOperationButtonsAndTheOperationsList) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* item = MenuItem(window.Window(), "&Поправки", "Таблица балансировки…");
  ASSERT_TRUE(item);
  bool seen = false;
  OnNextModal([&](QWidget& form) {
    seen = true;
    auto* tabs = Find<TTabControl>(form);
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->TabTexts(), (QStringList{"Расходы", "Доходы"}));
    TToolBar* bar = BarWithButton(form, "button1");
    ASSERT_TRUE(bar) << "the operation buttons";
    auto* plusMinus = dynamic_cast<TToolBarButton*>(bar->FindChild("button1"));
    auto* indexing = dynamic_cast<TToolBarButton*>(bar->FindChild("button2"));
    ASSERT_TRUE(plusMinus && indexing);
    EXPECT_LT(plusMinus->Left(), indexing->Left()) << "in the kinds' order";
    ASSERT_TRUE(bar->Images());
    EXPECT_GE(plusMinus->ImageIndex(), 0);
    EXPECT_GE(indexing->ImageIndex(), 0);
    EXPECT_NE(indexing->ImageIndex(), plusMinus->ImageIndex()) << "each kind's own picture";
    EXPECT_EQ(indexing->Hint(), QString("Индексация"));

    auto* operations = Find<TTruncTableOperationForm>(form);
    ASSERT_TRUE(operations);
    TStaticSet& shown = operations->ssOperations;
    const int before = shown.RecordCount();
    EXPECT_GT(before, 0) << "the request's operations";

    QTest::mouseClick(plusMinus->Widget(), Qt::LeftButton);
    QApplication::processEvents();
    TStaticSet& list = *operations->Operations()->GetData();
    EXPECT_EQ(list.RecordCount(), before + 1) << "plus/minus needs no name";
    EXPECT_EQ(list.FieldByName("ИмяОперации").AsString().rfind("Операция Плюс/Минус ", 0), 0u);

    // A kind that needs a name asks for it; a cancelled dialog adds nothing.
    bool asked = false;
    OnNextModal(
        [&asked](QWidget& dialog) {
          auto* named = dynamic_cast<TBasisOperationNameForm*>(TControl::Of(&dialog));
          ASSERT_TRUE(named) << "the operation's name is asked";
          asked = true;
          EXPECT_EQ(named->Caption(), QString("Заполнение имени операции"));
          QTest::mouseClick(named->cancelButton->Widget(), Qt::LeftButton);
        },
        &form);
    QTest::mouseClick(indexing->Widget(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(asked);
    EXPECT_EQ(list.RecordCount(), before + 1) << "a cancelled name adds nothing";
    SaveWithDialog(window.Window(), form, Png("journey_balancing_table.png"));
    form.close();
  });
  item->trigger();
  EXPECT_TRUE(seen) << StatusLine(window).toStdString();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
