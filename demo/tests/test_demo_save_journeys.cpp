// Long saves from the workplace window as a planner makes them, offscreen: the saves start from
// the window's own keys, menu, save button and close question, and its progress window's Stop
// button stops them. The progress window's clock and bar move while the worker saves, Stop undoes
// the save (nothing in the database, the changes still pending) and the next Ctrl+S saves every
// change once. Another workplace (a connection of its own) plans the lines and holds one of them,
// so that a save waits where the journey wants to stop it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "demo/tests/uDemoJourneyTest.h"
#include "demo/uDemoWindow.h"
#include "engine/layer/uCommitProgressChannel.h"
#include "platform/controls/uQtDialogService.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uGridToolButton.h"
#include "ui/layer/forms/uLayerCommitProgressForm.h"

using namespace mv;

namespace {

constexpr int kLines = 20000;
constexpr int kFirstYear = 3000;  // the years of the lines the journey adds: no line of the demo has them

// The workplace on a database of its own (the journey saves 20,000 lines), the engine's questions
// in message boxes, the progress window shown as soon as a save began.
class DemoSaveJourney : public DemoJourney {
 protected:
  DemoSaveJourney() { databaseFile_ = "save_journeys.fdb"; }
  void SetUp() override {
    DemoJourney::SetUp();
    SetCommitProgressDelay(std::chrono::milliseconds(0));
  }
  void TearDown() override {
    SetCommitProgressDelay(std::chrono::seconds(5));
    DemoJourney::TearDown();
  }

  // Another workplace planned `count` lines of the years from `firstYear` on, 100 each.
  void AddLinesElsewhere(int count, int firstYear) {
    FbConnection db = FbConnection::AttachDatabase({options_.database, "", ""});
    FbTransaction transaction(db);
    transaction.Begin();
    FbStatement(transaction, "execute block as declare i integer = 0; begin while (i < " + std::to_string(count) +
                                 ") do begin insert into DEMO_EXPENSES (ID, CODE, YEAR_NO, KIND, AMOUNT) values (" +
                                 "gen_id(G_Shared, 1), '0104', " + std::to_string(firstYear) + " + :i, 1, 100); i = i + 1; end end")
        .Execute(transaction);
    transaction.End();
  }
  // Another workplace changing the line of `year` and keeping its transaction open: a save that
  // writes that line waits in its statement until the workplace lets go.
  struct THeldLine {
    THeldLine(const std::string& database, int year)
        : db(FbConnection::AttachDatabase({database, "", ""})), transaction(db) {
      transaction.Begin();
      FbStatement(transaction, "update DEMO_EXPENSES set AMOUNT = AMOUNT where YEAR_NO = " + std::to_string(year))
          .Execute(transaction);
    }
    void LetGo() {
      if (transaction.Active()) transaction.RollBack();
    }
    ~THeldLine() { LetGo(); }
    FbConnection db;
    FbTransaction transaction;
  };
  // Read through a connection of its own, as another workplace sees the database.
  int64_t Read(const std::string& select) {
    FbConnection db = FbConnection::AttachDatabase({options_.database, "", ""});
    return QueryValue(db, select).AsInt64();
  }
};

TfrmLayerCommitProgress* ShownProgressWindow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* progress = dynamic_cast<TfrmLayerCommitProgress*>(window); progress && progress->isVisible())
      return progress;
  return nullptr;
}

// The 20,000 changes the user saves. Typed through the grid they cost many minutes: after each
// line posted the document recounts its totals row over every line and the grid measures its
// columns over every row. So
// they are made on the lines' data set directly, as the grid's editing leaves them (each line
// edited, its amount set, posted into the change log), with the set's action and cursor-move
// hooks and its controls held (the controls refill once, afterwards). Returns how many lines.
int ModifyAmounts(TStaticSet& data, int firstYear, double amount) {
  int modified = 0;
  data.DisableEvents(SetEvents::Actions);
  data.DisableEvents(SetEvents::CursorMove);
  data.DisableControls();
  for (data.First(); !data.Eof(); data.Next()) {
    if (data.FieldByName("Год").AsInteger() < firstYear) continue;
    data.Edit();
    data.FieldByName("Сумма").SetAsFloat(amount);
    data.Post();
    ++modified;
  }
  data.First();
  data.EnableControls();
  data.EnableEvents(SetEvents::CursorMove);
  data.EnableEvents(SetEvents::Actions);
  return modified;
}

bool OneColour(const QImage& image) {
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7)
      if (image.pixel(x, y) != image.pixel(0, 0)) return false;
  return true;
}

// Keeps Qt's warnings about objects used from a thread not their own while it lives: a save that
// reached a control from the worker.
class TThreadWarnings {
 public:
  TThreadWarnings() { previous_ = qInstallMessageHandler(&TThreadWarnings::Keep); }
  ~TThreadWarnings() { qInstallMessageHandler(previous_); }
  QStringList Seen() {
    const std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  static void Keep(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains("thread", Qt::CaseInsensitive)) {
      const std::lock_guard lock(mutex_);
      seen_ << message;
    }
    if (previous_) previous_(type, context, message);
  }
  static inline std::mutex mutex_;
  static inline QStringList seen_;
  static inline QtMessageHandler previous_ = nullptr;
};

// What the progress window and the workplace showed at one look while the save ran.
struct TLook {
  int value = 0;
  int maximum = 0;
  QString clock;
  QImage workplace;
};

}  // namespace

// 20,000 amounts changed, Ctrl+S; the progress window shows, its clock and bar move and the
// workplace repaints its picture; Stop about halfway undoes the save; Ctrl+S again saves each
// change once.
TEST_F(DemoSaveJourney, StopAboutHalfwayWritesNothingAndTheNextSaveWritesEveryLineOnce) {
  AddLinesElsewhere(kLines, kFirstYear);
  const std::string added = "from DEMO_EXPENSES where YEAR_NO >= " + std::to_string(kFirstYear);
  const int64_t before = Read("select count(*) from DEMO_EXPENSES");
  TDemoWindow window(*session_.manager, "tester", options_.database);
  window.Window().show();
  window.Window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window.Window()));
  TCoolGrid& lines = window.EditorGrid(kLinesEditor);
  TStaticSet& data = *window.Lines().GetData();
  ASSERT_EQ(data.RecordCount(), before);
  ASSERT_EQ(ModifyAmounts(data, kFirstYear, 250), kLines);
  // The first row's indicator: its first cell, a code, would open its editor and keep the keys.
  QHeaderView* indicators = lines.View()->verticalHeader();
  QTest::mouseClick(indicators->viewport(), Qt::LeftButton, {},
                    QPoint(indicators->width() / 2, indicators->sectionViewportPosition(0) + indicators->sectionSize(0) / 2));

  // The progress window looked at twice while the worker saves: as it first shows its bar, and
  // once the bar passed half its way and the clock moved on; then Stop. The save writes 20,000
  // lines within a second or two, faster than the clock's step: another workplace holds a line
  // past the middle, so the save waits there, and lets it go once Stop was pressed.
  THeldLine held(options_.database, kFirstYear + kLines * 3 / 5);
  std::optional<TLook> first, second;
  bool stopped = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    TfrmLayerCommitProgress* progress = ShownProgressWindow();
    if (!progress || !progress->RowBar(0)->isVisible()) return;
    const QProgressBar& bar = *progress->RowBar(0);
    TLook look{bar.value(), bar.maximum(), progress->TimeLabel()->text(), {}};
    if (!first) {
      look.workplace = window.Window().grab().toImage();
      first = look;
      return;
    }
    if (look.value * 2 < look.maximum || look.clock == first->clock) return;
    window.Window().repaint();
    look.workplace = window.Window().grab().toImage();
    second = look;
    EXPECT_TRUE(progress->grab().save(Png("journey_long_save_progress.png")));
    watch.stop();
    QTest::mouseClick(progress->StopButton(), Qt::LeftButton);
    stopped = true;
    held.LetGo();
  });
  watch.start(20);
  TThreadWarnings warnings;
  QTest::keyClick(lines.View(), Qt::Key_S, Qt::ControlModifier);
  watch.stop();
  held.LetGo();
  ASSERT_TRUE(first) << "the progress window showed its bar";
  ASSERT_TRUE(stopped) << "the save ended before the bar passed half its way with the clock moving; first look at "
                       << first->value << " of " << first->maximum;
  EXPECT_EQ(second->maximum, kLines) << "a step per changed line";
  EXPECT_GT(second->value, first->value) << "the bar moved";
  EXPECT_LT(second->value, second->maximum) << "stopped before the end";
  EXPECT_NE(second->clock, first->clock) << "the clock moved";
  EXPECT_FALSE(first->clock.isEmpty());
  EXPECT_EQ(second->workplace, first->workplace) << "the workplace repainted the picture it had as the save began";
  EXPECT_FALSE(OneColour(first->workplace)) << "a picture, not a blank";

  QMessageBox* told = ShownMessage();
  ASSERT_TRUE(told) << "the stopped save is told";
  EXPECT_EQ(told->text(), "Сохранение данных отменено");
  told->close();
  EXPECT_EQ(Read("select count(*) " + added + " and AMOUNT = 250"), 0) << "nothing of the stopped save reached the database";
  EXPECT_TRUE(window.Lines().GetUpdatesPending()) << "the changes wait to be saved";
  EXPECT_EQ(data.RecordCount(), before);

  window.Window().activateWindow();  // back from the boxes, as a click on it would
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window.Window()));
  QTest::keyClick(lines.View(), Qt::Key_S, Qt::ControlModifier);
  if (QMessageBox* failed = ShownMessage()) ADD_FAILURE() << failed->text().toStdString();
  EXPECT_FALSE(window.Lines().GetUpdatesPending());
  EXPECT_EQ(Read("select count(*) " + added + " and AMOUNT = 250"), kLines) << "every change saved";
  EXPECT_EQ(Read("select count(*) " + added), kLines) << "each line once";
  EXPECT_EQ(Read("select count(*) from DEMO_EXPENSES"), before) << "no line added";
  EXPECT_EQ(warnings.Seen(), QStringList()) << "no control was reached from the saving thread";
}

// Every way the window saves runs through the progress runner: the menu's «Сохранить изменения»,
// the lines' save button and Yes to the close question. Each save waits on a line another
// workplace holds; its progress window shows, Stop ends it with nothing written and the line
// still pending.
TEST_F(DemoSaveJourney, EverySaveOfTheWindowShowsItsProgressAndStops) {
  constexpr int kYear = kFirstYear - 1;  // a line of its own, apart from the long save's
  AddLinesElsewhere(1, kYear);
  TDemoWindow window(*session_.manager, "tester", options_.database);
  window.Window().show();
  window.Window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window.Window()));
  TStaticSet& data = *window.Lines().GetData();
  const struct {
    const char* way;
    std::function<void()> save;
  } ways[] = {
      {"Файл → Сохранить изменения", [&] { MenuItem(window.Window(), "&Файл", "Сохранить изменения")->trigger(); }},
      {"КнопкаСохранения", [&] { QTest::mouseClick(window.EditorSaveButton(kLinesEditor).Button(), Qt::LeftButton); }},
      {"Файл → Выход, Да", [&] { MenuItem(window.Window(), "&Файл", "Выход")->trigger(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    ASSERT_TRUE(data.Locate("Год", Variant(kYear)));
    data.Edit();
    data.FieldByName("Сумма").SetAsFloat(250);
    data.Post();
    THeldLine held(options_.database, kYear);
    bool stopped = false;
    QString asked;
    QTimer watch;  // answers the close question Yes and the stopped save's box; Stop in the progress window
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
        asked += box->text() + "|";
        box->button(box->text() == "Сохранить изменения?" ? QMessageBox::Yes : QMessageBox::Ok)->click();
        return;
      }
      TfrmLayerCommitProgress* progress = ShownProgressWindow();
      if (stopped || !progress || progress->Finished()) return;
      QTest::mouseClick(progress->StopButton(), Qt::LeftButton);
      stopped = true;
      held.LetGo();
    });
    watch.start(20);
    way.save();
    QApplication::processEvents();
    watch.stop();
    held.LetGo();
    EXPECT_TRUE(stopped) << "the progress window showed";
    if (QMessageBox* told = ShownMessage()) {
      asked += told->text() + "|";
      told->close();
    }
    EXPECT_TRUE(asked.contains("Сохранение данных отменено")) << asked.toStdString();
    EXPECT_TRUE(window.Window().isVisible()) << "a stopped save keeps the window";
    EXPECT_TRUE(window.Lines().GetUpdatesPending());
    EXPECT_EQ(Read("select count(*) from DEMO_EXPENSES where AMOUNT = 250 and YEAR_NO = " + std::to_string(kYear)), 0);
    window.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.Window()));
  }
  window.Lines().Rollback(false);
}
