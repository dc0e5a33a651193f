// The journeys through «Сервис» to the amendment screens: the amendments table of the plan year
// with its limits panel (an amount typed into an operation's column moves the limits and is stored
// as the operation's row; one not saved is asked about on closing), its tool bar's commands on
// operations, requests (added, accepted, rejected) and indexings, its insertion mode (a line
// added becomes one row of the operation it carries an amount in), and the split grid of a code's
// lines by quarter (opening a line shows its quarters, a quarter typed moves the remainder and its
// colour).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>

#include "amendments/qt/uTruncTableDialogs.h"
#include "amendments/qt/uTruncTableIndexingDialog.h"
#include "amendments/uTruncTableInsertedLines.h"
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
  // Spaces and no-break spaces are the thousands separators and the comma is the decimal one, so
  // "1 234,50" becomes "1234.50" before the conversion. Text that is not a number, an empty cell
  // included, gives 0.
  text.remove(QChar(' ')).remove(QChar(0xA0)).replace(',', '.');
  return text.toDouble();
}

// Reads the model's display text, so the checks compare what the user sees and not the stored
// value. SectionOf is negative for a column the grid lacks, hence the checks on it where a column
// may be absent.
QString Cell(TCoolGrid& grid, int row, const std::string& fieldName) {
  QAbstractItemModel* model = grid.View()->model();
  return model->data(model->index(row, SectionOf(grid, fieldName))).toString();
}

// The cast gives null when the control under that name is of another kind, so the callers assert
// the result before using it.
TCoolGrid* GridNamed(QWidget& form, const char* name) {
  return dynamic_cast<TCoolGrid*>(TControl::Of(form.findChild<QWidget*>(name)));
}

// The grid of the form other than `main`: the limits panel's.
TCoolGrid* OtherGrid(QWidget& form, TCoolGrid& main) {
  // Hidden widgets are searched too, so the caller checks that the panel is visible. If the form
  // held several other grids, the first one found would be returned.
  for (QWidget* widget : form.findChildren<QWidget*>())
    if (auto* grid = dynamic_cast<TCoolGrid*>(TControl::Of(widget)); grid && grid != &main) return grid;
  return nullptr;
}

// A failed assertion leaves this helper but not the test that called it: the failure is recorded
// and the caller goes on.
void ClickButton(QWidget& form, const char* name) {
  QWidget* button = form.findChild<QWidget*>(name);
  ASSERT_TRUE(button && button->isVisible()) << name;
  QTest::mouseClick(button, Qt::LeftButton);
  // Lets the work the click has queued run before the caller looks at the form again.
  QApplication::processEvents();
}

// A control that is no panel reads as an empty string, the same as a panel without text.
QString StatusOf(QWidget& form) {
  auto* panel = dynamic_cast<TPanel*>(TControl::Of(form.findChild<QWidget*>(kAmendmentsTableStatusName)));
  return panel ? panel->Caption() : QString();
}

// The background the grid gives a cell, as a Qt colour.
QColor Background(TCoolGrid& grid, int row, const std::string& fieldName) {
  // Without a background in the model the result is an invalid colour, which equals none of the
  // expected ones.
  QAbstractItemModel* model = grid.View()->model();
  return model->data(model->index(row, SectionOf(grid, fieldName)), Qt::BackgroundRole).value<QColor>();
}

// Closes the table's window, agreeing when it asks first.
void CloseAgreeing(QWidget& form) {
  // The handler has to be set before close(), because the question is shown and answered inside
  // that call. A modal window of another kind is left without a click.
  OnNextModal(
      [](QWidget& question) {
        if (auto* agreement = dynamic_cast<TUserAgreementForm*>(TControl::Of(&question)))
          QTest::mouseClick(agreement->okButton->Widget(), Qt::LeftButton);
      },
      &form);
  form.close();
}

}  // namespace

// The amendments table writes operation rows: a database of its own.
class AmendmentJourney : public DemoJourney {
 protected:
  AmendmentJourney() { databaseFile_ = "amendments.fdb"; }
  // Attaches a connection of its own for the query, so it sees what the window has committed and
  // not what is still pending there. Ids and counts come back as double too, which holds whole
  // numbers of this size exactly; callers cast them back where they need an id.
  double Stored(const std::string& select) {
    FbConnection db = FbConnection::AttachDatabase({options_.database, "", ""});
    return QueryValue(db, select).AsDouble();
  }
  // Serves the checks that join several columns with ':' in the select, so that one comparison
  // covers a whole row. A null in such a chain makes the whole text null in SQL, so a column left
  // unfilled fails the comparison as well.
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
  // Set inside the handler and checked at the end: if the window did not open, none of the checks
  // in the handler would run and the test would otherwise pass without them.
  bool seen = false;
  // Set before the menu item is triggered, since trigger() returns only after the modal window has
  // closed. The checks therefore run inside that call, and the locals captured by reference are
  // still alive.
  OnNextModal([&](QWidget& form) {
    seen = true;
    TCoolGrid* lines = GridNamed(form, kAmendmentsTableGridName);
    ASSERT_TRUE(lines);
    ASSERT_GE(SectionOf(*lines, "Сумма_opd_102"), 0) << "the column of the operation on the lines";
    ASSERT_GE(SectionOf(*lines, "_op_sumСумма_102"), 0) << "its running result";
    const int row = RowWhere(*lines, "КБК", "0102");
    ASSERT_GE(row, 0);
    EXPECT_EQ(Number(Cell(*lines, row, "Сумма_opd_102")), 250000) << "the operation's stored row";
    // The running column shows the line's amount with the operation added, so it must differ from
    // "Сумма" by exactly the operation's 250000.
    const double amount = Number(Cell(*lines, row, "Сумма"));
    EXPECT_EQ(Number(Cell(*lines, row, "_op_sumСумма_102")), amount + 250000);

    ClickButton(form, "buttonLimits");
    ClickButton(form, "buttonRefresh");
    TCoolGrid* limits = OtherGrid(form, *lines);
    ASSERT_TRUE(limits);
    ASSERT_TRUE(limits->Widget()->isVisible()) << "the panel shown";
    ASSERT_EQ(ColumnTexts(*limits, "Год"), QStringList{"2026"});
    const double rest = Number(ColumnTexts(*limits, "Остаток").front());
    // Income plus sources less expenses gives the remainder, so a larger expense has to lower it
    // by the same sum.
    EXPECT_EQ(rest, Number(ColumnTexts(*limits, "Доходы").front()) + Number(ColumnTexts(*limits, "Источники").front()) -
                        Number(ColumnTexts(*limits, "Расходы").front()));

    ClickCell(*lines, row, "Сумма_opd_102");
    TypeOnCell(*lines, "300000");
    EXPECT_EQ(Number(Cell(*lines, row, "_op_sumСумма_102")), amount + 300000) << "the chain follows the typed amount";
    ClickButton(form, "buttonRefresh");
    // The operation went from 250000 to 300000; these 50000 of additional expense come off the
    // remainder once the panel is refreshed.
    EXPECT_EQ(Number(ColumnTexts(*limits, "Остаток").front()), rest - 50000) << "the limits follow the lines";
    QTest::keyClick(lines->View(), Qt::Key_Home);  // back to the line's code, as the picture shows it
    SaveWithDialog(window.Window(), form, Png("journey_amendments_table.png"));

    // Makes 300000 the stored amount. The 1 typed further down is the edit that has to be lost.
    QTest::keySequence(&form, QKeySequence::Save);
    QApplication::processEvents();
    EXPECT_EQ(StatusOf(form), "Суммы операций сохранены");

    // An amount typed and not saved: closing asks first; «Отмена» keeps the window, «ОК» drops it.
    ClickCell(*lines, row, "Сумма_opd_102");
    TypeOnCell(*lines, "1");
    QString asked;
    // Prepares the reply to one question, so it is called again before the second close(). The
    // caption kept in `asked` shows that the question really appeared, and that the window did not
    // stay open for another reason.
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
  // Taken while the demo window is already shown, so that window does not count as left over.
  // Hidden top-level widgets are listed as well, which means the closed dialogs must be destroyed
  // and not just hidden.
  const QWidgetList windowsBefore = QApplication::topLevelWidgets();
  item->trigger();
  EXPECT_TRUE(seen);
  EXPECT_THAT(WindowsLeftSince(windowsBefore), ::testing::IsEmpty()) << "the window and its dialogs went as they closed";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Read after the window has closed: 300000 comes from the save, while the discarded edit would
  // have left 1.
  EXPECT_EQ(Stored("select AMOUNT from DEMO_OPERATION_LINES where ID = 28421"), 300000) << "the saved amount, not the dropped one";
  // A save that inserted a row instead of updating the existing one would raise this count to 3.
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
  // The argument is pasted into the select, so it can be an id such as "102" or the subselect in
  // kAdded, which finds the new operation by its name.
  const auto number = [&](const char* rid) {
    return Stored(std::string("select OPNUM from DEMO_AMENDMENT_OPERATIONS where RID = ") + rid);
  };
  const char* kAdded = "(select RID from DEMO_AMENDMENT_OPERATIONS where NAME_ = 'Dotatsiya 2026')";
  // False for a missing button as well as for a disabled one.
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

    // Not const, because the row is looked up again after a command has reloaded the table.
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
    // Answers the table's question and counts it. `then` runs before the click on OK, because the
    // command goes on as soon as the question closes and the handler of the next dialog must
    // already be waiting. It is captured by value, as the handler runs after this lambda has
    // returned.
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
    // Returns after both dialogs have been answered, so the results can be read directly below.
    ClickButton(form, kAppendOperationButtonName);
    EXPECT_EQ(agreed, 1);
    EXPECT_EQ(asked, "Введите имя операции");
    EXPECT_EQ(StatusOf(form), "") << StatusOf(form).toStdString();
    const int64_t added = static_cast<int64_t>(Stored(std::string("select RID from DEMO_AMENDMENT_OPERATIONS where NAME_ = 'Dotatsiya 2026'")));
    ASSERT_GT(added, 0) << "stored";
    // The request holds 101, 102 and 103 under the numbers 1 to 3, so the added operation gets 4.
    EXPECT_EQ(number(kAdded), 4) << "after the request's last operation (103, of the balancing table's lines)";
    const std::string addedColumn = "Сумма_opd_" + std::to_string(added);
    // Looked up again, as a command may replace the grid and the earlier pointer is not relied on
    // after it.
    lines = GridNamed(form, kAmendmentsTableGridName);
    ASSERT_TRUE(lines);
    ASSERT_GE(SectionOf(*lines, addedColumn), 0) << "shown at once";
    // Compares the places of the columns in the grid: the added one must stand to the right of the
    // column that was focused.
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
    // Set anew for the second move, since each handler answers one question and each command asks
    // again.
    agree();
    ClickButton(form, kOperationLeftButtonName);
    // The order is now 101, the added operation, 102, 103 under the numbers 1 to 4. Deleting the
    // second one has to close the gap, which the checks on 101, 102 and 103 below confirm.
    EXPECT_EQ(number(kAdded), 2);
    EXPECT_EQ(number("102"), 3) << "the two exchanged their numbers";
    lines = GridNamed(form, kAmendmentsTableGridName);
    ASSERT_TRUE(lines);
    EXPECT_LT(SectionOf(*lines, addedColumn), SectionOf(*lines, "Сумма_opd_102")) << "shown before it";

    ASSERT_TRUE(enabled(form, kDeleteOperationButtonName)) << "the moved operation's column stays focused";
    agree();
    ClickButton(form, kDeleteOperationButtonName);
    // One agreement for the addition, two for the moves and one for the deletion.
    EXPECT_EQ(agreed, 4);
    EXPECT_EQ(Stored("select count(*) from DEMO_AMENDMENT_OPERATIONS where NAME_ = 'Dotatsiya 2026'"), 0);
    EXPECT_EQ(number("101"), 1);
    EXPECT_EQ(number("102"), 2) << "the rest renumbered";
    EXPECT_EQ(number("103"), 3);
    lines = GridNamed(form, kAmendmentsTableGridName);
    ASSERT_TRUE(lines);
    // A negative section means the column is gone from the grid, not merely moved.
    EXPECT_LT(SectionOf(*lines, addedColumn), 0);
    EXPECT_GE(SectionOf(*lines, "Сумма_opd_102"), 0);
    // The lines added by the amendment are still pending, so closing the window asks once more.
    agree();
    form.close();
  });
  const QWidgetList windowsBefore = QApplication::topLevelWidgets();
  item->trigger();
  EXPECT_TRUE(seen);
  EXPECT_THAT(WindowsLeftSince(windowsBefore), ::testing::IsEmpty()) << "the window and its dialogs went as they closed";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A request added from the window's tool bar: the dialog refuses letters in the account and
// accounts the handbook does not offer; a request confirmed is stored with its first operation and
// shown as a block at once, then accepted through the requests' workflow (a second acceptance
// finds no jump and changes nothing), and the other request rejected.
TEST_F(AmendmentJourney, TheToolBarAddsARequestAndAcceptsOrRejectsItThroughTheWorkflow) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* item = MenuItem(window.Window(), "С&ервис", "Таблица поправок…");
  ASSERT_TRUE(item);
  const char* kRequests = "select count(*) from DEMO_AMENDMENT_REQUESTS";
  // Counts are compared with their values before the window opened, so the test does not depend on
  // how many requests and operations the demo data holds.
  const double requestsBefore = Stored(kRequests);
  const double operationsBefore = Stored("select count(*) from DEMO_AMENDMENT_OPERATIONS");
  const auto enabled = [](QWidget& form, const char* name) {
    QWidget* button = form.findChild<QWidget*>(name);
    return button && button->isEnabled();
  };
  bool seen = false;
  OnNextModal([&](QWidget& form) {
    seen = true;
    TCoolGrid* lines = GridNamed(form, kAmendmentsTableGridName);
    ASSERT_TRUE(lines);
    int row = RowWhere(*lines, "КБК", "0102");
    ASSERT_GE(row, 0);
    ClickCell(*lines, row, "Сумма_opd_102");
    ASSERT_TRUE(enabled(form, kAppendRequestButtonName));
    ASSERT_TRUE(enabled(form, kAcceptRequestButtonName));
    ASSERT_TRUE(enabled(form, kRejectRequestButtonName));

    // The table's question first (its lines are pending), then the request's dialog, filled by
    // `fill` before «OK» or «Cancel».
    const auto addRequest = [&](std::function<void(TAppendModificationForm&)> fill, bool confirm) {
      // The two handlers are nested in the order the dialogs appear: the outer answers the table's
      // question, the inner fills the request. `fill` and `confirm` are captured by value because
      // both handlers run after the lambda that set them.
      OnNextModal(
          [&form, fill, confirm](QWidget& question) {
            auto* agreement = dynamic_cast<TUserAgreementForm*>(TControl::Of(&question));
            ASSERT_TRUE(agreement) << "the table's own question";
            OnNextModal(
                [fill, confirm](QWidget& shown) {
                  auto* dialog = dynamic_cast<TAppendModificationForm*>(TControl::Of(&shown));
                  ASSERT_TRUE(dialog) << "the new request is asked for";
                  EXPECT_EQ(dialog->Caption(), "Создание заявки");
                  fill(*dialog);
                  QTest::mouseClick((confirm ? dialog->okButton : dialog->cancelButton)->Widget(), Qt::LeftButton);
                },
                &form);
            // This click lets the command go on to the request's dialog, so the inner handler has
            // to be set before it.
            QTest::mouseClick(agreement->okButton->Widget(), Qt::LeftButton);
          },
          &form);
      ClickButton(form, kAppendRequestButtonName);
    };
    const auto names = [](TAppendModificationForm& dialog) {
      QTest::keyClicks(dialog.reasonEdit->Widget(), "Pismo finorgana");
      QTest::keyClicks(dialog.operationEdit->Widget(), "Dobavlenie 2026");
    };
    const auto account = [](TAppendModificationForm& dialog, const char* typed) {
      // Home puts the cursor on the first digit, so the typed text overwrites the account from its
      // start instead of continuing where the last typing ended.
      QTest::keyClick(dialog.accountEdit->Widget(), Qt::Key_Home);
      QTest::keyClicks(dialog.accountEdit->Widget(), typed);
    };

    // Three ways to end without a request: the dialog cancelled, the account left untouched so
    // that its zeros read as code 0, and a complete number the handbook does not offer.
    const struct {
      const char* typed;     // into the account, from its start
      bool confirm;
      const char* said;
    } refused[] = {
        {"123", false, "Создание заявки отменено."},
        {"", true, "Лицевой счет с кодом 0 отсутствует в справочнике"},
        {"999000001", true, "Лицевой счет с кодом 999000001 отсутствует в справочнике"},  // closed
    };
    for (const auto& c : refused) {
      // Names the case in the failure messages, which would otherwise point at the same lines for
      // all three.
      SCOPED_TRACE(c.said);
      addRequest([&](TAppendModificationForm& dialog) { names(dialog); account(dialog, c.typed); }, c.confirm);
      EXPECT_EQ(StatusOf(form), c.said);
      // Checked in each pass, so a request stored by one refused case is not blamed on a later
      // one.
      EXPECT_EQ(Stored(kRequests), requestsBefore) << "nothing stored";
    }

    QString masked;
    addRequest(
        [&](TAppendModificationForm& dialog) {
          names(dialog);
          account(dialog, "12ab");
          // The digits 1 and 2 replace the first two zeros of the mask, while a and b change
          // nothing, which leaves 120.00.000.0.
          EXPECT_EQ(dialog.accountEdit->Text(), "120.00.000.0") << "letters are refused as they are typed";
          account(dialog, "123456789");
          masked = dialog.accountEdit->Text();
        },
        true);
    EXPECT_EQ(masked, "123.45.678.9");
    EXPECT_EQ(StatusOf(form), "Заявка «Pismo finorgana» добавлена") << StatusOf(form).toStdString();
    EXPECT_EQ(Stored(kRequests), requestsBefore + 1);
    // Begins with a space so that it can follow a select list. The request is found by its reason,
    // since its id is not known before it is stored.
    const std::string added = " from DEMO_AMENDMENT_REQUESTS where REASON = 'Pismo finorgana'";
    EXPECT_EQ(StoredText("select NUM || ':' || ACCOUNT || ':' || AMENDMENT_ID || ':' || DocStateRef" + added), "1:123456789:1:4")
        << "numbered, with its account, in the amendment, a draft";
    EXPECT_GT(Stored("select CREATED" + added), 0) << "dated";
    // The cast to an integer is needed for the text: std::to_string of the double 12 would give
    // "12.000000", which is not wanted in the selects and column names built from the id.
    const std::string request = std::to_string(static_cast<int64_t>(Stored("select RID" + added)));
    EXPECT_EQ(Stored("select count(*) from DEMO_AMENDMENT_OPERATIONS"), operationsBefore + 1);
    // Operations are numbered within their request, so the first one here gets 1 although another
    // request already has operations.
    EXPECT_EQ(StoredText("select OPNUM || ':' || OPTYPE || ':' || ALIAS || ':' || NAME_ || ':' || DESCR_LAYER "
                         "from DEMO_AMENDMENT_OPERATIONS where REQUEST_ID = " + request),
              "1:2:Бюджет.Расходы:Dobavlenie 2026:Демо.СтрокиОпераций")
        << "its first operation, an addition to the lines";
    const std::string operation =
        std::to_string(static_cast<int64_t>(Stored("select RID from DEMO_AMENDMENT_OPERATIONS where REQUEST_ID = " + request)));
    // An operation's column carries the operation's id at the end of its name, so the column to
    // look for can be built from the stored row.
    const std::string column = "Сумма_opd_" + operation;
    lines = GridNamed(form, kAmendmentsTableGridName);
    ASSERT_TRUE(lines);
    ASSERT_GE(SectionOf(*lines, column), 0) << "its block shown at once";

    // Accepting through the workflow: the column's request, whatever row the requests stand on.
    const auto act = [&](const std::string& field, const char* button) {
      // The grid and the row are looked up at each call, as the previous command may have reloaded
      // the table. The click on the cell comes before the button because the focused column
      // decides which request the command acts on.
      lines = GridNamed(form, kAmendmentsTableGridName);
      ASSERT_TRUE(lines);
      ClickCell(*lines, RowWhere(*lines, "КБК", "0102"), field);
      ASSERT_TRUE(enabled(form, button)) << button;
      OnNextModal(
          [](QWidget& question) {
            auto* agreement = dynamic_cast<TUserAgreementForm*>(TControl::Of(&question));
            ASSERT_TRUE(agreement);
            QTest::mouseClick(agreement->okButton->Widget(), Qt::LeftButton);
          },
          &form);
      ClickButton(form, button);
    };
    // Of the states compared below, 4 is the draft a request starts in, 5 is accepted and 6 is
    // rejected.
    const std::string state = "select DocStateRef from DEMO_AMENDMENT_REQUESTS where RID = ";
    act(column, kAcceptRequestButtonName);
    EXPECT_EQ(StatusOf(form), "Заявка 1: Заявка принята");
    EXPECT_EQ(Stored(state + request), 5);
    // Shows that the command took the request of the focused column: request 11 keeps its state 4.
    EXPECT_EQ(Stored(state + "11"), 4) << "the other request untouched";
    lines = GridNamed(form, kAmendmentsTableGridName);
    ASSERT_TRUE(lines);
    ClickCell(*lines, RowWhere(*lines, "КБК", "0102"), column);
    SaveWithDialog(window.Window(), form, Png("journey_amendments_requests.png"));

    // The request is already in state 5, from which no rejection leads on, so the state and the
    // status text stay as the acceptance left them.
    act(column, kRejectRequestButtonName);
    EXPECT_EQ(StatusOf(form), "Заявка 1: Заявка принята") << "no jump from an accepted request";
    EXPECT_EQ(Stored(state + request), 5);

    // Request 11 is still a draft, so here the rejection goes through and moves it from 4 to 6,
    // while the accepted one keeps its 5.
    act("Сумма_opd_102", kRejectRequestButtonName);
    EXPECT_EQ(StatusOf(form), "Заявка З-11: Заявка отклонена");
    EXPECT_EQ(Stored(state + "11"), 6);
    EXPECT_EQ(Stored(state + request), 5);
    CloseAgreeing(form);
  });
  const QWidgetList windowsBefore = QApplication::topLevelWidgets();
  item->trigger();
  EXPECT_TRUE(seen);
  EXPECT_THAT(WindowsLeftSince(windowsBefore), ::testing::IsEmpty()) << "the window and its dialogs went as they closed";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// An indexing from the window: the line marked with Ctrl+Space, «Индексация…» asks for the
// operation's name and percentage (typed into the inspector), stores the operation last in the
// column's request with its percentage and the marked line named in its rows, and the amount it
// computes on top of the operation before it is shown and stored. Without a marked line nothing is
// added.
TEST_F(AmendmentJourney, TheToolBarIndexesTheMarkedLinesAfterTheFocusedOperation) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* item = MenuItem(window.Window(), "С&ервис", "Таблица поправок…");
  ASSERT_TRUE(item);
  const char* kOperations = "select count(*) from DEMO_AMENDMENT_OPERATIONS";
  const double operationsBefore = Stored(kOperations);
  bool seen = false;
  OnNextModal([&](QWidget& form) {
    seen = true;
    TCoolGrid* lines = GridNamed(form, kAmendmentsTableGridName);
    ASSERT_TRUE(lines);
    // Answers the table's question and, when `then` is given, has the next dialog handled by it.
    // The second handler is set before the click on OK, because the command opens its own dialog
    // right after.
    const auto agreeThen = [&form](std::function<void(QWidget&)> then) {
      OnNextModal(
          [&form, then](QWidget& question) {
            auto* agreement = dynamic_cast<TUserAgreementForm*>(TControl::Of(&question));
            ASSERT_TRUE(agreement) << "the table's own question";
            if (then) OnNextModal(then, &form);
            QTest::mouseClick(agreement->okButton->Widget(), Qt::LeftButton);
          },
          &form);
    };
    int row = RowWhere(*lines, "КБК", "0102");
    ASSERT_GE(row, 0);
    ClickCell(*lines, row, "Сумма_opd_102");
    QWidget* indexing = form.findChild<QWidget*>(kIndexingButtonName);
    ASSERT_TRUE(indexing && indexing->isEnabled());

    // An empty function, since no second dialog is expected: without a marked line the command
    // stops after the table's question.
    agreeThen({});
    ClickButton(form, kIndexingButtonName);
    EXPECT_EQ(StatusOf(form), "Нет выделенных записей, создание операции индексации отменено");
    EXPECT_EQ(Stored(kOperations), operationsBefore);

    lines = GridNamed(form, kAmendmentsTableGridName);
    ASSERT_TRUE(lines);
    row = RowWhere(*lines, "КБК", "0102");
    // The line's running result after operation 102. The new operation comes after it, so its 10 %
    // is taken from this sum and not from the bare amount of the line.
    const double base = Number(Cell(*lines, row, "_op_sumСумма_102"));
    ClickCell(*lines, row, "Сумма_opd_102");
    // The click on the cell before this makes the line the current one, which is the line the key
    // marks.
    QTest::keyClick(lines->View(), Qt::Key_Space, Qt::ControlModifier);
    QString caption;
    agreeThen([&caption](QWidget& shown) {
      auto* dialog = dynamic_cast<TIndexingForm*>(TControl::Of(&shown));
      ASSERT_TRUE(dialog) << "the name and percentages are asked for";
      caption = dialog->Caption();
      QTest::keyClicks(dialog->nameEdit->Widget(), "Indeksatsiya 10");
      ASSERT_EQ(dialog->inspector->RowCount(), 2) << "the header and the sum";
      QTreeWidget* tree = dialog->inspector->Tree();
      // Row 0 is the header and row 1 the sum, whose name is searched for in the tree. The
      // recursive flag is needed to find items below the top level.
      const QList<QTreeWidgetItem*> found =
          tree->findItems(QString::fromStdString(dialog->inspector->Row(1).Name()), Qt::MatchExactly | Qt::MatchRecursive);
      ASSERT_EQ(found.size(), 1);
      const QRect rect = tree->visualItemRect(found.front());
      // A point ten pixels into the second column, at half the height of the row, so that the
      // clicks land on the value and not on the name.
      const QPoint value(tree->header()->sectionViewportPosition(1) + 10, rect.center().y());
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, value);
      QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, value);
      // Qt makes the in-place editor of an item view a child of its viewport, so it can be found
      // there while the value is being edited.
      auto* editor = tree->viewport()->findChild<QLineEdit*>();
      ASSERT_TRUE(editor) << "the percentage is edited in place";
      // Selects the present value, so the typed 10 replaces it instead of being added to its
      // digits.
      QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(editor, "10");
      EXPECT_EQ(editor->text(), "10");
      // Return ends the editing; the inspector's own row is checked afterwards to show that the
      // value got past the editor.
      QTest::keyClick(editor, Qt::Key_Return);
      QApplication::processEvents();
      EXPECT_EQ(dialog->inspector->Row(1).Value(), "10");
      QTest::mouseClick(dialog->okButton->Widget(), Qt::LeftButton);
    });
    ClickButton(form, kIndexingButtonName);
    EXPECT_EQ(caption, "Введите имя операции и проценты индексации");
    EXPECT_EQ(StatusOf(form), "Операция индексации рассчитана и сохранена") << StatusOf(form).toStdString();
    ASSERT_EQ(Stored(kOperations), operationsBefore + 1);
    const std::string operation =
        std::to_string(static_cast<int64_t>(Stored("select RID from DEMO_AMENDMENT_OPERATIONS where NAME_ = 'Indeksatsiya 10'")));
    // The request already holds three operations, so the indexing gets the number 4 in request 11.
    EXPECT_EQ(StoredText("select OPNUM || ':' || OPTYPE || ':' || SUBTYPE || ':' || REQUEST_ID from DEMO_AMENDMENT_OPERATIONS "
                         "where RID = " + operation),
              "4:2:2:11")
        << "last in the request, an indexing";
    EXPECT_EQ(StoredText("select NAME_ || '=' || VALUE_ from DEMO_OPERATION_PROPS where OPERATION_ID = " + operation), "Сумма=10");
    // The count shows that there is one row, and with one row min() simply returns its code, year
    // and kind.
    EXPECT_EQ(StoredText("select count(*) || ':' || min(CODE) || ':' || min(YEAR_NO) || ':' || min(KIND) from DEMO_OPERATION_LINES "
                         "where OPERATION_ID = " + operation),
              "1:0102:2026:1")
        << "one row, for the marked line";
    // The tolerance leaves room for rounding: a tenth of the base may have more than the two
    // decimals of a money amount.
    EXPECT_NEAR(Stored("select AMOUNT from DEMO_OPERATION_LINES where OPERATION_ID = " + operation), base / 10, 0.01)
        << "10 % of the line after the operation before it";
    lines = GridNamed(form, kAmendmentsTableGridName);
    ASSERT_TRUE(lines);
    row = RowWhere(*lines, "КБК", "0102");
    EXPECT_NEAR(Number(Cell(*lines, row, "Сумма_opd_" + operation)), base / 10, 0.01) << "shown";
    SaveWithDialog(window.Window(), form, Png("journey_amendments_indexing.png"));
    CloseAgreeing(form);
  });
  const QWidgetList windowsBefore = QApplication::topLevelWidgets();
  item->trigger();
  EXPECT_TRUE(seen);
  EXPECT_THAT(WindowsLeftSince(windowsBefore), ::testing::IsEmpty()) << "the window and its dialogs went as they closed";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AmendmentJourney, TheSplitGridShowsEachLineWithItsQuartersAndRemainder) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* item = MenuItem(window.Window(), "С&ервис", "Расщепление по кварталам…");
  ASSERT_TRUE(item);
  const int64_t lines = static_cast<int64_t>(Stored("select count(*) from DEMO_EXPENSES where CODE = '0102'"));
  // The count and the sum together reveal a quarter added or removed as well as an amount changed
  // in place.
  const char* kQuarters = "select count(*) || ':' || sum(MONEYFIELD00) from LayerData where LayerRef = 4";
  const std::string quartersBefore = StoredText(kQuarters);
  bool seen = false;
  OnNextModal([&](QWidget& form) {
    seen = true;
    TCoolGrid* grid = GridNamed(form, kSplitGridName);
    ASSERT_TRUE(grid);
    QAbstractItemModel* model = grid->View()->model();
    // With the quarters closed, a line takes two rows: row 0 is the header of the first line and
    // row 1 its remainder.
    EXPECT_EQ(model->rowCount(), 2 * lines) << "a header and a remainder per line, the quarters closed";
    const QColor green = ColorOfWindowsValue(BalanceColor::LightGreen);
    EXPECT_EQ(Number(Cell(*grid, 1, "Сумма")), 0) << "the quarters add up to the line";
    EXPECT_EQ(Background(*grid, 1, "Сумма"), green);

    // The node beside the first line opens its quarters.
    const QModelIndex node = model->index(0, 0);
    // Five pixels in from the top left corner of the first cell, which is where the node is hit.
    QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, grid->View()->visualRect(node).topLeft() + QPoint(5, 5));
    QApplication::processEvents();
    // Four quarters have been inserted under the first header: row 0 is still the header, rows 1
    // to 4 are the quarters, and the remainder has moved from row 1 to row 5.
    ASSERT_EQ(model->rowCount(), 2 * lines + 4);
    const double quarter = Number(Cell(*grid, 1, "Сумма"));
    ClickCell(*grid, 1, "Сумма");
    TypeOnCell(*grid, QString::number(static_cast<int64_t>(quarter) + 1000));
    // The remainder is the line less its quarters. They added up exactly before, so 1000 more in
    // the first quarter leaves -1000.
    EXPECT_EQ(Number(Cell(*grid, 5, "Сумма")), -1000) << "the remainder gives the difference";
    EXPECT_EQ(Background(*grid, 5, "Сумма"), ColorOfWindowsValue(BalanceColor::LightRed)) << "and turns red";
    SaveWithDialog(window.Window(), form, Png("journey_split_grid.png"));

    const double second = Number(Cell(*grid, 2, "Сумма"));
    ClickCell(*grid, 2, "Сумма");
    // Taking 1000 from the second quarter offsets the 1000 added to the first, which brings the
    // remainder back to 0 and its colour back to green.
    TypeOnCell(*grid, QString::number(static_cast<int64_t>(second) - 1000));
    EXPECT_EQ(Number(Cell(*grid, 5, "Сумма")), 0) << "moved from the second quarter, nothing remains";
    EXPECT_EQ(Background(*grid, 5, "Сумма"), green);
    // No answer is prepared here, as the window is expected to close without a question although
    // amounts were typed.
    form.close();
  });
  const QWidgetList windowsBefore = QApplication::topLevelWidgets();
  item->trigger();
  EXPECT_TRUE(seen);
  EXPECT_THAT(WindowsLeftSince(windowsBefore), ::testing::IsEmpty()) << "the window and its dialogs went as they closed";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(StoredText(kQuarters), quartersBefore) << "the window stores nothing";
}

// Insertion mode through the window's own button. Outside it the lines' lock schema keeps a stored
// line's code and new lines closed; inside it a line is added with its keys and an amount in
// operation 102's column, and saving makes it exactly one row of that operation, the expense lines
// themselves unchanged. A new line without amounts is refused with the table's message and stores
// nothing.
TEST_F(AmendmentJourney, InsertionModeAddsALineThatBecomesOneRowOfItsOperation) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* item = MenuItem(window.Window(), "С&ервис", "Таблица поправок…");
  ASSERT_TRUE(item);
  const double linesBefore = Stored("select count(*) from DEMO_EXPENSES");
  const double rowsBefore = Stored("select count(*) from DEMO_OPERATION_LINES");
  // Declared outside the handler, because the selects after the window has closed need the code
  // that was chosen inside it.
  QString code;
  bool seen = false;
  OnNextModal([&](QWidget& form) {
    seen = true;
    TCoolGrid* lines = GridNamed(form, kAmendmentsTableGridName);
    ASSERT_TRUE(lines);
    QAbstractItemModel* model = lines->View()->model();
    // A code whose 2026 lines are current expenses only: a capital line of it is new.
    const QStringList codes = ColumnTexts(*lines, "КБК");
    for (const QString& shown : codes)
      if (codes.count(shown) == 1) {
        code = shown;
        break;
      }
    // The insertion needs a code with a single line; the test stops here if the demo data has
    // none.
    ASSERT_FALSE(code.isEmpty());
    ASSERT_GE(RowWhere(*lines, "КБК", "0102"), 0);
    const int shownLines = model->rowCount();
    // A stored line's row, looked for anew: new lines move the rows.
    const auto stored = [&] { return RowWhere(*lines, "КБК", "0102"); };
    // Typing on an editable cell opens an editor over it. No widget on the current cell after the
    // key means that the grid refused the edit.
    const auto keyRefused = [&] {
      ClickCell(*lines, stored(), "КБК");
      QTest::keyClicks(lines->View(), "9");
      QApplication::processEvents();
      return lines->View()->indexWidget(lines->View()->currentIndex()) == nullptr;
    };
    // Returns the row that is current after Insert. In insertion mode this is the new line;
    // outside it the result is not used and the row count is checked instead.
    const auto insertLine = [&] {
      ClickCell(*lines, stored(), "Сумма_opd_102");
      QTest::keyClick(lines->View(), Qt::Key_Insert);
      QApplication::processEvents();
      return lines->View()->currentIndex().row();
    };
    lines->OnEditError = [](TCoolGrid&, const std::string&) {};  // refusals are looked at, not shown
    EXPECT_TRUE(keyRefused()) << "a stored line's code is closed";
    insertLine();
    EXPECT_EQ(model->rowCount(), shownLines) << "no line is added outside insertion mode";

    ClickButton(form, kAmendmentsTableInsertionModeName);
    auto* mode = dynamic_cast<TToolBarButton*>(TControl::Of(form.findChild<QWidget*>(kAmendmentsTableInsertionModeName)));
    ASSERT_TRUE(mode);
    // The button staying down is the sign that the mode was entered; if it was not, the status
    // text in the message tells why.
    ASSERT_TRUE(mode->Down()) << StatusOf(form).toStdString();
    EXPECT_TRUE(keyRefused()) << "a stored line keeps its keys in insertion mode too";

    const int row = insertLine();
    ASSERT_EQ(model->rowCount(), shownLines + 1) << "insertion mode adds a line";
    ClickCell(*lines, row, "КБК");
    TypeOnCell(*lines, code);
    ClickCell(*lines, row, "Год");
    TypeOnCell(*lines, "2026");
    ClickCell(*lines, row, "Вид");
    // The choice in the list is stored as the kind 2, which the select at the end of the test
    // looks for.
    ChooseFromCellList(*lines, "Капитальные");
    ClickCell(*lines, row, "Сумма_opd_102");
    // The amount goes into the column of operation 102, and this is what decides the operation the
    // new row belongs to.
    TypeOnCell(*lines, "75000");
    SaveWithDialog(window.Window(), form, Png("journey_amendments_insertion.png"));
    QTest::keySequence(&form, QKeySequence::Save);
    QApplication::processEvents();
    EXPECT_EQ(StatusOf(form), "Суммы операций сохранены");

    // A new line with its year only carries no amount: the save refuses it.
    const int empty = insertLine();
    ClickCell(*lines, empty, "Год");
    TypeOnCell(*lines, "2026");
    QTest::keySequence(&form, QKeySequence::Save);
    QApplication::processEvents();
    EXPECT_EQ(StatusOf(form), QString("Не сохранено: ") + kNoAmountInInsertedLine);
    form.close();  // the refused line is no insertion any more: nothing is left to ask about
  });
  const QWidgetList windowsBefore = QApplication::topLevelWidgets();
  item->trigger();
  EXPECT_TRUE(seen);
  EXPECT_THAT(WindowsLeftSince(windowsBefore), ::testing::IsEmpty()) << "the window and its dialogs went as they closed";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Begins at "from" so that the count and the amount use the same condition: the operation, the
  // chosen code, the year and the kind.
  const std::string added = "from DEMO_OPERATION_LINES where OPERATION_ID = 102 and CODE = '" + code.toStdString() +
                            "' and YEAR_NO = 2026 and KIND = 2";
  EXPECT_EQ(Stored("select count(*) " + added), 1) << "one row of the operation for the new line";
  EXPECT_EQ(Stored("select AMOUNT " + added), 75000);
  // One row more than before the window opened: the line with 75000 was stored, and the refused
  // one left nothing behind.
  EXPECT_EQ(Stored("select count(*) from DEMO_OPERATION_LINES"), rowsBefore + 1) << "nothing of the line without amounts";
  EXPECT_EQ(Stored("select count(*) from DEMO_EXPENSES"), linesBefore) << "the new line lives in its operation only";
}
