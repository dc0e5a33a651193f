// The Qt dialog service, offscreen: the answer is the button the user pressed (or the refusal
// when he closed the box), the save box answers the chosen file, and filter texts become Qt
// name filters.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/controls/tests/uModalTestSupport.h"
#include "platform/controls/uQtDialogService.h"

using namespace mv;

namespace {

// Acts on the message box once it is shown.
void WhenShown(const std::function<void(QMessageBox&)>& act) {
  // A zero timer fires at the next run of an event loop, which is the one the box itself starts.
  // This must therefore be called before the call that opens the box and blocks. The action is
  // copied into the timer because the caller's object may be gone by then.
  QTimer::singleShot(0, [act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_TRUE(box);
    act(*box);
  });
}

// Acts on the file box once it is shown.
void WhenFileBoxShown(const std::function<void(QFileDialog&)>& act) {
  QTimer::singleShot(0, [act] {
    auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(box);
    act(*box);
  });
}

}  // namespace

TEST(QtDialogService, AsksWhereAFileGoesWithItsFilterAndExtension) {
  auto dialogs = MakeCom<TQtDialogService>();
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const TSaveFileRequest request{"Export registry node to...", "XML-files", "*.xml", "xml"};
  WhenFileBoxShown([&](QFileDialog& box) {
    EXPECT_EQ(box.windowTitle(), QString("Export registry node to..."));
    EXPECT_EQ(box.nameFilters(), QStringList{"XML-files (*.xml)"});
    EXPECT_EQ(box.acceptMode(), QFileDialog::AcceptSave);
    box.setDirectory(QString::fromStdString(folder.string()));
    // The name is typed without an extension; the request's "xml" has to be added to give
    // "узел.xml" below.
    box.selectFile("узел");
    // QFileDialog declares accept as protected, while QDialog has it public. The cast reaches it,
    // and being virtual it still runs the file dialog's own version.
    static_cast<QDialog&>(box).accept();
  });
  std::string fileName = "прежнее";
  ASSERT_TRUE(dialogs->AskSaveFile(request, fileName));
  EXPECT_EQ(std::filesystem::path(fileName), folder / "узел.xml");

  WhenFileBoxShown([](QFileDialog& box) { box.reject(); });
  // The first answer replaced the text, so it is set again to show that a cancelled box leaves the
  // caller's name untouched.
  fileName = "прежнее";
  EXPECT_FALSE(dialogs->AskSaveFile(request, fileName));
  EXPECT_EQ(fileName, "прежнее");

  // A name longer than the request allows is told to the user and counts as a cancel.
  TSaveFileRequest shortNames = request;
  // "узел.xml" alone has 8 characters, so the limit of 5 is exceeded whether or not the folder is
  // counted.
  shortNames.maxNameLength = 5;
  WhenFileBoxShown([&](QFileDialog& box) {
    box.setDirectory(QString::fromStdString(folder.string()));
    box.selectFile("узел");
    // Queued before the box is accepted, so that the click is already waiting when the warning
    // opens and blocks.
    WhenShown([](QMessageBox& warning) {
      EXPECT_TRUE(warning.text().startsWith("Слишком длинное имя файла"));
      warning.button(QMessageBox::Ok)->click();
    });
    static_cast<QDialog&>(box).accept();
  });
  EXPECT_FALSE(dialogs->AskSaveFile(shortNames, fileName));
  EXPECT_EQ(fileName, "прежнее");
}

TEST(QtDialogService, ChoosingAnExistingFileAsksBeforeItIsTaken) {
  auto dialogs = MakeCom<TQtDialogService>();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mv_open_confirm";
  std::filesystem::create_directories(folder);
  const std::filesystem::path existing = folder / "есть.xml";
  { std::ofstream(existing) << "<a/>"; }
  TOpenFileRequest request;
  request.title = "Файл обмена";
  request.initialFolder = folder.string();
  request.confirmExisting = true;
  // The box is shown three times: "No" to the existing file brings it back, a new name is taken
  // without a question, and at the end "Yes" takes the existing file.
  auto choose = [&](const char* name, std::optional<QMessageBox::StandardButton> answer) {
    // Everything is captured by copy, because these lambdas run after choose has returned, when
    // OpenFiles shows the box. The copies also carry the name and answer on into the nested steps.
    WhenFileBoxShown([=](QFileDialog& box) {
      box.selectFile(QString::fromStdString((folder / name).string()));
      // With an answer given, the reply to the question is queued before accept. With nullopt
      // nothing is queued, as no question is expected.
      if (answer) WhenShown([=](QMessageBox& question) {
        EXPECT_TRUE(question.text().endsWith("уже существует. Заменить?"));
        question.button(*answer)->click();
        // "No" brings the file box back, so its next action is queued only on this path. After
        // "Yes" the file is taken and no second box comes.
        if (*answer == QMessageBox::No) WhenFileBoxShown([=](QFileDialog& again) {
          again.selectFile(QString::fromStdString((folder / "новый.xml").string()));
          static_cast<QDialog&>(again).accept();
        });
      });
      static_cast<QDialog&>(box).accept();
    });
  };
  choose("есть.xml", QMessageBox::No);
  TOpenFileAnswer answer = dialogs->OpenFiles(request);
  ASSERT_TRUE(answer.confirmed);
  // The new name was never created on disk, so it is taken without a further question.
  EXPECT_EQ(std::filesystem::path(answer.files.at(0)), folder / "новый.xml");

  choose("есть.xml", QMessageBox::Yes);
  answer = dialogs->OpenFiles(request);
  ASSERT_TRUE(answer.confirmed);
  EXPECT_EQ(std::filesystem::path(answer.files.at(0)), existing);

  // Without the request's confirmation an existing file is taken at once.
  request.confirmExisting = false;
  choose("есть.xml", std::nullopt);
  answer = dialogs->OpenFiles(request);
  EXPECT_EQ(std::filesystem::path(answer.files.at(0)), existing);
  std::filesystem::remove_all(folder);
}

TEST(QtDialogService, AnswersTheButtonPressedOrTheRefusalWhenClosed) {
  auto dialogs = MakeCom<TQtDialogService>();
  // Three flags are asked for, and the box must show exactly three buttons for them.
  const TDialogRequest question{"Каскадное обновление", "Обновить связанные записи?", TDialogIcon::Question,
                                dbYes | dbNo | dbCancel};
  WhenShown([](QMessageBox& box) {
    EXPECT_EQ(box.windowTitle(), QString("Каскадное обновление"));
    EXPECT_EQ(box.text(), QString("Обновить связанные записи?"));
    EXPECT_EQ(box.buttons().size(), 3);
    box.button(QMessageBox::No)->click();
  });
  EXPECT_EQ(dialogs->Ask(question), dbNo);
  WhenShown([](QMessageBox& box) { box.button(QMessageBox::YesToAll)->click(); });
  EXPECT_EQ(dialogs->Ask({"Вопрос", "Все?", TDialogIcon::Question, dbYesToAll | dbNoToAll}), dbYesToAll);
  // Rejecting stands for closing the box without pressing a button. The question offers Cancel, so
  // that is the refusal it answers; a box with only Yes and No answers No, as the next test shows.
  WhenShown([](QMessageBox& box) { box.reject(); });
  EXPECT_EQ(dialogs->Ask(question), dbCancel);
}

// The window a box shows over may be deleted while the box waits (a progress window closing
// itself): the box goes with it and counts as closed unanswered.
TEST(QtDialogService, ABoxWhoseWindowIsDeletedWhileItWaitsCountsAsClosed) {
  auto* window = new QWidget;
  window->show();
  window->activateWindow();
  // The box takes the active window as its parent, so the window has to be active before the
  // question is asked, or the parent check would fail.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  bool over = false;
  WhenShown([&](QMessageBox& box) {
    over = box.parentWidget() == window;
    // The deletion is deferred to the event loop rather than done inside this callback, where the
    // box is still in use. The parent is compared first, while both still exist.
    window->deleteLater();
  });
  EXPECT_EQ(MakeCom<TQtDialogService>()->Ask({"Окно", "Текст", TDialogIcon::Question, dbYes | dbNo}), dbNo);
  EXPECT_TRUE(over);
}

TEST(QtDialogService, FilterTextsBecomeQtNameFilters) {
  // A filter is a row of pairs, text and patterns, split by "|". Semicolons between patterns
  // become spaces, a last text without patterns is dropped, and an empty filter gives an empty
  // list.
  const struct {
    const char* filter;
    QStringList expected;
  } cases[] = {
      {"Таблицы|*.csv;*.txt|Все файлы|*.*", {"Таблицы (*.csv *.txt)", "Все файлы (*.*)"}},
      {"Таблицы|*.csv|лишнее", {"Таблицы (*.csv)"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(QtNameFilters(c.filter), c.expected) << c.filter;
}

TEST(QtDialogService, AQuestionFromAWorkerThreadIsShownOnTheGuiThread) {
  auto dialogs = MakeCom<TQtDialogService>();
  QThread* shownOn = nullptr;
  QTimer poll;  // the worker asks at a moment of its own
  // A zero timer could fire before the worker has asked, so the box is polled for every 10 ms. The
  // timer keeps running inside the box's own event loop and stops once the box is found, so the
  // button is clicked once.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll.stop();
    shownOn = box->thread();
    box->button(QMessageBox::No)->click();
  });
  poll.start(10);
  // Starts as a button the question does not offer, so the final dbNo can only come from the
  // worker's call.
  TDialogButton answer = dbOK;
  QEventLoop loop;
  std::thread worker([&] {
    answer = dialogs->Ask({"Каскад", "Изменить ссылающиеся записи?", TDialogIcon::Question, dbYes | dbNo});
    // The quit is queued to the thread that owns the loop, after the answer has been written.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  // Joined before the answer is read, so the worker's write is complete and the two threads do not
  // touch it together.
  worker.join();
  EXPECT_EQ(answer, dbNo);
  EXPECT_EQ(shownOn, QApplication::instance()->thread());
}

TEST(QtDialogService, AsksForALineOfTextThatAnEmptyOkConfirmsAndCancelLeavesAlone) {
  auto dialogs = MakeCom<TQtDialogService>();
  struct Case {
    const char* typed;  // nullptr: the user cancels
    bool confirmed;
    const char* answer;
  };
  // An empty text that is confirmed replaces the old one, while a cancel keeps it. The two differ
  // only in the returned flag and in what is left in the caller's text, so both are checked.
  const Case cases[] = {{"Перед \"правкой\"", true, "Перед \"правкой\""}, {"", true, ""}, {nullptr, false, "прежний"}};
  for (const Case& c : cases) {
    QString caption, prompt, shownText;
    // Armed before AskText, which blocks until the box is closed. What the box shows is copied out
    // here and compared afterwards, when the box is gone.
    mv::testing::OnNextModal([&](QWidget& window) {
      auto* box = qobject_cast<QInputDialog*>(&window);
      ASSERT_TRUE(box);
      caption = box->windowTitle();
      prompt = box->labelText();
      shownText = box->textValue();
      if (!c.typed) return box->reject();
      box->setTextValue(QString::fromStdString(c.typed));
      box->accept();
    });
    std::string text = "прежний";
    EXPECT_EQ(dialogs->AskText("Имя копии", "Введите метку", text), c.confirmed) << (c.typed ? c.typed : "cancel");
    EXPECT_EQ(text, c.answer);
    EXPECT_EQ(caption, QString("Имя копии"));
    EXPECT_EQ(prompt, QString("Введите метку"));
    EXPECT_EQ(shownText, QString("прежний")) << "the box shows the text it was given";
  }
}
