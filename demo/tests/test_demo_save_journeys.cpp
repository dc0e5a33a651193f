// A long save from the workplace window as a planner makes it, offscreen: only the window's own
// keys and its progress window's Stop button act. The save outlasts the progress wait: the
// progress window's clock and bar move while the worker saves, Stop undoes the save (nothing in
// the database, the lines still pending) and the next Ctrl+S saves every line once.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>

#include "demo/tests/uDemoSessionTest.h"
#include "demo/uDemoWindow.h"
#include "engine/layer/uCommitProgressChannel.h"
#include "platform/controls/uQtDialogService.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/layer/forms/uLayerCommitProgressForm.h"

using namespace mv;

namespace {

constexpr const char* kLinesEditor = "РедакторТаблицы";
constexpr int kLines = 20000;
constexpr int kFirstYear = 3000;  // the years of the pasted lines: no line of the demo has them

// The workplace on a database of its own (the journey saves 20,000 lines), the engine's questions
// in message boxes, the progress window shown a moment after a save began.
class DemoSaveJourney : public DemoSessionTest {
 protected:
  DemoSaveJourney() {
    databaseFile_ = "save_journeys.fdb";
    options_.dialogs = MakeCom<TQtDialogService>();
  }
  void SetUp() override {
    DemoSessionTest::SetUp();
    SetCommitProgressDelay(std::chrono::milliseconds(200));
  }
  void TearDown() override {
    SetCommitProgressDelay(std::chrono::seconds(5));
    DemoSessionTest::TearDown();
  }

  // Read through a connection of its own, as another workplace sees the database.
  int64_t Count(const std::string& select) {
    FbConnection db = FbConnection::AttachDatabase({options_.database, "", ""});
    return QueryValue(db, select).AsInt64();
  }
};

QString Png(const char* name) {
  return QString::fromStdString((std::filesystem::path(MV_DEMO_SCREENSHOT_DIR) / name).string());
}

TfrmLayerCommitProgress* ShownProgressWindow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* progress = dynamic_cast<TfrmLayerCommitProgress*>(window); progress && progress->isVisible())
      return progress;
  return nullptr;
}

// The open message box that is not modal (a failed save's), or nullptr.
QMessageBox* ShownMessage() {
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
  return nullptr;
}

// New lines as a planner brings them from a spreadsheet, through the grid's own editing: the
// current line copied with Ctrl+C, `count` copies of it put on the clipboard, each with a year of
// its own from `firstYear` on, and pasted with Ctrl+V (a record appended per line). After each
// line posted the document recounts its totals row over every line, follows the cursor with the
// detail's tab and the grid measures its columns over every row: 20,000 lines would cost 20,000
// passes over all of them. So the paste runs with the set's action and cursor-move hooks and its
// controls held (they refill once, afterwards). The rest is the grid's own paste: the new
// records' defaults, the fields' checks and links, the change log the save reads.
void PasteLines(TCoolGrid& grid, int firstYear, int count) {
  QTableView& view = *grid.View();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.currentIndex()).center());
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  const QStringList copied = QGuiApplication::clipboard()->text().split('\t');
  const qsizetype year = copied.indexOf(QString::fromStdString(grid.GetActiveDataSet()->FieldByName("Год").Text()));
  ASSERT_GE(year, 0) << "the year among the copied texts: " << copied.join('|').toStdString();
  QStringList block;
  block.reserve(count);
  QStringList line = copied;
  for (int i = 0; i < count; ++i) {
    line[year] = QString::number(firstYear + i);
    block << line.join('\t');
  }
  QGuiApplication::clipboard()->setText(block.join('\n'));
  TStaticSet& data = *grid.GetActiveDataSet();
  data.DisableEvents(SetEvents::Actions);
  data.DisableEvents(SetEvents::CursorMove);
  data.DisableControls();
  QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
  data.EnableControls();
  data.EnableEvents(SetEvents::CursorMove);
  data.EnableEvents(SetEvents::Actions);
  QApplication::processEvents();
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

// 20,000 lines pasted, Ctrl+S; the progress window shows, its clock and bar move and the workplace
// repaints its picture; Stop about halfway undoes the save; Ctrl+S again saves the lines once.
TEST_F(DemoSaveJourney, StopAboutHalfwayWritesNothingAndTheNextSaveWritesEveryLineOnce) {
  const std::string pasted = "from DEMO_EXPENSES where YEAR_NO >= " + std::to_string(kFirstYear);
  const int64_t before = Count("select count(*) from DEMO_EXPENSES");
  TDemoWindow window(*session_.manager, "tester", options_.database);
  window.Window().show();
  window.Window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window.Window()));
  TCoolGrid& lines = window.EditorGrid(kLinesEditor);
  TStaticSet& data = *window.Lines().GetData();
  const int64_t shown = data.RecordCount();
  const auto pasteStart = std::chrono::steady_clock::now();
  PasteLines(lines, kFirstYear, kLines);
  std::printf("paste %lld ms\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pasteStart).count()));
  if (QMessageBox* told = ShownMessage()) FAIL() << "the paste was refused: " << told->text().toStdString();
  ASSERT_EQ(data.RecordCount(), shown + kLines);

  // The progress window looked at twice while the worker saves: as it first shows its bar, and
  // once the bar passed half its way and the clock moved on; then Stop.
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
  });
  watch.start(20);
  TThreadWarnings warnings;
  const auto saveStart = std::chrono::steady_clock::now();
  QTest::keyClick(lines.View(), Qt::Key_S, Qt::ControlModifier);
  std::printf("save %lld ms\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - saveStart).count()));
  watch.stop();
  ASSERT_TRUE(first) << "the progress window showed its bar";
  ASSERT_TRUE(stopped) << "the save ended before the bar passed half its way with the clock moving; first look at "
                       << first->value << " of " << first->maximum;
  EXPECT_EQ(second->maximum, kLines) << "a step per pasted line";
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
  EXPECT_EQ(Count("select count(*) " + pasted), 0) << "nothing of the stopped save reached the database";
  EXPECT_EQ(Count("select count(*) from DEMO_EXPENSES"), before);
  EXPECT_TRUE(window.Lines().GetUpdatesPending()) << "the pasted lines wait to be saved";
  EXPECT_EQ(data.RecordCount(), shown + kLines);

  QTest::keyClick(lines.View(), Qt::Key_S, Qt::ControlModifier);
  if (QMessageBox* failed = ShownMessage()) ADD_FAILURE() << failed->text().toStdString();
  EXPECT_FALSE(window.Lines().GetUpdatesPending());
  EXPECT_EQ(Count("select count(*) " + pasted), kLines) << "every pasted line saved";
  EXPECT_EQ(Count("select count(distinct YEAR_NO) " + pasted), kLines) << "each of them once";
  EXPECT_EQ(Count("select count(*) from DEMO_EXPENSES"), before + kLines);
  EXPECT_EQ(warnings.Seen(), QStringList()) << "no control was reached from the saving thread";
}
