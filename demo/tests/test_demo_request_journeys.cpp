// The journeys through «Справочники»: the codes inside the demo's request, where a typed name is
// saved into the request (the handbook table untouched), and the request's acceptance, which
// writes its changes into the handbook. Also the printed run's round of requests, which leaves
// the data as it found it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "demo/tests/uDemoJourneyTest.h"
#include "demo/uDemoCodesHistory.h"
#include "demo/uDemoCodesInRequest.h"
#include "demo/uDemoRequestComparison.h"
#include "demo/uDemoRequests.h"
#include "platform/controls/uControlView.h"
#include "platform/zelmar5/db/uFbConnection.h"

using namespace mv;

namespace {

constexpr const char* kRenamed = "2026 Пенсионное обеспечение";
constexpr const char* kStoredName = "select STRFIELD01 from LayerData where LayerRef = 1 and STRFIELD00 = '1001'";

TCoolGrid* CodesGrid(QWidget& form) {
  return dynamic_cast<TCoolGrid*>(TControl::Of(form.findChild<QWidget*>(kCodesInRequestGridName)));
}

// Types `text` on the grid's current cell as a keyboard with a Russian layout does: the first key
// (a digit) opens the cell's editor, the letters go into it as typed characters, Enter ends.
void TypeNameOnCell(TCoolGrid& grid, const QString& text) {
  QTest::keyClicks(grid.View(), text.left(1));
  QWidget* editor = grid.View()->indexWidget(grid.View()->currentIndex());
  ASSERT_TRUE(editor) << "the key opened the cell's editor";
  QWidget* typed = qobject_cast<QLineEdit*>(editor) ? editor : editor->findChild<QLineEdit*>();
  ASSERT_TRUE(typed);
  for (const QChar letter : text.mid(1)) {
    QTest::sendKeyEvent(QTest::Press, typed, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, typed, Qt::Key_unknown, QString(letter), Qt::NoModifier);
  }
  QTest::keyClick(typed, Qt::Key_Return);
  QApplication::processEvents();
}

QString StatusCaption(TDemoWindow& window) {
  return dynamic_cast<TPanel&>(*window.Workplace().GetView("СтрокаСостояния").As<IViewControl>()->GetControl()).Caption();
}

QString StatusOf(QWidget& form) {
  auto* panel = dynamic_cast<TPanel*>(TControl::Of(form.findChild<QWidget*>(kCodesInRequestStatusName)));
  return panel ? panel->Caption() : QString();
}

}  // namespace

// Requests are recorded and accepted: a database of its own.
class RequestJourney : public DemoJourney {
 protected:
  RequestJourney() { databaseFile_ = "requests.fdb"; }
  std::string Stored(const std::string& select) {
    FbConnection db = FbConnection::AttachDatabase({options_.database, "", ""});
    const Variant value = QueryValue(db, select);
    return value.IsNullOrEmpty() ? std::string("<null>") : value.AsString();
  }
};

TEST_F(RequestJourney, ANameTypedInTheRequestIsSavedThereAndTheAcceptanceWritesTheHandbook) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* codes = MenuItem(window.Window(), "Сп&равочники", "Коды в заявке…");
  QAction* accept = MenuItem(window.Window(), "Сп&равочники", "Принять заявку");
  ASSERT_TRUE(codes && accept);
  const std::string before = Stored(kStoredName);
  bool seen = false;
  OnNextModal([&](QWidget& form) {
    seen = true;
    TCoolGrid* grid = CodesGrid(form);
    ASSERT_TRUE(grid);
    const int added = RowWhere(*grid, "Код", "0114");
    ASSERT_GE(added, 0) << "the code the request adds is shown";
    QAbstractItemModel* model = grid->View()->model();
    EXPECT_EQ(model->data(model->index(added, SectionOf(*grid, "Код")), Qt::BackgroundRole).value<QColor>(),
              QColor(0x7F, 0xEB, 0x89))
        << "an inserted code has the inserted colour";
    const int row = RowWhere(*grid, "Код", "1001");
    ASSERT_GE(row, 0);
    ClickCell(*grid, row, "Наименование");
    TypeNameOnCell(*grid, kRenamed);
    QWidget* save = form.findChild<QWidget*>(kCodesInRequestSaveName);
    ASSERT_TRUE(save && save->isVisible());
    QTest::mouseClick(save, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(StatusOf(form), "Изменения сохранены в заявку");
    form.grab().save(Png("journey_codes_in_request.png"));
    form.close();
  });
  const QWidgetList windowsBefore = QApplication::topLevelWidgets();
  codes->trigger();
  EXPECT_TRUE(seen);
  EXPECT_THAT(WindowsLeftSince(windowsBefore), ::testing::IsEmpty()) << "the window went as it closed";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(Stored("select NEW_VALUE from NSI_FIELD_CHANGES where REQUEST_NO = 1 and NATURAL_KEY = '1001' and "
                   "FIELD_NAME = 'Наименование'"),
            kRenamed);
  EXPECT_EQ(Stored(kStoredName), before) << "saving into the request leaves the handbook table alone";

  accept->trigger();
  EXPECT_EQ(StatusCaption(window), "Заявка № 1 принята: справочник кодов изменён");
  EXPECT_EQ(Stored(kStoredName), kRenamed);
  EXPECT_EQ(Stored("select STRFIELD01 from LayerData where LayerRef = 1 and STRFIELD00 = '0102'"),
            "Функционирование высшего должностного лица субъекта");
  EXPECT_EQ(Stored("select STRFIELD01 from LayerData where LayerRef = 1 and STRFIELD00 = '0114'"), "Государственная служба");
  EXPECT_NE(Stored("select AcceptDate from NSI_REQUESTS where REQUEST_NO = 1"), "<null>");
}

// The printed round twice on one database prints the same and leaves the codes as they were;
// its four requests stay, accepted, and the demo's own request is not touched.
TEST_F(RequestJourney, TheRequestRoundLeavesTheCodesAsItFoundThem) {
  const std::string name = Stored(kStoredName);
  const std::string demoRequest = Stored("select coalesce(AcceptDate, '-') from NSI_REQUESTS where REQUEST_NO = 1");
  const std::string rounds = Stored("select count(*) from NSI_REQUESTS where REQUEST_NO > 1 and AcceptDate is not null");
  const std::string codes = Stored("select count(*) from LayerData where LayerRef = 1");
  std::ostringstream first, second;
  PrintRequestRound(*session_.manager, first);
  PrintRequestRound(*session_.manager, second);
  EXPECT_EQ(first.str(), second.str());
  EXPECT_NE(first.str().find("в заново открытом справочнике: «" + name + " (по заявке)»"), std::string::npos) << first.str();
  EXPECT_EQ(Stored(kStoredName), name);
  EXPECT_EQ(Stored("select count(*) from LayerData where LayerRef = 1"), codes);
  EXPECT_EQ(std::stoi(Stored("select count(*) from NSI_REQUESTS where REQUEST_NO > 1 and AcceptDate is not null")),
            std::stoi(rounds) + 4);
  EXPECT_EQ(Stored("select coalesce(AcceptDate, '-') from NSI_REQUESTS where REQUEST_NO = 1"), demoRequest);
}

// The codes as they were: the history window rolls the handbook back over the changes accepted
// after the day typed, the acceptance of the demo's request (today) among them, and tells what
// changed since; a day that is not before today, or no date at all, is refused in the status line.
class CodesHistoryJourney : public RequestJourney {
 protected:
  CodesHistoryJourney() { databaseFile_ = "codes_history.fdb"; }  // counts what was accepted
};

TEST_F(CodesHistoryJourney, TheHistoryShowsTheCodesAsTheyWereBeforeLaterAcceptances) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* accept = MenuItem(window.Window(), "Сп&равочники", "Принять заявку");
  QAction* history = MenuItem(window.Window(), "Сп&равочники", "История кодов…");
  ASSERT_TRUE(accept && history);
  accept->trigger();
  ASSERT_EQ(StatusCaption(window), "Заявка № 1 принята: справочник кодов изменён");
  const std::string renamed = Stored("select STRFIELD01 from LayerData where LayerRef = 1 and STRFIELD00 = '0102'");
  const std::string present0103 = Stored("select STRFIELD01 from LayerData where LayerRef = 1 and STRFIELD00 = '0103'");

  bool seen = false;
  OnNextModal([&](QWidget& form) {
    seen = true;
    auto* grid = dynamic_cast<TCoolGrid*>(TControl::Of(form.findChild<QWidget*>(kCodesHistoryGridName)));
    auto* date = form.findChild<QLineEdit*>(kCodesHistoryDateName);
    auto* status = dynamic_cast<TPanel*>(TControl::Of(form.findChild<QWidget*>(kCodesHistoryStatusName)));
    ASSERT_TRUE(grid && date && status);
    const auto nameOf = [&](const char* code) {
      const int row = RowWhere(*grid, "Код", code);
      QAbstractItemModel* model = grid->View()->model();
      return row < 0 ? QString("<нет>") : model->data(model->index(row, SectionOf(*grid, "Наименование"))).toString();
    };
    const auto showDay = [&](const QString& day) {
      date->selectAll();
      QTest::keyClicks(date, day);
      QTest::keyClick(date, Qt::Key_Return);
      QApplication::processEvents();
    };
    // Yesterday: today's acceptance rolled back, the code it added not there yet.
    EXPECT_EQ(nameOf("0102"), "Функционирование высшего должностного лица");
    EXPECT_EQ(nameOf("0114"), "<нет>");
    EXPECT_EQ(nameOf("0103").toStdString(), present0103);
    EXPECT_THAT(status->Caption().toStdString(), ::testing::EndsWith("изменены позже 1, добавлены позже 0, удалены позже 0"));

    showDay("01.02.2026");
    EXPECT_EQ(status->Caption().toStdString(), "Коды на 01.02.2026: изменены позже 2, добавлены позже 0, удалены позже 0");
    const QString before0103 = "Функционирование законодательных (представительных) органов государственной власти";
    EXPECT_EQ(nameOf("0103"), before0103);
    const int row = RowWhere(*grid, "Код", "0103");
    ASSERT_GE(row, 0);
    QAbstractItemModel* model = grid->View()->model();
    const QModelIndex name = model->index(row, SectionOf(*grid, "Наименование"));
    EXPECT_THAT(model->data(name, Qt::ToolTipRole).toString().toStdString(),
                ::testing::HasSubstr("Текущее значение: \r\n" + present0103));
    ClickCell(*grid, row, "Наименование");
    form.grab().save(Png("journey_codes_history.png"));

    for (const QString& refused : {QString("31.12.2099"), QString("32.13.2026")}) {
      showDay(refused);
      EXPECT_THAT(status->Caption().toStdString(), ::testing::Not(::testing::StartsWith("Коды на"))) << refused.toStdString();
      EXPECT_EQ(nameOf("0103"), before0103) << "a refused day leaves the shown day";
    }
    form.close();
  });
  const QWidgetList windowsBefore = QApplication::topLevelWidgets();
  history->trigger();
  EXPECT_TRUE(seen);
  EXPECT_THAT(WindowsLeftSince(windowsBefore), ::testing::IsEmpty()) << "the window went as it closed";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(Stored("select STRFIELD01 from LayerData where LayerRef = 1 and STRFIELD00 = '0102'"), renamed)
      << "the history changes nothing stored";
}

// The comparison closes every open request on the codes, request 1 among them, which the history
// journey accepts: a database of its own.
class RequestComparisonJourney : public RequestJourney {
 protected:
  RequestComparisonJourney() { databaseFile_ = "request_comparison.fdb"; }
};

// The administrator compares the three open requests on the codes (request 1 of no personal
// account among them): the stored record of 0409 heads its competing renames, folded under it; he
// unfolds it, ticks the second request's rename and the added code 0410, and accepts: the handbook
// takes exactly those, and the requests are closed and saved with the decisions ticked, the
// changes accepted dated.
TEST_F(RequestComparisonJourney, TheAdministratorTakesOneOfTwoCompetingRenames) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* compare = MenuItem(window.Window(), "Сп&равочники", "Сравнить заявки…");
  ASSERT_TRUE(compare);
  bool seen = false;
  OnNextModal([&](QWidget& form) {
    seen = true;
    auto* grid = dynamic_cast<TCoolGrid*>(TControl::Of(form.findChild<QWidget*>(kRequestComparisonGridName)));
    auto* status = dynamic_cast<TPanel*>(TControl::Of(form.findChild<QWidget*>(kRequestComparisonStatusName)));
    QWidget* accept = form.findChild<QWidget*>(kRequestComparisonAcceptName);
    ASSERT_TRUE(grid && status && accept);
    QAbstractItemModel* model = grid->View()->model();
    const auto text = [&](int row, const char* field) {
      return model->data(model->index(row, SectionOf(*grid, field))).toString();
    };
    EXPECT_EQ(status->Caption().toStdString(), "Сравниваются заявки: 3; отметьте в «Выбор» изменения, которые принять");
    ASSERT_EQ(model->rowCount(), 4) << "each renamed code, folded, and each added one";
    EXPECT_EQ(text(1, "Код"), "0114");
    EXPECT_EQ(text(1, "НомерЗаявки"), "1");
    EXPECT_EQ(text(3, "Код"), "0410");
    EXPECT_EQ(text(3, "НомерЗаявки"), "4");

    // The sign of the tree cell unfolds the renamed code's competing changes.
    const QModelIndex sign = model->index(RowWhere(*grid, "Код", "0409"), SectionOf(*grid, "_AutoGroupDataNote"));
    QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->View()->visualRect(sign).topLeft() + QPoint(3, 5));
    QApplication::processEvents();
    ASSERT_EQ(model->rowCount(), 6) << "the result heading 0409's two renames among the rest";
    int second = -1;
    for (int row = 0; row < model->rowCount(); ++row)
      if (text(row, "Код") == "0409" && text(row, "НомерЗаявки") == "4") second = row;
    ASSERT_GE(second, 0);
    EXPECT_EQ(text(second, "Наименование"), "Дорожное хозяйство и транспортная инфраструктура");
    // A click on the box ticks it.
    const auto tick = [&](int row) {
      ClickCell(*grid, row, "Выбор");
      QApplication::processEvents();
      EXPECT_EQ(model->data(model->index(row, SectionOf(*grid, "Выбор")), Qt::CheckStateRole).toInt(), Qt::Checked);
    };
    tick(second);
    tick(RowWhere(*grid, "Код", "0410"));
    form.grab().save(Png("journey_request_comparison.png"));

    QTest::mouseClick(accept, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(status->Caption().toStdString(), "Выбранные изменения приняты в справочник; сравниваемые заявки закрыты");
    EXPECT_FALSE(accept->isEnabled());
    form.close();
  });
  const QWidgetList windowsBefore = QApplication::topLevelWidgets();
  compare->trigger();
  EXPECT_TRUE(seen);
  EXPECT_THAT(WindowsLeftSince(windowsBefore), ::testing::IsEmpty()) << "the window went as it closed";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(Stored("select STRFIELD01 from LayerData where LayerRef = 1 and STRFIELD00 = '0409'"),
            "Дорожное хозяйство и транспортная инфраструктура");
  EXPECT_EQ(Stored("select STRFIELD01 from LayerData where LayerRef = 1 and STRFIELD00 = '0410'"), "Связь и информатика");
  EXPECT_EQ(Stored("select count(*) from NSI_REQUESTS where REQUEST_NO in (1, 3, 4) and AcceptDate is not null"), "3");
  // The decisions went with the requests: the rename chosen and the added code, both dated.
  EXPECT_EQ(Stored("select count(*) from NSI_CHANGES where DECISION = 1 and ACCEPT_DATE is not null and ID in (34135, 34137)"),
            "2");
  EXPECT_EQ(Stored("select count(*) from NSI_CHANGES where ACCEPT_DATE is not null and ID in (1, 2, 34133)"), "0");

  // Nothing is left to compare.
  bool again = false;
  OnNextModal([&](QWidget& form) {
    again = true;
    auto* status = dynamic_cast<TPanel*>(TControl::Of(form.findChild<QWidget*>(kRequestComparisonStatusName)));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Caption().toStdString(), "Для сравнения нужны две открытые заявки на коды");
    EXPECT_FALSE(form.findChild<QWidget*>(kRequestComparisonAcceptName)->isEnabled());
    form.close();
  });
  compare->trigger();
  EXPECT_TRUE(again);
}
