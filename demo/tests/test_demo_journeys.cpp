// Journeys through the workplace window as a planner makes them, offscreen (uDemoJourneyTest.h):
// only the window's own menus, buttons and keys act (key and mouse events on its widgets, its
// menu bar's actions), and the engine's questions come up in message boxes answered by their
// buttons.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "demo/tests/uDemoJourneyTest.h"
#include "demo/uDemoHostFrame.h"
#include "demo/uDemoWindow.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uPanel.h"

using namespace mv;

namespace {

// A button of the lines' editor (its navigator's) by its text.
QToolButton* EditorButton(TCoolGrid& grid, const QString& text) {
  for (QToolButton* button : grid.Widget()->parentWidget()->findChildren<QToolButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

}  // namespace

// Open, change an amount of a 2026 line, save with Ctrl+S: the database holds it.
TEST_F(DemoJourney, AnAmountEditedAndSavedWithCtrlS) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  EXPECT_EQ(MenuItem(window.Window(), "&Файл", "Сохранить изменения")->shortcut(), QKeySequence(QKeySequence::Save))
      << "the menu item shows its key";
  TCoolGrid& lines = window.EditorGrid(kLinesEditor);
  const int row = RowWhere(lines, "Год", "2026");
  ASSERT_GE(row, 0);
  ClickCell(lines, row, "Сумма");
  TypeOnCell(lines, "4321,5");
  const int64_t id = window.Lines().GetData()->FieldByName("ID").AsInteger();
  ASSERT_TRUE(window.Lines().GetUpdatesPending());
  QTest::keyClick(lines.View(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(window.Lines().GetUpdatesPending()) << "Ctrl+S saved";
  EXPECT_EQ(Count("ID = " + std::to_string(id) + " and AMOUNT = 4321.5"), 1);
  EXPECT_TRUE(window.SaveScreenshot(Png("journey_edit_save.png")));
}

// Insert adds a line; its code, year, kind (F4 opens the kind's list, its required field) and
// amount typed, Ctrl+S saves it; the window opened again finds it, the record count follows.
TEST_F(DemoJourney, ANewLineFilledAndSavedIsFoundAfterReopening) {
  const int64_t before = Count();
  {
    TDemoWindow window(*session_.manager, "tester", options_.database);
    Show(window);
    TCoolGrid& lines = window.EditorGrid(kLinesEditor);
    const int row = InsertLineInOpenYear(lines);
    ASSERT_EQ(window.Lines().GetData()->State(), DataSetState::Insert);
    ClickCell(lines, row, "КБК");
    TypeOnCell(lines, "0104");
    ClickCell(lines, row, "Год");
    TypeOnCell(lines, "2031");
    ClickCell(lines, row, "Вид");
    ChooseFromCellList(lines, "Капитальные");  // F4 opens the list of kinds on the new line
    ClickCell(lines, row, "Сумма");
    TypeOnCell(lines, "100");
    QTest::keyClick(lines.View(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    if (QMessageBox* told = ShownMessage()) ADD_FAILURE() << told->text().toStdString();
    EXPECT_FALSE(window.Lines().GetUpdatesPending());
    EXPECT_TRUE(StatusTexts(window.Window()).contains("Записей: " + QString::number(before + 1)))
        << StatusTexts(window.Window()).join("|").toStdString();
    EXPECT_TRUE(window.SaveScreenshot(Png("journey_new_line.png")));
  }
  EXPECT_EQ(Count(), before + 1);
  TDemoWindow again(*session_.manager, "tester", options_.database);
  Show(again);
  TCoolGrid& lines = again.EditorGrid(kLinesEditor);
  const int found = RowWhere(lines, "Год", "2031");
  ASSERT_GE(found, 0) << "the saved line is there after reopening";
  QAbstractItemModel* model = lines.View()->model();
  EXPECT_EQ(model->data(model->index(found, SectionOf(lines, "КБК"))).toString(), "0104");
  EXPECT_EQ(model->data(model->index(found, SectionOf(lines, "Вид"))).toString(), "Капитальные");
}

// A new line missing its required year is refused by Ctrl+S with the field's message, never
// SQL; the line stays as typed, and the year typed then lets the save through.
TEST_F(DemoJourney, ASaveRefusedForARequiredFieldKeepsTheLineAndSaysWhy) {
  const int64_t before = Count();
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  TCoolGrid& lines = window.EditorGrid(kLinesEditor);
  const int row = InsertLineInOpenYear(lines);
  ClickCell(lines, row, "КБК");
  TypeOnCell(lines, "0801");
  ClickCell(lines, row, "Сумма");
  TypeOnCell(lines, "250");
  QTest::keyClick(lines.View(), Qt::Key_S, Qt::ControlModifier);
  QApplication::processEvents();
  QMessageBox* told = ShownMessage();
  ASSERT_TRUE(told) << "the refusal is shown";
  EXPECT_EQ(told->text(), "Поле \"Год\" должно иметь значение");
  EXPECT_EQ(told->windowTitle(), window.Window().windowTitle());
  SaveWithDialog(window.Window(), *told, Png("journey_required_refused.png"));
  told->close();
  EXPECT_EQ(window.Lines().GetData()->State(), DataSetState::Insert) << "the line stays as typed";
  EXPECT_EQ(Count(), before);
  ClickCell(lines, row, "Год");
  TypeOnCell(lines, "2032");
  QTest::keyClick(lines.View(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(window.Lines().GetUpdatesPending());
  EXPECT_EQ(Count("YEAR_NO = 2032 and CODE = '0801' and KIND = 1"), 1) << "saved with the kind's default";
}

// A new line left untouched («+», then Ctrl+S) is dropped, not saved as an empty record.
TEST_F(DemoJourney, AnUntouchedNewLineIsDroppedBySave) {
  const int64_t before = Count();
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  TCoolGrid& lines = window.EditorGrid(kLinesEditor);
  QToolButton* add = EditorButton(lines, "+");
  ASSERT_TRUE(add);
  QTest::mouseClick(add, Qt::LeftButton);
  ASSERT_EQ(window.Lines().GetData()->State(), DataSetState::Insert);
  QTest::keyClick(lines.View(), Qt::Key_S, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no error to show";
  EXPECT_FALSE(window.Lines().GetUpdatesPending());
  EXPECT_EQ(window.Lines().GetData()->RecordCount(), before);
  EXPECT_EQ(Count(), before);
}

// «−», Ctrl+Delete and plain Delete ask «Удалить запись?» before a line goes, with the buttons
// «Да» and «Нет» laid out whole: «Нет» keeps the line, «Да» deletes it.
TEST_F(DemoJourney, DeletingALineAsksFirst) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  TCoolGrid& lines = window.EditorGrid(kLinesEditor);
  TStaticSet& data = *window.Lines().GetData();
  const int64_t before = data.RecordCount();
  struct Case {
    const char* how;
    std::function<void()> remove;
    const char* png;
  };
  const Case cases[] = {
      {"«−»", [&] { QTest::mouseClick(EditorButton(lines, "−"), Qt::LeftButton); }, "journey_delete_question.png"},
      {"Ctrl+Delete", [&] { QTest::keyClick(lines.View(), Qt::Key_Delete, Qt::ControlModifier); }, nullptr},
      {"Delete", [&] { QTest::keyClick(lines.View(), Qt::Key_Delete); }, "journey_plain_delete_question.png"},
  };
  int64_t left = before;
  std::vector<int64_t> deleted;
  for (const Case& c : cases) {
    ClickCell(lines, RowWhere(lines, "Год", "2027"), "Сумма");
    deleted.push_back(data.FieldByName("ID").AsInteger());
    TShownBox asked;
    AnswerNextBox(QMessageBox::No, asked);
    c.remove();
    EXPECT_EQ(asked.text, "Удалить запись?") << c.how;
    EXPECT_EQ(asked.captions, (QStringList{"Да", "Нет"})) << c.how;
    EXPECT_THAT(asked.faults, ::testing::IsEmpty()) << c.how;
    EXPECT_EQ(data.RecordCount(), left) << c.how << ": «Нет» keeps the line";
    AnswerNextBox(QMessageBox::Yes, asked, &window.Window(), c.png ? Png(c.png) : QString());
    c.remove();
    EXPECT_EQ(asked.shown, 2) << c.how;
    EXPECT_EQ(data.RecordCount(), --left) << c.how;
  }
  for (int64_t id : deleted) EXPECT_FALSE(data.Locate("ID", Variant(id))) << "«Да» deleted the line " << id;
  EXPECT_TRUE(StatusTexts(window.Window()).contains("Записей: " + QString::number(left)));
  EXPECT_THAT(mv::testing::GeometryFaults(window.Window()), ::testing::IsEmpty());
  EXPECT_TRUE(window.SaveScreenshot(Png("journey_delete.png")));
  window.Lines().Rollback(false);
}

// Closing the window with an edit not saved asks "Сохранить изменения?": Cancel keeps the window
// and the edit, No closes without saving, Yes saves and closes.
TEST_F(DemoJourney, ClosingWithAnEditAsksWhetherToSaveIt) {
  struct Case {
    QMessageBox::StandardButton answer;
    bool open;
    bool saved;
    const char* png;
  };
  const Case cases[] = {{QMessageBox::Cancel, true, false, "journey_close_question.png"},
                        {QMessageBox::No, false, false, nullptr},
                        {QMessageBox::Yes, false, true, nullptr}};
  int amount = 5000;
  for (const Case& c : cases) {
    TDemoWindow window(*session_.manager, "tester", options_.database);
    Show(window);
    TCoolGrid& lines = window.EditorGrid(kLinesEditor);
    ClickCell(lines, RowWhere(lines, "Год", "2026"), "Сумма");
    ++amount;
    TypeOnCell(lines, QString::number(amount));
    const int64_t id = window.Lines().GetData()->FieldByName("ID").AsInteger();
    TShownBox asked;
    AnswerNextBox(c.answer, asked, &window.Window(), c.png ? Png(c.png) : QString());
    MenuItem(window.Window(), "&Файл", "Выход")->trigger();
    EXPECT_EQ(asked.text, "Сохранить изменения?");
    EXPECT_EQ(window.Window().isVisible(), c.open) << asked.text.toStdString();
    EXPECT_EQ(window.Lines().GetUpdatesPending(), c.open);
    EXPECT_EQ(Count("ID = " + std::to_string(id) + " and AMOUNT = " + std::to_string(amount)), c.saved ? 1 : 0);
    if (c.open) window.Lines().Rollback(false);
  }
}

// The newer panel's code line takes a typed code beside its «…» and restricts the lines; a
// quote-laden text too long for a code is a bound literal the database refuses: the status line
// says the restriction was not applied.
TEST_F(DemoJourney, ACodeTypedIntoTheNewerPanelRestrictsTheLines) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  TCoolGrid& lines = window.EditorGrid(kLinesEditor);
  auto type = [&](const QString& text) {
    QLineEdit* line = EditNewerPanelLine(window, "Коды БК");
    ASSERT_TRUE(line) << "the code line takes typed text";
    EXPECT_TRUE(EllipsisBeside(*line)) << "with its «…» beside";
    QTest::keySequence(line, QKeySequence::SelectAll);
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents();
  };
  type("0104");
  const QStringList codes = ColumnTexts(lines, "КБК");
  ASSERT_FALSE(codes.isEmpty());
  for (const QString& code : codes) EXPECT_EQ(code, "0104");
  EXPECT_TRUE(window.SaveScreenshot(Png("journey_newer_panel_code.png")));
  const int64_t saved = Count();
  type("01'04\" or 1=1 --");
  EXPECT_EQ(Count(), saved) << "the text is a literal: nothing ran of it";
  const QString said =
      dynamic_cast<TPanel*>(window.Workplace().GetView("СтрокаСостояния").As<IViewControl>()->GetControl())->Caption();
  EXPECT_TRUE(said.startsWith("Отбор не применён")) << said.toStdString();
  EXPECT_FALSE(said.contains("select", Qt::CaseInsensitive)) << "no SQL in a user's message";
}

// Hostile input ends with the field's message, and the window goes on: 100 kB of text put into a
// new line's code (four characters), then a block of 10,000 pasted lines that are not lines.
TEST_F(DemoJourney, HugeTextsAndPastedBlocksEndWithTheFieldsMessage) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  TCoolGrid& lines = window.EditorGrid(kLinesEditor);
  TStaticSet& data = *window.Lines().GetData();
  const int64_t before = data.RecordCount();
  ClickCell(lines, InsertLineInOpenYear(lines), "КБК");
  QTest::keyClicks(lines.View(), "0");
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, lines.View());
  QGuiApplication::clipboard()->setText(QString(100 * 1024, QChar('7')));
  QTest::keySequence(editor, QKeySequence::SelectAll);
  QTest::keySequence(editor, QKeySequence::Paste);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  QMessageBox* told = ShownMessage();
  ASSERT_TRUE(told) << "the refusal is shown";
  EXPECT_FALSE(told->text().isEmpty());
  EXPECT_LT(told->text().size(), 1000) << "the message does not carry the text";
  told->close();
  EXPECT_TRUE(data.FieldByName("КБК").IsNull()) << "the code took nothing";
  QTest::keyClick(lines.View(), Qt::Key_Escape);
  EXPECT_EQ(data.RecordCount(), before);

  QStringList block;
  for (int i = 0; i < 10000; ++i) block << "не строка\tрасходов\t'; drop table DEMO_EXPENSES; --";
  QGuiApplication::clipboard()->setText(block.join('\n'));
  QTest::keyClick(lines.View(), Qt::Key_V, Qt::ControlModifier);
  QApplication::processEvents();
  told = ShownMessage();
  ASSERT_TRUE(told) << "the first refused line ends the paste with its message";
  told->close();
  EXPECT_EQ(data.RecordCount(), before) << "no line of the block was taken";
  ClickCell(lines, RowWhere(lines, "Год", "2026"), "Сумма");
  TypeOnCell(lines, "12,5");
  EXPECT_EQ(data.FieldByName("Сумма").AsFloat(), 12.5) << "the window goes on";
  window.Lines().Rollback(false);
  EXPECT_GT(Count(), 0) << "the table is there";
}
