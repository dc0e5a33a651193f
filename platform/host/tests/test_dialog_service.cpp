// The headless dialog service: scripted answers, loud failures, recorded messages, keys.

#include <gmock/gmock.h>

#include "platform/host/uDialogService.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Exercises a dialog service that answers without a user. A test queues the answers it expects, by
// calls or by a parsed script, and the dialogs then take them in order. A dialog with no fitting
// expectation throws EUnexpectedDialog instead of waiting or guessing. The service also records
// messages, prompts and file requests for later checks, and holds key states that the test sets.
// The two requests here differ in title and in the buttons they offer, which is what the matching
// tests rely on.
const TDialogRequest kCascade{"Каскадное обновление данных", "Обновить связанные записи слоя Доходы?",
                              TDialogIcon::Question, dbYes | dbNo | dbCancel | dbYesToAll | dbNoToAll};
const TDialogRequest kExport{"Выгрузка", "Выгружать дескрипторы по стандартному пути экспорта?", TDialogIcon::Question,
                             dbYes | dbNo};

// Returns the failure's message. If Ask does not throw, the fixed text comes back instead; it
// matches none of the expected fragments, so the caller's assertion fails and shows it.
std::string FailureOf(THeadlessDialogService& dialogs, const TDialogRequest& request) {
  try {
    dialogs.Ask(request);
  } catch (const EUnexpectedDialog& e) {
    return e.Message();
  }
  return "no failure";
}

TEST(HeadlessDialogs, AnswerScriptedQuestionsInTheirOrder) {
  // Each line reads answer, title, text, separated by "|"; comment lines and blank lines are
  // skipped. Answers ignore case, and title and text are matched as fragments without regard to
  // case, so "каскадное" fits "Каскадное обновление данных". The last line gives no text and so
  // accepts any.
  auto dialogs =
      MakeCom<THeadlessDialogService>(ParseDialogScript("# каскад, затем выгрузка\n"
                                                        "yestoall | каскадное | связанные записи\n"
                                                        "\n"
                                                        "No | Выгрузка\n"));
  EXPECT_EQ(dialogs->PendingQuestions(), 2u);
  EXPECT_EQ(dialogs->Ask(kCascade), dbYesToAll);
  EXPECT_EQ(dialogs->Ask(kExport), dbNo);
  EXPECT_EQ(dialogs->PendingQuestions(), 0u);
}

TEST(HeadlessDialogs, FailLoudlyOnAQuestionTheScriptDoesNotExpect) {
  THeadlessDialogService none;
  EXPECT_THAT(FailureOf(none, kExport), HasSubstr("Неожиданный вопрос пользователю \"Выгрузка\""));

  // Only the entry at the head of the queue is compared. The message names that waiting entry,
  // which tells the reader which dialog was skipped or came out of order.
  THeadlessDialogService otherFirst;
  otherFirst.Expect(dbYes, "Каскадное", "");
  EXPECT_THAT(FailureOf(otherFirst, kExport), HasSubstr("Ожидался вопрос с ответом Yes на \"Каскадное\""));
  EXPECT_EQ(otherFirst.PendingQuestions(), 1u) << "a refused question consumes nothing";

  THeadlessDialogService notOffered;
  // Empty title and text fit any question, so only the check of the buttons can refuse: the
  // request offers Yes and No, not YesToAll.
  notOffered.Expect(dbYesToAll, "", "");
  EXPECT_THAT(FailureOf(notOffered, kExport), HasSubstr("Ответ YesToAll не предлагается"));
}

TEST(HeadlessDialogs, MessagesWithOneButtonAreRecordedWithoutAScript) {
  THeadlessDialogService dialogs;
  // A single button leaves nothing to choose, so the message needs no expectation and is only
  // recorded.
  EXPECT_EQ(dialogs.Ask({"Ошибка", "Нет грида!", TDialogIcon::Error, dbOK}), dbOK);
  EXPECT_EQ(dialogs.Ask({"", "Нет данных", TDialogIcon::None, 0}), dbOK) << "no buttons means OK";
  dialogs.Notify("Схема блокировки нарушена", 5000);
  // The notification goes to a list of its own, so the count of messages stays at two.
  ASSERT_EQ(dialogs.ShownMessages().size(), 2u);
  EXPECT_EQ(dialogs.ShownMessages()[0].text, "Нет грида!");
  EXPECT_THAT(dialogs.Notifications(), ElementsAre("Схема блокировки нарушена"));
}

TEST(HeadlessDialogs, SaveFileBoxesAreAnsweredInOrderAndUnexpectedOnesFail) {
  THeadlessDialogService dialogs;
  const TSaveFileRequest request{"Export registry node to...", "XML-files", "*.xml", "xml"};
  std::string fileName = "прежнее";
  // With nothing queued the call throws, and the expectations queued afterwards still begin with
  // the first one.
  EXPECT_THROW(dialogs.AskSaveFile(request, fileName), EUnexpectedDialog);
  dialogs.ExpectSaveFile("/tmp/узел.xml");
  dialogs.ExpectSaveFileCancelled();
  EXPECT_TRUE(dialogs.AskSaveFile(request, fileName));
  EXPECT_EQ(fileName, "/tmp/узел.xml");
  // The name is reset so that the check after the cancel can tell an untouched value from the
  // earlier answer.
  fileName = "прежнее";
  EXPECT_FALSE(dialogs.AskSaveFile(request, fileName));
  EXPECT_EQ(fileName, "прежнее");
  // Three boxes were asked for but two are recorded: the refused one leaves no request, while the
  // cancelled one does.
  ASSERT_EQ(dialogs.SaveFileRequests().size(), 2u);
  EXPECT_EQ(dialogs.SaveFileRequests()[0].filterPattern, "*.xml");
}

TEST(HeadlessDialogs, TextBoxesAreAnsweredInOrderAndUnexpectedOnesFail) {
  THeadlessDialogService dialogs;
  std::string text = "прежний";
  EXPECT_THROW(dialogs.AskText("Имя копии", "Введите метку", text), EUnexpectedDialog);
  dialogs.ExpectText("метка");
  dialogs.ExpectTextCancelled();
  EXPECT_TRUE(dialogs.AskText("Имя копии", "Введите метку", text));
  EXPECT_EQ(text, "метка");
  EXPECT_FALSE(dialogs.AskText("Имя копии", "Ещё раз", text));
  EXPECT_EQ(text, "метка") << "a cancel leaves the text alone";
  // The first, refused prompt is missing here; had it been recorded, "Введите метку" would stand
  // twice.
  EXPECT_THAT(dialogs.TextPrompts(), ElementsAre("Введите метку", "Ещё раз"));
}

TEST(HeadlessDialogs, KeysAreReleasedUntilPressed) {
  THeadlessDialogService dialogs;
  EXPECT_FALSE(dialogs.IsKeyDown(THostKey::Shift));
  dialogs.SetKeyDown(THostKey::Shift, true);
  dialogs.SetKeyDown(THostKey::Control, true);
  // Each key has its own state, so releasing Control leaves Shift down.
  dialogs.SetKeyDown(THostKey::Control, false);
  EXPECT_TRUE(dialogs.IsKeyDown(THostKey::Shift));
  EXPECT_FALSE(dialogs.IsKeyDown(THostKey::Control));
}

TEST(HeadlessDialogs, FileAndFolderDialogsTakeTheirExpectedAnswersInOrder) {
  THeadlessDialogService dialogs;
  std::string folder = "/start";
  EXPECT_THROW(dialogs.ChooseFolder(folder), EUnexpectedDialog);
  // The cancel is queued first, so the first call must return false and the second must deliver
  // the folder.
  dialogs.ExpectFolderCancelled();
  dialogs.ExpectFolder("/chosen");
  EXPECT_FALSE(dialogs.ChooseFolder(folder));
  EXPECT_EQ(folder, "/start") << "a cancel leaves the folder";
  EXPECT_TRUE(dialogs.ChooseFolder(folder));
  EXPECT_EQ(folder, "/chosen");

  EXPECT_THROW(dialogs.OpenFiles({}), EUnexpectedDialog);
  dialogs.ExpectOpenFiles({true, {"/a.txt"}, 2});
  const TOpenFileAnswer answer = dialogs.OpenFiles({"txt", "Тексты|*.txt", "/", "Открыть", true, false});
  EXPECT_THAT(answer.files, ElementsAre("/a.txt"));
  EXPECT_EQ(answer.filterIndex, 2);
  // The refused call with an empty request is not recorded, so the front entry is the one with the
  // title.
  ASSERT_EQ(dialogs.OpenFileRequests().size(), 1u);
  EXPECT_EQ(dialogs.OpenFileRequests().front().title, "Открыть");
}

TEST(HeadlessDialogs, AMalformedScriptNamesItsLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"Yes | a\nМожет быть | b", "Строка 2 сценария диалогов: неизвестный ответ \"Может быть\""},
      {"Yes | a | b | c", "Строка 1 сценария диалогов: лишний разделитель"},
  };
  for (const auto& [script, message] : cases) {
    try {
      ParseDialogScript(script);
      // Reached only when parsing did not throw; without it a script accepted by mistake would
      // pass unnoticed.
      ADD_FAILURE() << script;
    } catch (const EIllegalArgumentException& e) {
      EXPECT_THAT(e.Message(), HasSubstr(message));
    }
  }
}

}  // namespace
