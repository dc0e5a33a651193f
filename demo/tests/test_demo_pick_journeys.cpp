// Journeys through the expense lines' codes and rows, offscreen, by the window's own keys and
// buttons: a code picked in its handbook (found by the handbook's search box, then chosen), two
// codes marked in the handbook and confirmed, and a line deleted by plain Delete after the
// question, whose buttons read in Russian. Each journey leaves a PNG in the build folder and checks
// the geometry of what it showed.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

#include "demo/tests/uDemoJourneyTest.h"

using namespace mv;

namespace {

// A control the user reads or acts on: a button (the toolkit's or a tool bar's), a line, a list,
// a table.
bool IsControl(const QWidget& widget) {
  return qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QLineEdit*>(&widget) ||
         qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractItemView*>(&widget) ||
         (!widget.objectName().isEmpty() && !widget.objectName().startsWith("qt_"));
}

// Whether the widget is part of what a scroll area scrolls (it may lie outside the area's sight).
bool Scrolled(const QWidget& widget, const QWidget& top) {
  for (const QWidget* parent = widget.parentWidget(); parent && parent != &top; parent = parent->parentWidget())
    if (parent->objectName() == "qt_scrollarea_viewport") return true;
  return false;
}

QString Named(const QWidget& widget) {
  return QString(widget.metaObject()->className()) + " \"" + widget.objectName() + "\" «" +
         (qobject_cast<const QAbstractButton*>(&widget) ? static_cast<const QAbstractButton&>(widget).text() : "") + "»";
}

// The geometry check of a shown window, dialog or box: every control lies whole inside it with a
// size of its own, no two controls side by side overlap, and a button is as wide as its caption
// needs.
void ExpectLaidOut(QWidget& top) {
  QApplication::processEvents();
  std::vector<std::pair<QWidget*, QRect>> placed;
  for (QWidget* widget : top.findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(&top) || !IsControl(*widget) || Scrolled(*widget, top)) continue;
    const QRect bounds(widget->mapTo(&top, QPoint(0, 0)), widget->size());
    EXPECT_FALSE(bounds.isEmpty()) << Named(*widget).toStdString();
    EXPECT_TRUE(top.rect().contains(bounds)) << Named(*widget).toStdString() << " lies outside "
                                             << Named(top).toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty())
      EXPECT_GE(button->width(), button->sizeHint().width()) << Named(*widget).toStdString() << " clips its caption";
    for (const auto& [other, at] : placed)
      if (other->parentWidget() == widget->parentWidget())
        EXPECT_FALSE(at.intersects(bounds)) << Named(*widget).toStdString() << " overlaps " << Named(*other).toStdString();
    placed.emplace_back(widget, bounds);
  }
}

// The caption of a button as the user reads it (the mnemonic's marker dropped).
QString Caption(const QAbstractButton& button) { return QString(button.text()).remove('&'); }

// Acts on the handbook form once it shows over the window (modal); `act` leaves it closed.
void WhenHandbookShown(const std::function<void(QWidget&)>& act, bool& shown) {
  QTimer::singleShot(10, [act, &shown] {
    QWidget* form = QApplication::activeModalWidget();
    if (!form || form->objectName() != "fLayerHandbookForm" || !form->isVisible()) return WhenHandbookShown(act, shown);
    shown = true;
    act(*form);
  });
}

QTableView& HandbookRows(QWidget& form) {
  QTableView* rows = nullptr;
  for (QTableView* table : form.findChildren<QTableView*>())
    if (table->isVisible() && table->objectName() != "RecordView") rows = table;
  return *rows;
}

// The text of the handbook's current record in the column titled `title`.
QString HandbookCell(QWidget& form, const QString& title) {
  QTableView& rows = HandbookRows(form);
  QAbstractItemModel* model = rows.model();
  for (int section = 0; section < model->columnCount(); ++section)
    if (model->headerData(section, Qt::Horizontal).toString() == title)
      return model->data(model->index(rows.currentIndex().row(), section)).toString();
  return "нет колонки " + title;
}

// Types `text` into the handbook's search box and presses Enter there.
void Search(QWidget& form, const QString& text) {
  auto* line = form.findChild<QWidget*>("ebTextByFind")->findChild<QLineEdit*>();
  line->setFocus();
  QTest::keySequence(line, QKeySequence::SelectAll);
  QTest::keyClicks(line, text);
  QTest::keyClick(line, Qt::Key_Return);
  QApplication::processEvents();
}

QString Shown(TCoolGrid& grid, int row, const std::string& fieldName) {
  QAbstractItemModel* model = grid.View()->model();
  return model->data(model->index(row, SectionOf(grid, fieldName))).toString();
}

}  // namespace

// F4 on a new line's code opens its handbook; a name typed into the search box and Enter find
// the code, Enter on the found record picks it, and the line shows it with its name.
TEST_F(DemoJourney, ACodeFoundByTheHandbooksSearchIsPickedIntoTheCell) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  TCoolGrid& lines = window.EditorGrid(kLinesEditor);
  ClickCell(lines, RowWhere(lines, "Год", "2026"), "Сумма");  // a line of an open year
  QTest::keyClick(lines.View(), Qt::Key_Insert);
  const int row = lines.View()->currentIndex().row();
  ClickCell(lines, row, "КБК");
  bool shown = false;
  QString found;
  WhenHandbookShown([&](QWidget& form) {
    Search(form, "культ");
    found = HandbookCell(form, "Код");
    ExpectLaidOut(form);
    SavePicture(window.Window(), form, Png("journey_handbook_search.png"));
    QTableView& rows = HandbookRows(form);
    rows.setFocus();
    QTest::keyClick(&rows, Qt::Key_Return);
  }, shown);
  QTest::keyClick(lines.View(), Qt::Key_F4);
  QApplication::processEvents();
  ASSERT_TRUE(shown) << "F4 opens the code's handbook";
  EXPECT_EQ(found, "0801") << "the search found the code by its name";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the pick closed the handbook";
  EXPECT_EQ(Shown(lines, row, "КБК"), "0801");
  EXPECT_EQ(window.Lines().GetData()->FieldByName("КБК").AsString(), "0801");
  ExpectLaidOut(window.Window());
  EXPECT_TRUE(window.SaveScreenshot(Png("journey_handbook_picked.png")));
  window.Lines().Rollback(false);
}

// Alt+Down on the code of a filled line opens its handbook with marks: two records marked (Space)
// and «OK» give the line the first code and a new line, copied from it, the second.
TEST_F(DemoJourney, TwoCodesMarkedInTheHandbookFillTheLineAndANewOne) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  TCoolGrid& lines = window.EditorGrid(kLinesEditor);
  TStaticSet& data = *window.Lines().GetData();
  const int64_t before = data.RecordCount();
  const int row = RowWhere(lines, "Год", "2026");
  ASSERT_GE(row, 0);
  ClickCell(lines, row, "КБК");
  const int64_t id = data.FieldByName("ID").AsInteger();
  bool shown = false;
  QStringList marked;
  WhenHandbookShown([&](QWidget& form) {
    Search(form, "спорт");  // 1102 «Массовый спорт»
    QTableView& rows = HandbookRows(form);
    rows.setFocus();
    QTest::keyClick(&rows, Qt::Key_Space);
    marked << HandbookCell(form, "Код");
    QTest::keyClick(&rows, Qt::Key_Up);  // 1101 «Физическая культура»
    QTest::keyClick(&rows, Qt::Key_Space);
    marked << HandbookCell(form, "Код");
    ExpectLaidOut(form);
    SavePicture(window.Window(), form, Png("journey_handbook_marks.png"));
    QTest::mouseClick(form.findChild<QWidget*>("tbOK"), Qt::LeftButton);
  }, shown);
  QTest::keyClick(lines.View(), Qt::Key_Down, Qt::AltModifier);
  QApplication::processEvents();
  ASSERT_TRUE(shown) << "Alt+Down opens the code's handbook";
  EXPECT_EQ(marked, (QStringList{"1102", "1101"}));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "«OK» closed the handbook";
  ASSERT_EQ(data.RecordCount(), before + 1) << "the second code is a new line";
  QStringList codes;
  for (const QString& code : {QString("1101"), QString("1102")}) {
    const int at = RowWhere(lines, "КБК", code);
    ASSERT_GE(at, 0) << code.toStdString();
    EXPECT_EQ(Shown(lines, at, "Год"), "2026") << "copied from the line";
  }
  ASSERT_TRUE(data.Locate("ID", Variant(id)));
  EXPECT_TRUE(marked.contains(QString::fromStdString(data.FieldByName("КБК").AsString()))) << "the line took a marked code";
  ExpectLaidOut(window.Window());
  EXPECT_TRUE(window.SaveScreenshot(Png("journey_handbook_two_codes.png")));
  window.Lines().Rollback(false);
}

// Plain Delete on a line asks «Удалить запись?» with the buttons «Да» and «Нет»: «Нет» keeps the
// line, «Да» deletes it.
TEST_F(DemoJourney, PlainDeleteOnALineAsksAndDeletesOnlyOnYes) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  TCoolGrid& lines = window.EditorGrid(kLinesEditor);
  TStaticSet& data = *window.Lines().GetData();
  const int64_t before = data.RecordCount();
  ClickCell(lines, RowWhere(lines, "Год", "2027"), "Сумма");
  const int64_t id = data.FieldByName("ID").AsInteger();
  struct Case {
    const char* answer;
    int64_t left;
  };
  for (const Case& c : {Case{"Нет", before}, Case{"Да", before - 1}}) {
    QStringList captions;
    QString asked;
    QTimer::singleShot(10, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box) << "Delete asks first";
      asked = box->text();
      QAbstractButton* chosen = nullptr;
      for (QAbstractButton* button : box->buttons()) {
        captions << Caption(*button);
        if (Caption(*button) == c.answer) chosen = button;
      }
      ExpectLaidOut(*box);
      SavePicture(window.Window(), *box, Png("journey_plain_delete_question.png"));
      if (chosen) QTest::mouseClick(chosen, Qt::LeftButton);
      else box->reject();
    });
    QTest::keyClick(lines.View(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(asked, "Удалить запись?");
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"Да", "Нет"}));
    EXPECT_EQ(data.RecordCount(), c.left) << c.answer;
  }
  EXPECT_FALSE(data.Locate("ID", Variant(id))) << "«Да» deleted the line";
  ExpectLaidOut(window.Window());
  EXPECT_TRUE(window.SaveScreenshot(Png("journey_plain_delete.png")));
  window.Lines().Rollback(false);
}
