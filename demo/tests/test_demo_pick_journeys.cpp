// Journeys through the handbook form, offscreen, by the window's own keys and buttons: a code
// picked for a line's code cell by a search in the form, two codes marked in the form for a new
// line, and a code picked for the newer panel's code line by its «…». Each journey leaves a PNG in
// the build folder and checks the geometry of what it showed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <vector>

#include "demo/tests/uDemoJourneyTest.h"
#include "platform/controls/uToolBar.h"

using namespace mv;
using ::testing::IsEmpty;

namespace {

// The handbook form's search box.
QLineEdit* SearchBox(QWidget& form) {
  QWidget* box = form.findChild<QWidget*>("ebTextByFind");
  return box ? box->findChild<QLineEdit*>() : nullptr;
}

// The section of the column titled `title` in a table, or -1; a natural key's title carries the key mark.
int Titled(QTableView& table, const QString& title) {
  for (int section = 0; section < table.model()->columnCount(); ++section) {
    const QString shown = table.model()->headerData(section, Qt::Horizontal).toString();
    if (shown == title || shown == "⚷ " + title) return section;
  }
  return -1;
}

// Leaves the form by Esc when a journey cannot go on in it, so a failure never leaves it open.
void GiveUp(QWidget& form, const char* why) {
  ADD_FAILURE() << why;
  QTest::keyClick(&form, Qt::Key_Escape);
}

// The handbook form's records: the table with a column titled «Код».
QTableView* Records(QWidget& form) {
  for (QTableView* table : form.findChildren<QTableView*>())
    if (table->isVisible() && Titled(*table, "Код") >= 0) return table;
  return nullptr;
}

// The code of the records' current row.
QString CurrentCode(QTableView& records) {
  return records.model()->index(records.currentIndex().row(), Titled(records, "Код")).data().toString();
}

// The row of the records showing `code`.
int RowOfCode(QTableView& records, const QString& code) {
  for (int row = 0; row < records.model()->rowCount(); ++row)
    if (records.model()->index(row, Titled(records, "Код")).data().toString() == code) return row;
  return -1;
}

// A click on a cell of the records, as the user clicks it.
void ClickRecord(QTableView& records, int row, int section) {
  const QModelIndex cell = records.model()->index(row, section);
  records.scrollTo(cell);
  QTest::mouseClick(records.viewport(), Qt::LeftButton, {}, records.visualRect(cell).center());
  QApplication::processEvents();
}

// The tool bar button of the form captioned `caption`.
QWidget* ToolBarButton(QWidget& form, const QString& caption) {
  for (QWidget* widget : form.findChildren<QWidget*>())
    if (auto* button = dynamic_cast<TToolBarButton*>(TControl::Of(widget)); button && button->Caption() == caption)
      return widget;
  return nullptr;
}

// Types `text` into the search box over what it held and presses Enter.
void Search(QWidget& form, const QString& text) {
  QLineEdit* box = SearchBox(form);
  ASSERT_TRUE(box) << "the form has its search box";
  QTest::mouseClick(box, Qt::LeftButton);
  QTest::keySequence(box, QKeySequence::SelectAll);
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Return);
  QApplication::processEvents();
}

// How the user ends the form: «OK», Enter on the current record, or Esc.
enum class TEnd { OkButton, EnterOnRecord, Escape };

void End(QWidget& form, QTableView& records, TEnd end) {
  switch (end) {
    case TEnd::OkButton: QTest::mouseClick(ToolBarButton(form, "OK"), Qt::LeftButton); break;
    case TEnd::EnterOnRecord:
      ClickRecord(records, records.currentIndex().row(), Titled(records, "Код"));
      QTest::keyClick(&records, Qt::Key_Return);
      break;
    case TEnd::Escape: QTest::keyClick(&records, Qt::Key_Escape); break;
  }
}

}  // namespace

// F4 on a new line's code cell opens the handbook form; a code typed into its search box and
// Enter make its record current, «OK» or Enter on the record put it into the cell. A quote-laden
// search finds nothing (the form says so in its notice), raises no error, and Esc leaves the cell
// as it was.
TEST_F(DemoJourney, ACodePickedInTheHandbookBySearchFillsTheCodeCell) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  TCoolGrid& lines = window.EditorGrid(kLinesEditor);
  const int row = InsertLineInOpenYear(lines);
  struct Case {
    const char* search;
    const char* found;  // the current record's code after the search; nullptr: it stays
    TEnd end;
    const char* cell;  // the code cell afterwards
    const char* png;
  };
  const Case cases[] = {
      {"0801", "0801", TEnd::OkButton, "0801", "journey_handbook_search.png"},
      {"0104", "0104", TEnd::EnterOnRecord, "0104", nullptr},
      {"' or 1=1 --", nullptr, TEnd::Escape, "0104", nullptr},
      {"\"'\";", nullptr, TEnd::Escape, "0104", nullptr},
  };
  for (const Case& c : cases) {
    bool shown = false;
    OnNextModal([&](QWidget& form) {
      shown = true;
      QTableView* records = Records(form);
      if (!records) return GiveUp(form, "the handbook's records with their column «Код»");
      ClickRecord(*records, 0, Titled(*records, "Код"));
      const QString first = CurrentCode(*records);
      Search(form, c.search);
      EXPECT_EQ(CurrentCode(*records), c.found ? QString(c.found) : first) << c.search;
      EXPECT_EQ(QApplication::activeModalWidget(), &form) << c.search << ": no error box, the form goes on";
      QMessageBox* told = ShownMessage();  // the form's notice, a box that closes by itself
      EXPECT_EQ(told ? told->text() : QString(), c.found ? QString() : QString("Значение не найдено")) << c.search;
      if (told) told->close();
      EXPECT_THAT(mv::testing::GeometryFaults(form), IsEmpty());
      if (c.png) SaveWithDialog(window.Window(), form, Png(c.png));
      End(form, *records, c.end);
    });
    ClickCell(lines, row, "КБК");
    QTest::keyClick(lines.View(), Qt::Key_F4);
    QApplication::processEvents();
    EXPECT_TRUE(shown) << c.search << ": F4 opens the handbook";
    if (QWidget* left = QApplication::activeModalWidget()) {
      QMessageBox* box = qobject_cast<QMessageBox*>(left);
      ADD_FAILURE() << c.search << ": the form is closed, not " << (box ? box->text() : left->windowTitle()).toStdString();
      QTest::keyClick(left, Qt::Key_Escape);
    }
    QAbstractItemModel* model = lines.View()->model();
    EXPECT_EQ(model->data(model->index(row, SectionOf(lines, "КБК"))).toString(), c.cell) << c.search;
  }
  EXPECT_THAT(mv::testing::GeometryFaults(window.Window()), IsEmpty());
  EXPECT_TRUE(window.SaveScreenshot(Png("journey_handbook_search_cell.png")));
  window.Lines().Rollback(false);
}

// Two codes marked in the handbook form opened by F4 on a new line's code cell, one by Space on
// its record, one by a click on its check cell «Выбор», and «OK»: the line takes the first code
// and a copy of the line the second, each with its code's name.
TEST_F(DemoJourney, TwoCodesMarkedInTheHandbookMakeTwoLines) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  TCoolGrid& lines = window.EditorGrid(kLinesEditor);
  TStaticSet& data = *window.Lines().GetData();
  const int64_t before = data.RecordCount();
  const int row = InsertLineInOpenYear(lines);
  ClickCell(lines, row, "Год");
  TypeOnCell(lines, "2033");
  ClickCell(lines, row, "Сумма");
  TypeOnCell(lines, "100");
  bool shown = false;
  OnNextModal([&](QWidget& form) {
    shown = true;
    QTableView* records = Records(form);
    if (!records) return GiveUp(form, "the handbook's records with their column «Код»");
    const int check = Titled(*records, "Выбор");
    const int first = RowOfCode(*records, "0104"), second = RowOfCode(*records, "0801");
    if (check < 0 || first < 0 || second < 0) return GiveUp(form, "the check column and the codes 0104 and 0801");
    ClickRecord(*records, first, Titled(*records, "Код"));
    QTest::keyClick(records, Qt::Key_Space);
    ClickRecord(*records, second, check);
    EXPECT_THAT(mv::testing::GeometryFaults(form), IsEmpty());
    SaveWithDialog(window.Window(), form, Png("journey_handbook_two_marks.png"));
    QTest::mouseClick(ToolBarButton(form, "OK"), Qt::LeftButton);
  });
  ClickCell(lines, row, "КБК");
  QTest::keyClick(lines.View(), Qt::Key_F4);
  QApplication::processEvents();
  ASSERT_TRUE(shown) << "F4 opens the handbook";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "«OK» closed the form";
  if (QMessageBox* told = ShownMessage()) ADD_FAILURE() << told->text().toStdString();
  EXPECT_EQ(data.RecordCount(), before + 2);
  std::vector<std::string> added = DescribeLinesOfYear(data, 2033);
  std::sort(added.begin(), added.end());
  EXPECT_EQ(added, (std::vector<std::string>{"0104 1 100 с именем", "0801 1 100 с именем"}));
  EXPECT_THAT(mv::testing::GeometryFaults(window.Window()), IsEmpty());
  EXPECT_TRUE(window.SaveScreenshot(Png("journey_handbook_two_lines.png")));
  window.Lines().Rollback(false);
}

// «…» beside the newer panel's code line opens the code handbook: a code found by its search and
// «OK» fill the line, and Enter restricts the lines to it; a pick left by Esc keeps the code.
TEST_F(DemoJourney, ACodePickedForTheNewerPanelRestrictsTheLines) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  TCoolGrid& lines = window.EditorGrid(kLinesEditor);
  struct Case {
    const char* search;
    TEnd end;
    const char* png;
  };
  const Case cases[] = {{"0801", TEnd::OkButton, "journey_newer_panel_pick.png"}, {"0104", TEnd::Escape, nullptr}};
  for (const Case& c : cases) {
    QLineEdit* line = EditNewerPanelLine(window, "Коды БК");
    ASSERT_TRUE(line) << "the code line opens";
    const QPointer<QLineEdit> shownLine(line);  // the open line may close when the handbook takes the focus
    QToolButton* ellipsis = EllipsisBeside(*line);
    ASSERT_TRUE(ellipsis) << "with its «…» beside";
    bool shown = false;
    OnNextModal([&](QWidget& form) {
      shown = true;
      QTableView* records = Records(form);
      if (!records) return GiveUp(form, "the handbook's records with their column «Код»");
      Search(form, c.search);
      EXPECT_EQ(CurrentCode(*records), c.search);
      EXPECT_THAT(mv::testing::GeometryFaults(form), IsEmpty());
      if (c.png) SaveWithDialog(window.Window(), form, Png(c.png));
      End(form, *records, c.end);
    });
    QTest::mouseClick(ellipsis, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(shown) << c.search << ": «…» opens the handbook";
    if (QMessageBox* told = ShownMessage()) ADD_FAILURE() << told->text().toStdString();
    if (shownLine) {  // the line still open shows the pick; Enter applies it
      EXPECT_EQ(shownLine->text(), "0801") << c.search;
      QTest::keyClick(shownLine, Qt::Key_Return);
      QApplication::processEvents();
    }
    EXPECT_EQ(NewerPanelValue(window, "Коды БК"), "0801") << c.search;
    const QStringList codes = ColumnTexts(lines, "КБК");
    ASSERT_FALSE(codes.isEmpty()) << c.search;
    for (const QString& code : codes) EXPECT_EQ(code, "0801") << c.search;
  }
  EXPECT_THAT(mv::testing::GeometryFaults(window.Window()), IsEmpty());
  EXPECT_TRUE(window.SaveScreenshot(Png("journey_newer_panel_picked.png")));
}
