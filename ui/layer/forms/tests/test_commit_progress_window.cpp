// A layer's save run for a screen: a save that outlasts the wait shows its counters in the
// progress window, Stop makes its next report end it (the transaction undone, the edits still
// pending and saved by a retry), and a short save shows no window. The controllers metadata
// saves a layer with run their saves the same way. What a save tells the controls of the data it
// writes reaches them on the GUI thread, once the save returned.

#include <gmock/gmock.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/dataaccess/uLayerUpdateQueryBuilders.h"
#include "engine/layer/uCommitProgressChannel.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerCommitProgress.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uDialogService.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "ui/layer/forms/uCommitProgressRunner.h"
#include "ui/layer/forms/uLayerCommitProgressForm.h"
#include "ui/layer/registration/uLayerDataControllers.h"
#include "ui/layer/registration/uLayerViewsRegistration.h"

using namespace mv;
using mv::testing::Params;
using ::testing::HasSubstr;

namespace {

constexpr const char* kFixture = R"(
CREATE TABLE EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(40) NOT NULL, YEAR_NO INTEGER, AMOUNT NUMERIC(18,2),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255),
  CONSTRAINT UQ_EXPENSES UNIQUE (CODE, YEAR_NO));
INSERT INTO EXPENSES (ID, CODE, YEAR_NO, AMOUNT) VALUES (1, '0701', 2025, 1);
INSERT INTO EXPENSES (ID, CODE, YEAR_NO, AMOUNT) VALUES (2, '0702', 2025, 2);
INSERT INTO EXPENSES (ID, CODE, YEAR_NO, AMOUNT) VALUES (3, '0703', 2025, 3);
INSERT INTO EXPENSES (ID, CODE, YEAR_NO, AMOUNT) VALUES (4, '0704', 2025, 4);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2140, 'Расходы', 'EXPENSES', 'Бюджет.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (21401, 2140, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (21402, 2140, 'КБК', 'CODE', 3, 1, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (21403, 2140, 'Год', 'YEAR_NO', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (21404, 2140, 'Сумма', 'AMOUNT', 23, 2, 0);
)";

constexpr const char* kStoredSql =
    "select list(ID || '=' || cast(AMOUNT as integer), ';') from (select * from EXPENSES order by ID)";

TfrmLayerCommitProgress* ProgressWindow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* progress = dynamic_cast<TfrmLayerCommitProgress*>(window)) return progress;
  return nullptr;
}

class CommitProgressWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_, "tester", ComPtr<IDialogService>(dialogs_));
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    RegisterLayerForms();
    layer_ = manager_->CreateLayer(Variant("Бюджет.Расходы"));
    layer_->ConnectController("ФормированиеЗапросовНаВставку", MakeCom<TCreateInsertQueryForLayer>());
    layer_->ConnectController("ФормированиеЗапросовНаИзменение", MakeCom<TCreateModifyQueryForLayer>());
    layer_->ConnectController("ФормированиеЗапросовНаУдаление", MakeCom<TCreateDeleteQueryForLayer>());
    layer_->Open(nullptr, false);
  }
  void TearDown() override {
    SetCommitProgressDelay(std::chrono::seconds(5));
    layer_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }
  TStaticSet& Data() { return *layer_->GetData(); }
  void SetAmount(int id, double amount) {
    ASSERT_TRUE(Data().Locate("ID", Variant(id)));
    Data().Edit();
    Data().FieldByName("Сумма").SetAsFloat(amount);
    Data().Post();
  }
  void AddRow(int id, const char* code, int year, double amount) {
    Data().Append();
    TField& field = Data().FieldByName("ID");
    field.SetReadOnly(false);
    field.SetAsInteger(id);
    field.SetReadOnly(true);
    Data().FieldByName("КБК").SetAsString(code);
    Data().FieldByName("Год").SetAsInteger(year);
    Data().FieldByName("Сумма").SetAsFloat(amount);
    Data().Post();
  }
  // 3 modified, 2 inserted and 1 deleted rows; the last row saved is the insert of 0999/2030.
  void EditSixRows() {
    SetAmount(1, 10);
    SetAmount(2, 20);
    SetAmount(3, 30);
    ASSERT_TRUE(Data().Locate("ID", Variant(4)));
    Data().Delete();
    AddRow(100, "0998", 2030, 100);
    AddRow(101, "0999", 2030, 101);
  }
  void Save() {
    RunWithCommitProgress([this] { layer_->CommitUpdates(false); });
  }
  std::string Stored() { return QueryValue(other_, kStoredSql).AsString(); }

  TestDatabase db_{kFixture};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  FbConnection other_ = FbConnection::AttachDatabase(db_.Settings());
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> layer_;
};

// Another workplace inserts a row under a natural key and keeps its transaction open: a save that
// writes the same key waits in that statement until the workplace lets go, which it does when
// told to or after ten seconds.
class THeldKey {
 public:
  THeldKey(const FbConnection& connection, const std::string& code) : transaction_(connection) {
    transaction_.Begin();
    FbStatement(transaction_, "insert into EXPENSES (ID, CODE, YEAR_NO, AMOUNT) values (500, '" + code + "', 2030, 0)")
        .Execute(transaction_);
    releaser_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      told_.wait_for(lock, std::chrono::seconds(10), [this] { return letGo_; });
      transaction_.RollBack();
    });
  }
  ~THeldKey() {
    LetGo();
    releaser_.join();
  }
  THeldKey(const THeldKey&) = delete;
  THeldKey& operator=(const THeldKey&) = delete;
  void LetGo() {
    {
      const std::lock_guard lock(mutex_);
      letGo_ = true;
    }
    told_.notify_one();
  }

 private:
  FbTransaction transaction_;
  std::mutex mutex_;
  std::condition_variable told_;
  bool letGo_ = false;
  std::thread releaser_;
};

}  // namespace

TEST_F(CommitProgressWindow, StopDuringALongStatementEndsTheSaveAndKeepsTheEditsPending) {
  SetCommitProgressDelay(std::chrono::milliseconds(0));
  EditSixRows();
  // Another workplace holds the key of the last row: the save sits in that statement.
  FbTransaction other(other_);
  other.Begin();
  FbStatement(other, "insert into EXPENSES (ID, CODE, YEAR_NO, AMOUNT) values (500, '0999', 2030, 0)").Execute(other);

  std::string panel, firstRow, errorPanel;
  bool rowsBelowHidden = false;
  QPointer<TfrmLayerCommitProgress> seen;
  int ticks = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    TfrmLayerCommitProgress* window = ProgressWindow();
    const bool counted = window && window->isVisible() && window->PanelLabel(1)->text().startsWith("Изменено: 3");
    if (!counted && ++ticks < 600) return;  // at most 30 s
    watch.stop();
    if (window) {
      seen = window;
      panel = window->PanelLabel(1)->text().toStdString();
      errorPanel = window->PanelLabel(0)->text().toStdString();
      firstRow = window->RowLabel(0)->text().toStdString();
      rowsBelowHidden = !window->RowLabel(1)->isVisible() && !window->RowBar(2)->isVisible();
      window->StopButton()->click();
    }
    other.RollBack();  // the statement goes on; the report after it sees Stop
  });
  watch.start(50);

  try {
    Save();
    ADD_FAILURE() << "a stopped save raises";
  } catch (const ELayerCommitCancelled& e) {
    EXPECT_THAT(e.what(), HasSubstr("Сохранение данных отменено"));
  }
  EXPECT_EQ(panel, "Изменено: 3 Добавлено: 2 Удалено 1");
  EXPECT_EQ(errorPanel, "");
  EXPECT_EQ(firstRow, "Сохранение записи 6 из 6 [101]") << "the last record reported, on the root row";
  EXPECT_TRUE(rowsBelowHidden);
  EXPECT_EQ(Stored(), "1=1;2=2;3=3;4=4") << "the transaction was undone";
  EXPECT_TRUE(layer_->GetUpdatesPending()) << "the edits stay pending";
  QApplication::processEvents();
  if (seen) {
    EXPECT_TRUE(seen->Finished());
    EXPECT_FALSE(seen->StopButton()->isEnabled());
    seen->close();
  }

  SetCommitProgressDelay(std::chrono::seconds(5));
  Save();
  EXPECT_EQ(Stored(), "1=10;2=20;3=30;100=100;101=101") << "the retry saves what the stopped save kept";
}

TEST_F(CommitProgressWindow, AShortSaveShowsNoWindow) {
  EditSixRows();
  Save();
  QApplication::processEvents();
  EXPECT_EQ(ProgressWindow(), nullptr);
  EXPECT_EQ(Stored(), "1=10;2=20;3=30;100=100;101=101");
  EXPECT_FALSE(layer_->GetUpdatesPending());
}

TEST_F(CommitProgressWindow, TheWindowCannotBeClosedWhileTheSaveRuns) {
  auto channel = std::make_shared<TCommitProgressChannel>("Расходы");
  auto* window = new TfrmLayerCommitProgress(channel);
  QPointer<TfrmLayerCommitProgress> guard(window);
  EXPECT_EQ(window->windowTitle().toStdString(), "Сохранение слоя Расходы");
  channel->Post({commit_progress::kRecord, 0, 10, 57, 1, {}});
  channel->Post({commit_progress::kError, 0, 0, 0, 0, "не показывается"});
  window->TakeRecords();
  EXPECT_TRUE(window->isVisible()) << "the first step shows the window";
  EXPECT_EQ(window->RowBar(0)->maximum(), 10);
  EXPECT_EQ(window->PanelLabel(0)->text().toStdString(), "Ошибки: 1");
  EXPECT_FALSE(window->close()) << "a running save keeps its window";
  EXPECT_TRUE(window->isVisible());

  channel->End();
  window->TakeRecords();
  QApplication::processEvents();
  EXPECT_TRUE(guard.isNull() || !guard->isVisible()) << "an inactive window closes when the save ends";
}

// The window of an ended save stays under a box shown over it (the outcome its screen tells): the
// box would go with it. It closes once another window takes the activation.
TEST_F(CommitProgressWindow, AnEndedSavesWindowStaysUnderABoxOverItAndClosesWhenLeft) {
  auto channel = std::make_shared<TCommitProgressChannel>("Расходы");
  QPointer<TfrmLayerCommitProgress> window(new TfrmLayerCommitProgress(channel));
  channel->Post({commit_progress::kRecord, 0, 10, 5, 1, {}});
  window->TakeRecords();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
  channel->End();
  window->TakeRecords();

  QPointer<QMessageBox> box(new QMessageBox(QMessageBox::Information, "", "Сохранение данных отменено",
                                            QMessageBox::Ok, window.data()));
  box->show();
  box->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(box.data()));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(window && box) << "the box and the window under it stay";
  EXPECT_TRUE(window->isVisible());
  box->close();

  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_TRUE(window.isNull() || !window->isVisible()) << "a window left closes";
}

// The saves metadata starts from a screen: "Платформа.Слои.ПринятьИзменения", a grid's action 0 and
// Yes to "Сохранить изменения?". Each runs in the progress runner: the window shows while the
// save waits, Stop ends the save with the edits still pending, and the same call saves them.
TEST_F(CommitProgressWindow, TheSavesOfMetadataControllersShowTheirProgressAndStop) {
  const struct {
    const char* name;
    ComPtr<IController> controller;
    std::function<ComPtr<IParamValues>()> params;
  } cases[] = {
      {"ПринятьИзменения", MakeCom<TLayerApplyUpdates>(), [this] { return Params({{"Слой", Variant(layer_)}}); }},
      {"ОбработкаДействияГрида", MakeCom<TGridKeyMissionForLayer>(),
       [this] { return Params({{"Слой", Variant(layer_)}, {"Действие", Variant(0)}}); }},
      {"ЗапросНаСохранениеИзменений", MakeCom<TSaveLayerInQuestion>(),
       [this] {
         dialogs_->Expect(dbYes, "", "Сохранить изменения?");
         return Params({{"Слой", Variant(layer_)}, {"ЕстьИзменения", Variant(true)}});
       }},
  };
  std::string stored = Stored();
  int id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string code = std::to_string(900 + id);
    AddRow(id, code.c_str(), 2030, id);
    SetCommitProgressDelay(std::chrono::milliseconds(0));
    {
      THeldKey held(other_, code);
      QPointer<TfrmLayerCommitProgress> seen;
      int ticks = 0;
      QTimer watch;
      QObject::connect(&watch, &QTimer::timeout, [&] {
        TfrmLayerCommitProgress* window = ProgressWindow();
        if (!(window && window->isVisible()) && ++ticks < 200) return;  // at most 10 s
        watch.stop();
        if (window) {
          seen = window;
          window->StopButton()->click();
        }
        held.LetGo();
      });
      watch.start(50);
      EXPECT_THROW(c.controller->Execute(c.params().Get()), ELayerCommitCancelled);
      EXPECT_TRUE(seen) << "the progress window showed while the save waited";
      EXPECT_EQ(Stored(), stored) << "the stopped save wrote nothing";
      EXPECT_TRUE(layer_->GetUpdatesPending());
      if (seen) delete seen.data();
    }
    SetCommitProgressDelay(std::chrono::seconds(5));
    c.controller->Execute(c.params().Get());
    stored = Stored();
    EXPECT_THAT(stored, HasSubstr(std::to_string(id) + "=" + std::to_string(id))) << "the retry saved the row";
    EXPECT_FALSE(layer_->GetUpdatesPending());
    ++id;
  }
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
}

// A control over a set the save writes into besides the layer's own (as a detail's grid is) hears
// nothing while the worker saves, and one refill on the GUI thread once the save returned.
TEST(CommitProgressRunner, WhatASaveTellsAControlReachesItOnTheGuiThreadAfterwards) {
  TStaticSet written;
  written.AddField("Код", FieldType::String, 10);
  written.Open();
  TDataSource source;
  source.SetDataSet(&written);
  const std::thread::id gui = std::this_thread::get_id();
  std::vector<std::pair<int, bool>> told;  // the kind, and whether it came on the GUI thread
  source.Subscribe([&](int kind) { told.emplace_back(kind, std::this_thread::get_id() == gui); });
  RunWithCommitProgress([&] {
    written.Append();
    written.FieldByName("Код").SetAsString("а");
    written.Post();
  });
  EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{{SetNotify::Refill, true}}));
}

// A window open while the worker saves, modal or not (a modal form saves its own grid),
// repaints the picture it had as the save began; its controls, which may read what the save
// writes, paint nothing until the save returned.
TEST(CommitProgressRunner, OpenWindowsRepaintTheirPictureWhileTheirControlsWait) {
  class TRedControl : public QWidget {
   public:
    using QWidget::QWidget;
    int paints = 0;

   protected:
    void paintEvent(QPaintEvent*) override {
      ++paints;
      QPainter(this).fillRect(rect(), Qt::red);
    }
  };
  for (const Qt::WindowModality modality : {Qt::NonModal, Qt::ApplicationModal}) {
    SCOPED_TRACE(modality == Qt::NonModal ? "a window" : "a modal window");
    QWidget window;
    window.setWindowModality(modality);
    window.resize(200, 100);
    auto* control = new TRedControl(&window);
    control->setGeometry(0, 0, 200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::atomic<bool> looked{false};
    int paintsDuring = -1;
    QColor shownDuring;
    QTimer::singleShot(0, [&] {
      const int before = control->paints;
      window.repaint();
      shownDuring = window.grab().toImage().pixelColor(100, 50);
      paintsDuring = control->paints - before;
      looked = true;
    });
    RunWithCommitProgress([&] {
      while (!looked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    EXPECT_EQ(shownDuring, QColor(Qt::red)) << "the window showed its picture";
    EXPECT_EQ(paintsDuring, 0) << "the control did not paint during the save";
    const int after = control->paints;
    window.repaint();
    EXPECT_GT(control->paints, after) << "the control paints again once the save returned";
  }
}

// A timer a window's control owns (a QTimer child) waits while the worker saves, since its ticks
// may read what the save writes; a single-shot one fires once the save returned. A window opened
// during the save (a question to the user) keeps its timers running.
TEST(CommitProgressRunner, TheTimersOfOpenWindowsWaitForTheSave) {
  for (const Qt::WindowModality modality : {Qt::NonModal, Qt::ApplicationModal}) {
    SCOPED_TRACE(modality == Qt::NonModal ? "a window" : "a modal window");
    QWidget window;
    window.setWindowModality(modality);
    window.show();
    auto* timer = new QTimer(&window);
    timer->setSingleShot(true);
    std::atomic<bool> fired{false};
    QObject::connect(timer, &QTimer::timeout, [&] { fired = true; });
    timer->start(0);
    std::unique_ptr<QWidget> question;
    std::atomic<bool> questionTicked{false};
    QTimer::singleShot(0, [&] {
      question = std::make_unique<QWidget>();
      question->setWindowModality(Qt::ApplicationModal);
      question->show();
      auto* tick = new QTimer(question.get());
      QObject::connect(tick, &QTimer::timeout, [&] { questionTicked = true; });
      tick->start(0);
    });
    bool firedDuring = true;
    RunWithCommitProgress([&] {
      for (int waited = 0; waited < 2000 && !questionTicked; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      firedDuring = fired;
    });
    EXPECT_TRUE(questionTicked) << "the window opened during the save ran its timer";
    EXPECT_FALSE(firedDuring) << "the open window's timer was held back while the worker saved";
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired.load(); }, 2000)) << "and fired once the save returned";
  }
}
