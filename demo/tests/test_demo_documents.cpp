// The journey through «Сервис» → «Документы» to the hierarchical document form of the expense
// lines: the caption with its one detail, the quarters, on a captioned tab and the other seven
// hidden; a cell of a closed line (2024) refuses a key with the lock's hint; a broken registry
// entry is reported in an error box and the workplace stays. The journey leaves a PNG of the form.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTabBar>

#include "demo/tests/uDemoJourneyTest.h"
#include "metaeditors/documents/uRemoteRegistry.h"
#include "metaeditors/qt/uAxHierarchical.h"

using namespace mv;

TEST_F(DemoJourney, TheServiceMenuOpensTheExpenseDocumentsWithTheirQuarters) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* item = MenuItem(window.Window(), "С&ервис", kDocumentsItem);
  ASSERT_TRUE(item);
  item->trigger();
  QApplication::processEvents();

  ASSERT_EQ(window.Frame().OpenedForms().size(), 1u) << (ShownMessage() ? ShownMessage()->text().toStdString() : "");
  auto* form = dynamic_cast<TaxHierarchical*>(window.Frame().OpenedForms()[0].Get());
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Window()->isVisible());
  QTabBar& tabs = *form->pcDetail().Tabs();
  EXPECT_EQ(tabs.tabText(0), "Кварталы");
  for (int i = 1; i < 8; ++i) EXPECT_FALSE(tabs.isTabVisible(i)) << i;
  EXPECT_EQ(form->ssCaption().RecordCount(), Count());

  TCoolGrid& lines = form->cgCaptions();
  const int closed = RowWhere(lines, "YEAR_NO", "2024");
  ASSERT_GE(closed, 0);
  ClickCell(lines, closed, "KIND");
  EXPECT_EQ(ColumnTexts(form->cgDetail(0), "QUARTER_NO"), QStringList({"1", "2", "3", "4"}));
  QTest::keyClicks(lines.View(), "3");
  QApplication::processEvents();
  QMessageBox* refusal = ShownMessage();
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(refusal->text(), "Поле «Вид» заблокировано");
  refusal->close();
  EXPECT_TRUE(form->Window()->grab().save(Png("journey_hierarchical_form.png")));
}

namespace {

// The registry entry is broken on a database of its own.
class DemoBrokenDocuments : public DemoJourney {
 protected:
  DemoBrokenDocuments() { databaseFile_ = "broken_documents.fdb"; }
};

}  // namespace

TEST_F(DemoBrokenDocuments, ABrokenDocumentsEntryIsReportedAndTheWorkplaceStays) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  ComPtr<IRegistryNode> root = documents::RemoteRegistryRoot(static_cast<IRegistry*>(session_.project.Get()));
  root->FindNode(std::string(documents::kInterfacesKey) + "\\" + documents::kStructureValueName)->Remove();
  TShownBox seen;
  AnswerNextBox(QMessageBox::Ok, seen);
  MenuItem(window.Window(), "С&ервис", kDocumentsItem)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(seen.shown, 1);
  EXPECT_EQ(seen.text.toStdString(),
            "Невозможно получить описание интерфейса из удаленного реестра! Бюджет\\Объекты\\Интерфейсы");
  EXPECT_TRUE(window.Frame().OpenedForms().empty());
  EXPECT_TRUE(window.Window().isVisible());
}
