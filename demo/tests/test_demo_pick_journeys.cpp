// Journeys through the expense lines' rows, offscreen, by the window's own keys and buttons: a
// line deleted by plain Delete after the question, whose buttons read in Russian. Each journey
// leaves a PNG in the build folder and checks the geometry of what it showed.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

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
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty()) {
      EXPECT_GE(button->width(), button->sizeHint().width()) << Named(*widget).toStdString() << " clips its caption";
    }
    for (const auto& [other, at] : placed) {
      if (other->parentWidget() == widget->parentWidget()) {
        EXPECT_FALSE(at.intersects(bounds)) << Named(*widget).toStdString() << " overlaps " << Named(*other).toStdString();
      }
    }
    placed.emplace_back(widget, bounds);
  }
}

// The caption of a button as the user reads it (the mnemonic's marker dropped).
QString Caption(const QAbstractButton& button) { return QString(button.text()).remove('&'); }

}  // namespace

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
      SaveWithDialog(window.Window(), *box, Png("journey_plain_delete_question.png"));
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

