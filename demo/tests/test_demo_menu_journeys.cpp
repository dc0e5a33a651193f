// Journeys through the menus "Вид" and "Сервис" of the workplace window (uDemoJourneyTest.h):
// the lines grouped by year and a group opened, the summary layer in the layer view window with
// its sums and control, the balancing table of the summary form with its source tabs, a planned
// sum typed in and saved, the introductory wizard gone through to «Ок» and left midway. Only the
// menu bar's items, the windows' buttons and keys act; each journey leaves a PNG and checks the
// geometry of the windows it showed (uFormGeometry.h).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QMessageBox>
#include <QTabBar>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <map>
#include <set>

#include "com/qt/uViewWaferForm.h"
#include "demo/tests/uDemoJourneyTest.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uForm.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uGridFooter.h"
#include "platform/zelmar5/qt/uGridToolButton.h"
#include "ui/layer/forms/tests/uFormGeometry.h"
#include "ui/layer/forms/uLayerViewForm.h"

using namespace mv;
using ::testing::IsEmpty;

namespace {

QString Cell(TCoolGrid& grid, int row, const std::string& fieldName) {
  QAbstractItemModel* model = grid.View()->model();
  return model->data(model->index(row, SectionOf(grid, fieldName))).toString();
}

// A number as the grid shows it ("1 234,50"), read back.
double Number(QString text) {
  text.remove(QChar(' ')).remove(QChar(0xA0)).replace(',', '.');
  return text.toDouble();
}

// The lines' amounts by year, as the database holds them.
std::map<int64_t, double> AmountsByYear(TDemoWindow& window) {
  std::map<int64_t, double> sums;
  TStaticSet& data = *window.Lines().GetData();
  for (data.First(); !data.Eof(); data.Next())
    sums[data.FieldByName("Год").AsInteger()] += data.FieldByName("Сумма").AsFloat();
  return sums;
}

// The help text the wizard shows, and its button captioned `caption`.
QString HelpText(QWidget& dialog) {
  if (auto* memo = dialog.findChild<QPlainTextEdit*>()) return memo->toPlainText();
  if (auto* memo = dialog.findChild<QTextEdit*>()) return memo->toPlainText();
  return {};
}

QAbstractButton* Button(QWidget& dialog, const QString& caption) {
  for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
    if (button->isVisible() && button->text() == caption) return button;
  return nullptr;
}

// The workplace's status line.
TPanel& StatusLine(TDemoWindow& window) {
  return dynamic_cast<TPanel&>(*window.Workplace().GetView("СтрокаСостояния").As<IViewControl>()->GetControl());
}

// The key on whatever holds the focus in the dialog, as the keyboard sends it.
void Press(QWidget& dialog, Qt::Key key) {
  QWidget* focused = QApplication::focusWidget();
  QTest::keyClick(focused && dialog.isAncestorOf(focused) ? focused : &dialog, key);
  QApplication::processEvents();
}

}  // namespace

// "Вид → Группировать по году": a collapsed group row per year with the sum of its lines'
// amounts; a click on a group's sign opens it onto its lines; the record count stays the lines';
// the item clicked again brings the plain lines back.
TEST_F(DemoJourney, TheLinesGroupedByYearFromTheMenuSumEachYear) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  TCoolGrid& lines = window.EditorGrid(kLinesEditor);
  const std::map<int64_t, double> sums = AmountsByYear(window);
  const int plain = lines.View()->model()->rowCount();
  const QStringList count = StatusTexts(window.Window());
  QAction* group = MenuItem(window.Window(), "&Вид", "Группировать по году");
  ASSERT_TRUE(group);
  EXPECT_FALSE(group->isChecked());
  group->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(group->isChecked()) << "checked while grouped";

  QAbstractItemModel* model = lines.View()->model();
  ASSERT_EQ(model->rowCount(), static_cast<int>(sums.size())) << "one collapsed row per year";
  int opened = -1;
  for (int row = 0; row < model->rowCount(); ++row) {
    const int64_t year = Cell(lines, row, "Год").toLongLong();
    ASSERT_TRUE(sums.count(year)) << Cell(lines, row, "Год").toStdString();
    EXPECT_TRUE(model->index(row, 0).data().toString().contains("Год: " + QString::number(year)))
        << model->index(row, 0).data().toString().toStdString();
    EXPECT_NEAR(Number(Cell(lines, row, "Сумма")), sums.at(year), 0.005) << year;
    if (year == 2026) opened = row;
  }
  ASSERT_GE(opened, 0);
  EXPECT_EQ(StatusTexts(window.Window()), count) << "the count is of lines, not of group rows";

  const QRect sign = lines.View()->visualRect(model->index(opened, 0));
  QTest::mouseClick(lines.View()->viewport(), Qt::LeftButton, {}, QPoint(sign.left() + 6, sign.center().y()));
  QApplication::processEvents();
  int shown = 0;
  double shownSum = 0;
  for (int row = opened + 1; row < model->rowCount() && Cell(lines, row, "Год").toLongLong() == 2026 &&
                             !model->index(row, 0).data().toString().contains("Год:");
       ++row, ++shown)
    shownSum += Number(Cell(lines, row, "Сумма"));
  EXPECT_GT(shown, 0) << "the group opened onto its lines";
  EXPECT_EQ(model->rowCount(), static_cast<int>(sums.size()) + shown);
  EXPECT_NEAR(shownSum, sums.at(2026), 0.005) << "its lines add up to the group's sum";
  EXPECT_EQ(StatusTexts(window.Window()), count);
  EXPECT_TRUE(window.SaveScreenshot(Png("journey_grouped_by_year.png")));
  EXPECT_THAT(mv::testing::GeometryFaults(window.Wafer().Form()), IsEmpty());

  group->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(group->isChecked());
  EXPECT_EQ(lines.View()->model()->rowCount(), plain) << "the plain lines again";
  EXPECT_EQ(StatusTexts(window.Window()), count);
  EXPECT_FALSE(window.Lines().GetUpdatesPending()) << "grouping changed no line";
}

// "Вид → Итоги по кодам и годам…": the summary layer in the layer view window; its sum button
// shows the totals of its money fields, its control button the messages of its rules (those a
// control of the layer gives), and Esc closes the window.
TEST_F(DemoJourney, TheSummaryFromTheMenuShowsItsSumsAndItsControl) {
  ComPtr<ILayer> summary = session_.manager->CreateLayer(Variant("Бюджет.ИтогиПоКодам"));
  summary->Open(nullptr, true);
  double total = 0;
  std::set<std::string> messages;
  summary->CheckData();
  TStaticSet& expected = *summary->GetData();
  for (expected.First(); !expected.Eof(); expected.Next()) {
    total += expected.FieldByName("Итог").AsFloat();
    messages.insert(expected.FieldByName("ControlMessage").AsString());
  }
  const int rows = static_cast<int>(expected.RecordCount());
  summary.Reset();

  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  bool shown = false, summed = false;
  OnNextModal([&](QWidget& form) {
    shown = true;
    auto* view = dynamic_cast<TfLayerView*>(TControl::Of(form.findChild<QWidget*>("fLayerView")));
    ASSERT_TRUE(view) << "the layer view";
    TCoolGrid& grid = *view->cgLayerView;
    EXPECT_EQ(grid.View()->model()->rowCount(), rows);
    QWidget* calc = form.findChild<QWidget*>("btnCalc");
    QWidget* check = form.findChild<QWidget*>("btnCheckLayer");
    ASSERT_TRUE(calc && calc->isVisible()) << "the sum button";
    ASSERT_TRUE(check && check->isVisible()) << "the control button";

    OnNextModal(
        [&](QWidget& sums) {
          summed = true;
          EXPECT_EQ(sums.windowTitle(), "Суммы");
          auto* result = dynamic_cast<TfLayerView*>(TControl::Of(sums.findChild<QWidget*>("fLayerView")));
          EXPECT_TRUE(result && result->cgLayerView->RecordView()) << "one record of totals";
          bool found = false;
          if (result && result->cgLayerView->RecordView()) {
            QAbstractItemModel* lines = result->cgLayerView->RecordView()->model();
            for (int row = 0; row < lines->rowCount(); ++row)
              if (lines->headerData(row, Qt::Vertical).toString() == "Всего, руб.") {
                found = true;
                EXPECT_NEAR(Number(lines->index(row, 0).data().toString()), total, 0.005);
              }
          }
          EXPECT_TRUE(found) << "the total of «Всего, руб.»";
          Press(sums, Qt::Key_Escape);
        },
        &form);
    QTest::mouseClick(calc, Qt::LeftButton);
    EXPECT_TRUE(summed) << "the sums window came up and went";

    QTest::mouseClick(check, Qt::LeftButton);
    QApplication::processEvents();
    std::set<std::string> told;
    for (int row = 0; row < grid.View()->model()->rowCount(); ++row)
      told.insert(Cell(grid, row, "ControlMessage").toStdString());
    EXPECT_EQ(told, messages) << "the rules' messages, row by row";
    SaveWithDialog(window.Window(), form, Png("journey_summary_view.png"));
    EXPECT_THAT(mv::testing::GeometryFaults(form), IsEmpty());
    Press(form, Qt::Key_Escape);
  });
  MenuItem(window.Window(), "&Вид", "Итоги по кодам и годам…")->trigger();
  EXPECT_TRUE(shown) << "the layer view window came up";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "and Esc closed it";
}

// "Сервис → Мастер знакомства…": Enter goes from step to step, each with its help text, and on
// the last step clicks «Ок»; the status line then says the wizard was gone through.
TEST_F(DemoJourney, TheWizardFromTheMenuGoesThroughItsStepsToOk) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QStringList helps;
  OnNextModal([&](QWidget& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Знакомство с рабочим местом");
    for (int step = 1; step <= 3; ++step) {
      helps << HelpText(dialog);
      QAbstractButton* ok = Button(dialog, "Ок");
      ASSERT_TRUE(ok);
      EXPECT_EQ(ok->isEnabled(), step == 3) << "«Ок» on the last step only";
      if (step == 2) {
        SaveWithDialog(window.Window(), dialog, Png("journey_wizard_step.png"));
        EXPECT_THAT(mv::testing::GeometryFaults(dialog), IsEmpty());
      }
      Press(dialog, Qt::Key_Return);
    }
  });
  MenuItem(window.Window(), "С&ервис", "Мастер знакомства…")->trigger();
  ASSERT_EQ(helps.size(), 3);
  EXPECT_TRUE(helps[0].startsWith("Строки расходов")) << helps[0].toStdString();
  EXPECT_TRUE(helps[1].startsWith("Панели слева")) << helps[1].toStdString();
  EXPECT_TRUE(helps[2].startsWith("Меню «Вид»")) << helps[2].toStdString();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(StatusLine(window).Caption(), "Мастер «Знакомство с рабочим местом» пройден");
}

// The wizard left on its second step, by Esc or by «Отмена»: it closes and the status line does
// not say it was gone through; the window goes on.
TEST_F(DemoJourney, TheWizardLeftMidwayClosesWithoutFinishing) {
  struct Case {
    const char* how;
    std::function<void(QWidget&)> cancel;
  };
  const Case cases[] = {
      {"Esc", [](QWidget& dialog) { Press(dialog, Qt::Key_Escape); }},
      {"«Отмена»",
       [](QWidget& dialog) {
         QAbstractButton* cancel = Button(dialog, "Отмена");
         ASSERT_TRUE(cancel);
         QTest::mouseClick(cancel, Qt::LeftButton);
       }},
  };
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  const QString before = StatusLine(window).Caption();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    bool left = false;
    OnNextModal([&](QWidget& dialog) {
      Press(dialog, Qt::Key_Return);
      EXPECT_TRUE(HelpText(dialog).startsWith("Панели слева")) << "on the second step";
      SaveWithDialog(window.Window(), dialog, Png("journey_wizard_cancel.png"));
      EXPECT_THAT(mv::testing::GeometryFaults(dialog), IsEmpty());
      left = true;
      c.cancel(dialog);
    });
    MenuItem(window.Window(), "С&ервис", "Мастер знакомства…")->trigger();
    EXPECT_TRUE(left);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the wizard closed";
    EXPECT_EQ(StatusLine(window).Caption(), before) << "not gone through";
  }
  MenuItem(window.Window(), "&Справка", "О программе")->trigger();
  EXPECT_TRUE(StatusLine(window).Caption().startsWith("Marvesta")) << "the window goes on";
}

namespace {

// The grid of the balancing window that shows `field`, or nullptr.
TCoolGrid* GridWith(QWidget& form, const std::string& field) {
  for (QWidget* widget : form.findChildren<QWidget*>())
    if (auto* grid = dynamic_cast<TCoolGrid*>(TControl::Of(widget)); grid && SectionOf(*grid, field) >= 0) return grid;
  return nullptr;
}

// The save button of a grid's table editor (the button whose nearest panel holding a grid holds
// this one), or nullptr.
TGridToolButton* SaveButtonOf(QWidget& form, TCoolGrid& grid) {
  for (QWidget* widget : form.findChildren<QWidget*>()) {
    auto* button = dynamic_cast<TGridToolButton*>(TControl::Of(widget));
    if (!button) continue;
    for (QWidget* panel = widget->parentWidget(); panel && panel != &form; panel = panel->parentWidget())
      if (!panel->findChildren<QAbstractItemView*>().isEmpty()) {
        if (panel->isAncestorOf(grid.View())) return button;
        break;
      }
  }
  return nullptr;
}

// The row of the grid whose cells of code and source are those given.
int SummaryRow(TCoolGrid& grid, const QString& code, const QString& source) {
  for (int row = 0; row < grid.View()->model()->rowCount(); ++row)
    if (Cell(grid, row, "КБК") == code && Cell(grid, row, "Источник") == source) return row;
  return -1;
}

}  // namespace

// "Вид → Балансировка свода расходов…": the summary form's rows with their planned sum, what their
// source holds (distributed) and what is left (undistributed); the current row's source on a tab
// below with its rows of the row's code and year. A planned sum typed in moves the undistributed
// one at once, and the save button stores it.
TEST_F(DemoJourney, TheSummaryFormIsBalancedOnItsScreen) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  bool shown = false;
  OnNextModal([&](QWidget& form) {
    shown = true;
    EXPECT_EQ(form.windowTitle(), "Балансировка свода расходов");
    TCoolGrid* summary = GridWith(form, "СуммаNotDist");
    ASSERT_TRUE(summary) << "the balancing table";
    TCoolGrid* source = nullptr;
    for (QWidget* widget : form.findChildren<QWidget*>())
      if (auto* grid = dynamic_cast<TCoolGrid*>(TControl::Of(widget)); grid && grid != summary) source = grid;
    auto* tabs = form.findChild<QTabBar*>();
    ASSERT_TRUE(source && tabs) << "the source tabs and their grid";

    const int extra = SummaryRow(*summary, "0701", "Дополнительные");
    const int lines = SummaryRow(*summary, "0702", "Расходы");
    ASSERT_GE(extra, 0);
    ASSERT_GE(lines, 0);
    EXPECT_EQ(Number(Cell(*summary, extra, "Сумма")), 200000);
    EXPECT_EQ(Number(Cell(*summary, extra, "СуммаDist")), 250000) << "what the additional expenses hold";
    EXPECT_EQ(Number(Cell(*summary, extra, "СуммаNotDist")), -50000);
    const QString caption =
        summary->View()->model()->headerData(SectionOf(*summary, "СуммаNotDist"), Qt::Horizontal).toString();
    EXPECT_TRUE(caption.endsWith("2026 год")) << "the plan year in the caption: " << caption.toStdString();

    ClickCell(*summary, lines, "КБК");
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "Расходы") << "the row's source";
    QStringList codes = ColumnTexts(*source, "КБК");
    EXPECT_FALSE(codes.isEmpty());
    EXPECT_EQ(codes.filter("0702").size(), codes.size()) << "its lines of the row's code only";
    EXPECT_EQ(ColumnTexts(*source, "Год").filter("2025").size(), codes.size());
    double held = 0;
    for (const QString& amount : ColumnTexts(*source, "Сумма")) held += Number(amount);
    EXPECT_NEAR(Number(Cell(*summary, lines, "СуммаDist")), held, 0.005) << "distributed: what the tab shows";

    ClickCell(*summary, extra, "Сумма");
    EXPECT_EQ(tabs->tabText(0), "Дополнительные");
    EXPECT_EQ(ColumnTexts(*source, "КБК"), QStringList({"0701"}));
    TypeOnCell(*summary, "260000");
    EXPECT_EQ(Number(Cell(*summary, extra, "СуммаNotDist")), 10000) << "the undistributed sum follows";
    SaveWithDialog(window.Window(), form, Png("journey_summary_balancing.png"));
    EXPECT_THAT(mv::testing::GeometryFaults(form), IsEmpty());

    TGridToolButton* save = SaveButtonOf(form, *summary);
    ASSERT_TRUE(save);
    QTest::mouseClick(save->Button(), Qt::LeftButton);
    QApplication::processEvents();
    for (QMessageBox* box : form.findChildren<QMessageBox*>())
      ADD_FAILURE() << "the save failed: " << box->text().toStdString();
    form.close();
  });
  MenuItem(window.Window(), "&Вид", "Балансировка свода расходов…")->trigger();
  EXPECT_TRUE(shown) << "the balancing window came up: " << StatusLine(window).Caption().toStdString();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(StatusLine(window).Caption(), "Балансировка свода расходов закрыта");
  FbConnection db = FbConnection::AttachDatabase({options_.database, "", ""});
  EXPECT_EQ(QueryValue(db, "select AMOUNT from DEMO_SUMMARY where CODE = '0701' and SOURCE_NAME = 'Дополнительные'").AsDouble(),
            260000)
      << "the planned sum was saved";
}
