// The journeys through «Сервис» to the amendment screens: the amendments table of the plan year
// with its limits panel (an amount typed into an operation's column moves the limits and is stored
// as the operation's row; one not saved is asked about on closing), and the split grid of a code's lines by quarter (opening a line shows
// its quarters, a quarter typed moves the remainder and its colour).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "amendments/qt/uTruncTableDialogs.h"
#include "demo/tests/uDemoJourneyTest.h"
#include "demo/uDemoAmendmentCommands.h"
#include "demo/uDemoAmendmentsTable.h"
#include "demo/uDemoSplitGrid.h"
#include "registers/uBalanceTable.h"
#include "platform/zelmar5/db/uFbConnection.h"

using namespace mv;

namespace {

// A number as a grid shows it ("1 234,50"), read back.
double Number(QString text) {
  text.remove(QChar(' ')).remove(QChar(0xA0)).replace(',', '.');
  return text.toDouble();
}

QString Cell(TCoolGrid& grid, int row, const std::string& fieldName) {
  QAbstractItemModel* model = grid.View()->model();
  return model->data(model->index(row, SectionOf(grid, fieldName))).toString();
}

TCoolGrid* GridNamed(QWidget& form, const char* name) {
  return dynamic_cast<TCoolGrid*>(TControl::Of(form.findChild<QWidget*>(name)));
}

// The grid of the form other than `main`: the limits panel's.
TCoolGrid* OtherGrid(QWidget& form, TCoolGrid& main) {
  for (QWidget* widget : form.findChildren<QWidget*>())
    if (auto* grid = dynamic_cast<TCoolGrid*>(TControl::Of(widget)); grid && grid != &main) return grid;
  return nullptr;
}

void ClickButton(QWidget& form, const char* name) {
  QWidget* button = form.findChild<QWidget*>(name);
  ASSERT_TRUE(button && button->isVisible()) << name;
  QTest::mouseClick(button, Qt::LeftButton);
  QApplication::processEvents();
}

QString StatusOf(QWidget& form) {
  auto* panel = dynamic_cast<TPanel*>(TControl::Of(form.findChild<QWidget*>(kAmendmentsTableStatusName)));
  return panel ? panel->Caption() : QString();
}

// The background the grid gives a cell, as a Qt colour.
QColor Background(TCoolGrid& grid, int row, const std::string& fieldName) {
  QAbstractItemModel* model = grid.View()->model();
  return model->data(model->index(row, SectionOf(grid, fieldName)), Qt::BackgroundRole).value<QColor>();
}

}  // namespace

// The amendments table writes operation rows: a database of its own.
class AmendmentJourney : public DemoJourney {
 protected:
  AmendmentJourney() { databaseFile_ = "amendments.fdb"; }
  double Stored(const std::string& select) {
    FbConnection db = FbConnection::AttachDatabase({options_.database, "", ""});
    return QueryValue(db, select).AsDouble();
  }
  std::string StoredText(const std::string& select) {
    FbConnection db = FbConnection::AttachDatabase({options_.database, "", ""});
    return QueryValue(db, select).AsString();
  }
};

TEST_F(AmendmentJourney, TheAmendmentsTableMovesTheLimitsAndStoresATypedAmount) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* item = MenuItem(window.Window(), "С&ервис", "Таблица поправок…");
  ASSERT_TRUE(item);
  const char* kLineAmount = "select AMOUNT from DEMO_EXPENSES where CODE = '0102' and YEAR_NO = 2026 and KIND = 1";
  const double lineBefore = Stored(kLineAmount);
  const double linesBefore = Stored("select count(*) from DEMO_EXPENSES");
  bool seen = false;
  OnNextModal([&](QWidget& form) {
    seen = true;
    TCoolGrid* lines = GridNamed(form, kAmendmentsTableGridName);
    ASSERT_TRUE(lines);
    ASSERT_GE(SectionOf(*lines, "Сумма_opd_102"), 0) << "the column of the operation on the lines";
    ASSERT_GE(SectionOf(*lines, "_op_sumСумма_102"), 0) << "its running result";
    const int row = RowWhere(*lines, "КБК", "0102");
    ASSERT_GE(row, 0);
    EXPECT_EQ(Number(Cell(*lines, row, "Сумма_opd_102")), 250000) << "the operation's stored row";
    const double amount = Number(Cell(*lines, row, "Сумма"));
    EXPECT_EQ(Number(Cell(*lines, row, "_op_sumСумма_102")), amount + 250000);

    ClickButton(form, "buttonLimits");
    ClickButton(form, "buttonRefresh");
    TCoolGrid* limits = OtherGrid(form, *lines);
    ASSERT_TRUE(limits);
    ASSERT_TRUE(limits->Widget()->isVisible()) << "the panel shown";
    ASSERT_EQ(ColumnTexts(*limits, "Год"), QStringList{"2026"});
    const double rest = Number(ColumnTexts(*limits, "Остаток").front());
    EXPECT_EQ(rest, Number(ColumnTexts(*limits, "Доходы").front()) + Number(ColumnTexts(*limits, "Источники").front()) -
                        Number(ColumnTexts(*limits, "Расходы").front()));

    ClickCell(*lines, row, "Сумма_opd_102");
    TypeOnCell(*lines, "300000");
    EXPECT_EQ(Number(Cell(*lines, row, "_op_sumСумма_102")), amount + 300000) << "the chain follows the typed amount";
    ClickButton(form, "buttonRefresh");
    EXPECT_EQ(Number(ColumnTexts(*limits, "Остаток").front()), rest - 50000) << "the limits follow the lines";
    QTest::keyClick(lines->View(), Qt::Key_Home);  // back to the line's code, as the picture shows it
    SaveWithDialog(window.Window(), form, Png("journey_amendments_table.png"));

    QTest::keySequence(&form, QKeySequence::Save);
    QApplication::processEvents();
    EXPECT_EQ(StatusOf(form), "Суммы операций сохранены");

    // An amount typed and not saved: closing asks first; «Отмена» keeps the window, «ОК» drops it.
    ClickCell(*lines, row, "Сумма_opd_102");
    TypeOnCell(*lines, "1");
    QString asked;
    const auto answer = [&](bool agree) {
      OnNextModal(
          [&asked, agree](QWidget& question) {
            auto* dialog = dynamic_cast<TUserAgreementForm*>(TControl::Of(&question));
            ASSERT_TRUE(dialog) << "the table's own question";
            asked = dialog->Caption();
            QTest::mouseClick((agree ? dialog->okButton : dialog->cancelButton)->Widget(), Qt::LeftButton);
          },
          &form);
    };
    answer(false);
    form.close();
    EXPECT_EQ(asked, "  Внимание!");
    EXPECT_TRUE(form.isVisible()) << "kept after «Отмена»";
    answer(true);
    form.close();
  });
  item->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(Stored("select AMOUNT from DEMO_OPERATION_LINES where ID = 28421"), 300000) << "the saved amount, not the dropped one";
  EXPECT_EQ(Stored("select count(*) from DEMO_OPERATION_LINES where OPERATION_ID = 102"), 2) << "the typed amount went into the existing row";
  EXPECT_EQ(Stored(kLineAmount), lineBefore) << "the line itself is not changed by its amendment";
  EXPECT_EQ(Stored("select count(*) from DEMO_EXPENSES"), linesBefore);
}

// The request and operation commands of the window's tool bar act on the focused column: an
// operation added after the column's one, moved before it and deleted again, each stored and shown
// at once; the column's title tells the operation's note.
TEST_F(AmendmentJourney, TheToolBarAddsMovesAndDeletesAnOperationOfTheFocusedColumn) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* item = MenuItem(window.Window(), "С&ервис", "Таблица поправок…");
  ASSERT_TRUE(item);
  const auto number = [&](const char* rid) {
    return Stored(std::string("select OPNUM from DEMO_AMENDMENT_OPERATIONS where RID = ") + rid);
  };
  const char* kAdded = "(select RID from DEMO_AMENDMENT_OPERATIONS where NAME_ = 'Dotatsiya 2026')";
  const auto enabled = [](QWidget& form, const char* name) {
    QWidget* button = form.findChild<QWidget*>(name);
    return button && button->isEnabled();
  };
  bool seen = false;
  OnNextModal([&](QWidget& form) {
    seen = true;
    TCoolGrid* lines = GridNamed(form, kAmendmentsTableGridName);
    ASSERT_TRUE(lines);
    const QString tip = lines->View()->model()->headerData(SectionOf(*lines, "Сумма_opd_102"), Qt::Horizontal,
                                                            Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains("Примечание: По письму главы от 12.03")) << tip.toStdString();
    EXPECT_FALSE(enabled(form, kAppendOperationButtonName)) << "no column focused yet";

    int row = RowWhere(*lines, "КБК", "0102");
    ASSERT_GE(row, 0);
    ClickCell(*lines, row, "Сумма_opd_102");
    EXPECT_EQ(StatusOf(form), "");
    EXPECT_TRUE(enabled(form, kAppendOperationButtonName));
    EXPECT_TRUE(enabled(form, kDeleteOperationButtonName));
    EXPECT_FALSE(enabled(form, kOperationRightButtonName)) << "the last operation of its block";
    EXPECT_FALSE(enabled(form, kRequestLeftButtonName)) << "the only request";
    // The lines the amendment's operations add are pending in the table: each command asks first.
    int agreed = 0;
    const auto agree = [&](std::function<void()> then = {}) {
      OnNextModal(
          [&agreed, then](QWidget& question) {
            auto* dialog = dynamic_cast<TUserAgreementForm*>(TControl::Of(&question));
            ASSERT_TRUE(dialog) << "the table's own question";
            ++agreed;
            if (then) then();
            QTest::mouseClick(dialog->okButton->Widget(), Qt::LeftButton);
          },
          &form);
    };
    QString asked;
    agree([&] {
      OnNextModal(
          [&asked](QWidget& shown) {
            auto* dialog = dynamic_cast<TOperationNameForm*>(TControl::Of(&shown));
            ASSERT_TRUE(dialog) << "the operation's name is asked";
            asked = dialog->Caption();
            QTest::keyClicks(dialog->nameEdit->Widget(), "Dotatsiya 2026");
            QTest::mouseClick(dialog->okButton->Widget(), Qt::LeftButton);
          },
          &form);
    });
    ClickButton(form, kAppendOperationButtonName);
    EXPECT_EQ(agreed, 1);
    EXPECT_EQ(asked, "Введите имя операции");
    EXPECT_EQ(StatusOf(form), "") << StatusOf(form).toStdString();
    const int64_t added = static_cast<int64_t>(Stored(std::string("select RID from DEMO_AMENDMENT_OPERATIONS where NAME_ = 'Dotatsiya 2026'")));
    ASSERT_GT(added, 0) << "stored";
    EXPECT_EQ(number(kAdded), 4) << "after the request's last operation (103, of the balancing table's lines)";
    const std::string addedColumn = "Сумма_opd_" + std::to_string(added);
    lines = GridNamed(form, kAmendmentsTableGridName);
    ASSERT_TRUE(lines);
    ASSERT_GE(SectionOf(*lines, addedColumn), 0) << "shown at once";
    EXPECT_GT(SectionOf(*lines, addedColumn), SectionOf(*lines, "Сумма_opd_102"));
    row = RowWhere(*lines, "КБК", "0102");
    ClickCell(*lines, row, addedColumn);
    SaveWithDialog(window.Window(), form, Png("journey_amendments_commands.png"));

    // The request's operations are numbered together, those of other layers among them: the first
    // move passes operation 103, which this table does not show.
    ASSERT_TRUE(enabled(form, kOperationLeftButtonName));
    agree();
    ClickButton(form, kOperationLeftButtonName);
    EXPECT_EQ(number(kAdded), 3);
    EXPECT_EQ(number("103"), 4);
    ASSERT_TRUE(enabled(form, kOperationLeftButtonName));
    agree();
    ClickButton(form, kOperationLeftButtonName);
    EXPECT_EQ(number(kAdded), 2);
    EXPECT_EQ(number("102"), 3) << "the two exchanged their numbers";
    lines = GridNamed(form, kAmendmentsTableGridName);
    ASSERT_TRUE(lines);
    EXPECT_LT(SectionOf(*lines, addedColumn), SectionOf(*lines, "Сумма_opd_102")) << "shown before it";

    ASSERT_TRUE(enabled(form, kDeleteOperationButtonName)) << "the moved operation's column stays focused";
    agree();
    ClickButton(form, kDeleteOperationButtonName);
    EXPECT_EQ(agreed, 4);
    EXPECT_EQ(Stored("select count(*) from DEMO_AMENDMENT_OPERATIONS where NAME_ = 'Dotatsiya 2026'"), 0);
    EXPECT_EQ(number("101"), 1);
    EXPECT_EQ(number("102"), 2) << "the rest renumbered";
    EXPECT_EQ(number("103"), 3);
    lines = GridNamed(form, kAmendmentsTableGridName);
    ASSERT_TRUE(lines);
    EXPECT_LT(SectionOf(*lines, addedColumn), 0);
    EXPECT_GE(SectionOf(*lines, "Сумма_opd_102"), 0);
    agree();
    form.close();
  });
  item->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AmendmentJourney, TheSplitGridShowsEachLineWithItsQuartersAndRemainder) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* item = MenuItem(window.Window(), "С&ервис", "Расщепление по кварталам…");
  ASSERT_TRUE(item);
  const int64_t lines = static_cast<int64_t>(Stored("select count(*) from DEMO_EXPENSES where CODE = '0102'"));
  const char* kQuarters = "select count(*) || ':' || sum(MONEYFIELD00) from LayerData where LayerRef = 4";
  const std::string quartersBefore = StoredText(kQuarters);
  bool seen = false;
  OnNextModal([&](QWidget& form) {
    seen = true;
    TCoolGrid* grid = GridNamed(form, kSplitGridName);
    ASSERT_TRUE(grid);
    QAbstractItemModel* model = grid->View()->model();
    EXPECT_EQ(model->rowCount(), 2 * lines) << "a header and a remainder per line, the quarters closed";
    const QColor green = ColorOfWindowsValue(BalanceColor::LightGreen);
    EXPECT_EQ(Number(Cell(*grid, 1, "Сумма")), 0) << "the quarters add up to the line";
    EXPECT_EQ(Background(*grid, 1, "Сумма"), green);

    // The node beside the first line opens its quarters.
    const QModelIndex node = model->index(0, 0);
    QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, grid->View()->visualRect(node).topLeft() + QPoint(5, 5));
    QApplication::processEvents();
    ASSERT_EQ(model->rowCount(), 2 * lines + 4);
    const double quarter = Number(Cell(*grid, 1, "Сумма"));
    ClickCell(*grid, 1, "Сумма");
    TypeOnCell(*grid, QString::number(static_cast<int64_t>(quarter) + 1000));
    EXPECT_EQ(Number(Cell(*grid, 5, "Сумма")), -1000) << "the remainder gives the difference";
    EXPECT_EQ(Background(*grid, 5, "Сумма"), ColorOfWindowsValue(BalanceColor::LightRed)) << "and turns red";
    SaveWithDialog(window.Window(), form, Png("journey_split_grid.png"));

    const double second = Number(Cell(*grid, 2, "Сумма"));
    ClickCell(*grid, 2, "Сумма");
    TypeOnCell(*grid, QString::number(static_cast<int64_t>(second) - 1000));
    EXPECT_EQ(Number(Cell(*grid, 5, "Сумма")), 0) << "moved from the second quarter, nothing remains";
    EXPECT_EQ(Background(*grid, 5, "Сумма"), green);
    form.close();
  });
  item->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(StoredText(kQuarters), quartersBefore) << "the window stores nothing";
}
