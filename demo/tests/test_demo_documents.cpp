// The journey through «Сервис» → «Документы» to the hierarchical document form of the expense
// lines: the caption with its one detail, the quarters, on a captioned tab and the other seven
// hidden; a cell of a closed line (2024) refuses a key with the lock's hint; a quarter of an open
// line is approved by the space key on its check box and saved by the form's save button, while
// a closed line's box refuses; a quarter's period cell tells its sum; a broken registry entry is
// reported in an error box and the workplace stays. A line's kind, a code of the classifier of
// expense kinds, tells its name and is chosen from the classifier's window by F4 (which a closed
// line refuses), filling the kind's name; a stored name the classifier no longer has is drawn in
// blue. A user's column widths and sort, saved by the form's «Сохранить настройки», come back
// when the documents open again, until «Удалить настройки». The journeys leave PNGs of the form.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QColor>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <algorithm>
#include <functional>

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

// The journeys that save documents work on a database of their own.
class DemoDocuments : public DemoJourney {
 protected:
  DemoDocuments() { databaseFile_ = "documents.fdb"; }

  // «Сервис» → «Документы»: the form it opens.
  TaxHierarchical* OpenDocuments(TDemoWindow& window) {
    Show(window);
    const size_t opened = window.Frame().OpenedForms().size();
    MenuItem(window.Window(), "С&ервис", kDocumentsItem)->trigger();
    QApplication::processEvents();
    if (window.Frame().OpenedForms().size() != opened + 1) {
      ADD_FAILURE() << (ShownMessage() ? ShownMessage()->text().toStdString() : "no form");
      return nullptr;
    }
    return dynamic_cast<TaxHierarchical*>(window.Frame().OpenedForms().back().Get());
  }
  int64_t Stored(const std::string& sql) {
    FbConnection db = FbConnection::AttachDatabase({options_.database, "", ""});
    return QueryValue(db, sql).AsInt64();
  }
};

QVariant Cell(TCoolGrid& grid, int row, const std::string& field, int role = Qt::DisplayRole) {
  QAbstractItemModel& model = *grid.View()->model();
  return model.data(model.index(row, SectionOf(grid, field)), role);
}

}  // namespace

TEST_F(DemoDocuments, AQuarterIsApprovedByItsCheckBoxAndItsPeriodCellTellsItsSum) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  TaxHierarchical* form = OpenDocuments(window);
  ASSERT_NE(form, nullptr);
  TCoolGrid& lines = form->cgCaptions();
  TCoolGrid& quarters = form->cgDetail(0);
  const int approved = SectionOf(quarters, "APPROVED");
  ASSERT_GE(approved, 0);

  const int open = RowWhere(lines, "YEAR_NO", "2025");
  ASSERT_GE(open, 0);
  ClickCell(lines, open, "AMOUNT");
  const int64_t line = form->ssCaption().FieldByName("ID").AsInteger();
  EXPECT_EQ(Cell(quarters, 0, "APPROVED", Qt::CheckStateRole), Qt::Unchecked);
  EXPECT_EQ(Cell(quarters, 0, "APPROVED").toString(), "") << "a check cell shows no text";
  EXPECT_EQ(Cell(quarters, 0, "PERIOD").toString(), "1 квартал");
  EXPECT_EQ(Cell(quarters, 0, "PERIOD", Qt::ToolTipRole).toString(), "Квартал 1: " + Cell(quarters, 0, "AMOUNT").toString());

  ClickCell(quarters, 0, "AMOUNT");
  QTest::keyClick(quarters.View(), Qt::Key_Right);
  ASSERT_EQ(quarters.View()->currentIndex().column(), approved);
  QTest::keyClick(quarters.View(), Qt::Key_Space);
  QApplication::processEvents();
  EXPECT_EQ(Cell(quarters, 0, "APPROVED", Qt::CheckStateRole), Qt::Checked);
  QTest::mouseClick(form->gtbAll().Button(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(ShownMessage(), nullptr) << ShownMessage()->text().toStdString();
  EXPECT_EQ(Stored("select INTFIELD02 from LayerData where LayerRef = 4 and INTFIELD01 = 1 and INTFIELD00 = " +
                   std::to_string(line)),
            1);
  EXPECT_TRUE(form->Window()->grab().save(Png("journey_hierarchical_check.png")));

  // A closed line's quarters are locked: the box stays as it is and the lock is named.
  ClickCell(lines, RowWhere(lines, "YEAR_NO", "2024"), "AMOUNT");
  ClickCell(quarters, 0, "AMOUNT");
  QTest::keyClick(quarters.View(), Qt::Key_Right);
  QTest::keyClick(quarters.View(), Qt::Key_Space);
  QApplication::processEvents();
  QMessageBox* refusal = ShownMessage();
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(refusal->text(), "Поле «Утверждён» заблокировано");
  refusal->close();
  EXPECT_EQ(Cell(quarters, 0, "APPROVED", Qt::CheckStateRole), Qt::Unchecked);
  EXPECT_EQ(form->ssDetail(0).State(), DataSetState::Browse);
}

TEST_F(DemoDocuments, ALinesKindIsChosenFromItsClassifierByF4AndItsNameFollows) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  TaxHierarchical* form = OpenDocuments(window);
  ASSERT_NE(form, nullptr);
  TCoolGrid& lines = form->cgCaptions();
  const int row = RowWhere(lines, "YEAR_NO", "2026");
  ASSERT_GE(row, 0);
  EXPECT_EQ(Cell(lines, row, "KIND").toString(), "1");
  EXPECT_EQ(Cell(lines, row, "KIND", Qt::ToolTipRole).toString(), "Текущие расходы") << "the classifier names the code";
  const QString blue = "#0000ff";
  EXPECT_NE(Cell(lines, row, "KINDNAME", Qt::ForegroundRole).value<QColor>().name(), blue) << "the classifier's own name";
  const int capital = RowWhere(lines, "KIND", "2");
  ASSERT_GE(capital, 0);
  EXPECT_EQ(Cell(lines, capital, "KINDNAME").toString(), "Капитальные вложения");
  EXPECT_EQ(Cell(lines, capital, "KINDNAME", Qt::ForegroundRole).value<QColor>().name(), blue) << "a name since renamed";
  ClickCell(lines, row, "KIND");
  const int64_t line = form->ssCaption().FieldByName("ID").AsInteger();

  QStringList offered;
  ::mv::testing::OnNextModal([&](QWidget& shown) {
    auto* codes = shown.findChild<QTableWidget*>();
    ASSERT_NE(codes, nullptr);
    for (int i = 0; i < codes->rowCount(); ++i) offered << codes->item(i, 1)->text();
    codes->setCurrentCell(1, 0);
    SaveWithDialog(*form->Window()->window(), shown, Png("journey_hierarchical_handbook.png"));
    QTest::mouseClick(shown.findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  QTest::keyClick(lines.View(), Qt::Key_F4);
  QApplication::processEvents();
  EXPECT_EQ(offered, QStringList({"Текущие расходы", "Капитальные расходы"}));
  EXPECT_EQ(Cell(lines, row, "KIND").toString(), "2");
  EXPECT_EQ(Cell(lines, row, "KIND", Qt::ToolTipRole).toString(), "Капитальные расходы");
  EXPECT_EQ(Cell(lines, row, "KINDNAME").toString(), "Капитальные расходы") << "the classifier fills the name";
  EXPECT_NE(Cell(lines, row, "KINDNAME", Qt::ForegroundRole).value<QColor>().name(), blue);
  QTest::mouseClick(form->gtbAll().Button(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(ShownMessage(), nullptr) << ShownMessage()->text().toStdString();
  EXPECT_EQ(Stored("select KIND from DEMO_EXPENSES where ID = " + std::to_string(line)), 2);

  // A closed line's kind is locked: F4 opens no classifier.
  ClickCell(lines, RowWhere(lines, "YEAR_NO", "2024"), "KIND");
  QTest::keyClick(lines.View(), Qt::Key_F4);
  QApplication::processEvents();
  QMessageBox* refusal = ShownMessage();
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(refusal->text(), "Поле «Вид» заблокировано");
  refusal->close();
}

namespace {

// The settings are saved on a database of their own.
class DemoDocumentSettings : public DemoDocuments {
 protected:
  DemoDocumentSettings() { databaseFile_ = "document_settings.fdb"; }
};

int ShownWidth(TCoolGrid& grid, const std::string& field) {
  return grid.View()->horizontalHeader()->sectionSize(SectionOf(grid, field));
}

void DragWidth(TCoolGrid& grid, const std::string& field, int width) {
  grid.View()->horizontalHeader()->resizeSection(SectionOf(grid, field), width);
  QApplication::processEvents();
}

void ClickTitle(TCoolGrid& grid, const std::string& field) {
  QHeaderView& header = *grid.View()->horizontalHeader();
  const int section = SectionOf(grid, field);
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                    QPoint(header.sectionViewportPosition(section) + header.sectionSize(section) / 2, header.height() / 2));
  QApplication::processEvents();
}

// «Сохранить настройки» or «Удалить настройки» of the form's bar: what its confirmation said.
QString RunSettingsCommand(TToolBarButton& button) {
  TShownBox seen;
  AnswerNextBox(QMessageBox::Ok, seen);
  QTest::mouseClick(button.Widget(), Qt::LeftButton);
  QApplication::processEvents();
  return seen.text;
}

}  // namespace

TEST_F(DemoDocumentSettings, AUsersColumnWidthsAndSortComeBackWhenTheDocumentsOpenAgain) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  TaxHierarchical* form = OpenDocuments(window);
  ASSERT_NE(form, nullptr);
  const int lineWidth = ShownWidth(form->cgCaptions(), "AMOUNT");
  const int quarterWidth = ShownWidth(form->cgDetail(0), "AMOUNT");
  DragWidth(form->cgCaptions(), "AMOUNT", lineWidth + 60);
  DragWidth(form->cgDetail(0), "AMOUNT", quarterWidth + 40);
  ClickTitle(form->cgCaptions(), "YEAR_NO");
  ClickTitle(form->cgCaptions(), "YEAR_NO");
  const QStringList years = ColumnTexts(form->cgCaptions(), "YEAR_NO");
  QStringList newestFirst = years;
  std::sort(newestFirst.begin(), newestFirst.end(), std::greater<QString>());
  ASSERT_EQ(years, newestFirst) << "a second click on the title sorts the years down";
  EXPECT_EQ(RunSettingsCommand(form->tbSaveSettings()), "Настройки сохранены");
  form->Window()->close();

  TaxHierarchical* again = OpenDocuments(window);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ShownWidth(again->cgCaptions(), "AMOUNT"), lineWidth + 60);
  EXPECT_EQ(ShownWidth(again->cgDetail(0), "AMOUNT"), quarterWidth + 40) << "the detail's grid keeps its own";
  EXPECT_EQ(ColumnTexts(again->cgCaptions(), "YEAR_NO"), years);
  EXPECT_TRUE(again->Window()->grab().save(Png("journey_hierarchical_settings.png")));

  EXPECT_EQ(RunSettingsCommand(again->tbDeleteSettings()), "Настройки удалены");
  again->Window()->close();
  TaxHierarchical* plain = OpenDocuments(window);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(ShownWidth(plain->cgCaptions(), "AMOUNT"), lineWidth);
  EXPECT_EQ(ShownWidth(plain->cgDetail(0), "AMOUNT"), quarterWidth);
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
