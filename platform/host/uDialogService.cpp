/*
 * Plays the user's part in dialogs from queues of answers prepared beforehand, one queue per kind
 * of dialog. A script is parsed into expected questions, or a test adds answers one by one; each
 * dialog call then takes the front entry of its queue, records or logs the exchange and returns
 * the answer. An empty queue raises EUnexpectedDialog. Only message box questions are also
 * compared with what was expected; the other dialogs take the next answer whatever they ask.
 */
#include "platform/host/uDialogService.h"

#include <array>
#include <utility>

#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr std::string_view kLogCategory = "Dialogs";

// Serves both ways: the script parser looks up a button by its name here, and log and error texts
// look up the name by the button.
constexpr std::array<std::pair<TDialogButton, std::string_view>, 9> kButtonNames{{
    {dbOK, "OK"},
    {dbCancel, "Cancel"},
    {dbYes, "Yes"},
    {dbNo, "No"},
    {dbAbort, "Abort"},
    {dbRetry, "Retry"},
    {dbIgnore, "Ignore"},
    {dbYesToAll, "YesToAll"},
    {dbNoToAll, "NoToAll"},
}};

std::string_view ButtonName(TDialogButton button) {
  for (const auto& [value, name] : kButtonNames)
    if (value == button) return name;
  return "?";
}

// Clearing the lowest set bit leaves zero when at most one bit was set: 4 & 3 is 0, but 6 & 5 is
// 4. Zero passes too, which is why Ask replaces an empty set of buttons first.
bool IsSingleButton(uint32_t buttons) { return (buttons & (buttons - 1)) == 0; }

std::string Describe(const TDialogRequest& request) { return "\"" + request.caption + "\": \"" + request.text + "\""; }

std::string Describe(const TExpectedQuestion& question) {
  return std::string(ButtonName(question.answer)) + " на \"" + question.captionFragment + "\": \"" +
         question.textFragment + "\"";
}

// The empty fragment is settled before the search, so that it matches even an empty caption or
// text.
bool Contains(std::string_view text, std::string_view fragment) {
  return fragment.empty() || FindText(text, fragment) != std::string_view::npos;
}

bool Matches(const TExpectedQuestion& question, const TDialogRequest& request) {
  return Contains(request.caption, question.captionFragment) && Contains(request.text, question.textFragment);
}

// Expects a trimmed line that is neither blank nor a remark. "yes | Save" becomes dbYes with the
// caption fragment "Save" and an empty text fragment. A third separator is refused, so a fragment
// can't contain "|" itself.
TExpectedQuestion ParseEntry(std::string_view line, size_t lineNumber) {
  std::vector<std::string> parts = SplitText(line, '|');
  if (parts.size() > 3)
    throw EIllegalArgumentException("THeadlessDialogService",
                                    "Строка " + std::to_string(lineNumber) + " сценария диалогов: лишний разделитель",
                                    "ParseDialogScript");
  const std::string answer = Trim(parts[0]);
  for (const auto& [value, name] : kButtonNames)
    if (SameText(answer, name))
      return {value, parts.size() > 1 ? Trim(parts[1]) : "", parts.size() > 2 ? Trim(parts[2]) : ""};
  throw EIllegalArgumentException(
      "THeadlessDialogService",
      "Строка " + std::to_string(lineNumber) + " сценария диалогов: неизвестный ответ \"" + answer + "\"",
      "ParseDialogScript");
}

}  // namespace

std::vector<TExpectedQuestion> ParseDialogScript(std::string_view script) {
  std::vector<TExpectedQuestion> questions;
  size_t lineNumber = 0;
  for (const auto& rawLine : SplitText(script, '\n')) {
    // Counted before blank lines and remarks are skipped, so that an error names the line's place
    // in the whole script.
    ++lineNumber;
    const std::string_view line = TrimView(rawLine);
    if (line.empty() || line.front() == '#') continue;
    questions.push_back(ParseEntry(line, lineNumber));
  }
  return questions;
}

EUnexpectedDialog::EUnexpectedDialog(const std::string& message, std::string methodName)
    : EBaseException("THeadlessDialogService", message, std::move(methodName)) {}

// The script is copied into a queue because Ask uses it up from the front.
THeadlessDialogService::THeadlessDialogService(const std::vector<TExpectedQuestion>& script)
    : expected_(script.begin(), script.end()) {}

void THeadlessDialogService::Expect(TDialogButton answer, std::string captionFragment, std::string textFragment) {
  expected_.push_back({answer, std::move(captionFragment), std::move(textFragment)});
}

// Held keys form a set: pressing one twice still takes a single release, and releasing a key that
// isn't held changes nothing.
void THeadlessDialogService::SetKeyDown(THostKey key, bool down) {
  if (down)
    keysDown_.insert(key);
  else
    keysDown_.erase(key);
}

void THeadlessDialogService::ExpectLogin(std::string login, std::string password) {
  expectedLogins_.push_back({false, std::move(login), std::move(password)});
}

void THeadlessDialogService::ExpectLoginCancelled() { expectedLogins_.push_back({true, {}, {}}); }

// The expected entry is used up on a cancel as well, and the prompt is recorded either way. A
// cancel leaves the caller's login and password as they were. The log line carries the prompt and
// the outcome, without the values entered.
bool THeadlessDialogService::AskLogin(const std::string& caption, const std::string& prompt, std::string& login,
                                      std::string& password) {
  if (expectedLogins_.empty())
    throw EUnexpectedDialog("Неожиданный запрос имени и пароля: " + caption + " / " + prompt, "AskLogin");
  TExpectedLogin next = std::move(expectedLogins_.front());
  expectedLogins_.pop_front();
  loginPrompts_.push_back(prompt);
  Log::Format(LogLevel::Info, kLogCategory, "Запрос имени и пароля {}: {}", prompt, next.cancelled ? "отмена" : "введены");
  if (next.cancelled) return false;
  login = std::move(next.login);
  password = std::move(next.password);
  return true;
}

void THeadlessDialogService::ExpectText(std::string text) { expectedTexts_.emplace_back(std::move(text)); }

void THeadlessDialogService::ExpectTextCancelled() { expectedTexts_.emplace_back(std::nullopt); }

// An expected empty text is a confirmed answer and differs from a cancel, which is held as nullopt
// and leaves `text` untouched.
bool THeadlessDialogService::AskText(const std::string& caption, const std::string& prompt, std::string& text) {
  if (expectedTexts_.empty()) throw EUnexpectedDialog("Неожиданный запрос текста: " + caption + " / " + prompt, "AskText");
  std::optional<std::string> next = std::move(expectedTexts_.front());
  expectedTexts_.pop_front();
  textPrompts_.push_back(prompt);
  // Logged before the text is moved out to the caller below.
  Log::Format(LogLevel::Info, kLogCategory, "Запрос текста {}: {}", prompt, next ? *next : "отмена");
  if (!next) return false;
  text = std::move(*next);
  return true;
}

void THeadlessDialogService::ExpectFolder(std::string folder) { expectedFolders_.emplace_back(std::move(folder)); }

void THeadlessDialogService::ExpectFolderCancelled() { expectedFolders_.emplace_back(std::nullopt); }

void THeadlessDialogService::ExpectOpenFiles(TOpenFileAnswer answer) { expectedOpenFiles_.push_back(std::move(answer)); }

// `folder` comes in with the caller's value, which shows up in the error when no answer is
// expected; it is overwritten only on a confirmed choice.
bool THeadlessDialogService::ChooseFolder(std::string& folder) {
  if (expectedFolders_.empty()) throw EUnexpectedDialog("Неожиданный выбор каталога: " + folder, "ChooseFolder");
  std::optional<std::string> next = std::move(expectedFolders_.front());
  expectedFolders_.pop_front();
  Log::Format(LogLevel::Info, kLogCategory, "Выбор каталога: {}", next ? *next : "отмена");
  if (!next) return false;
  folder = std::move(*next);
  return true;
}

// Here a cancel travels inside the answer (`confirmed` is false) instead of as a separate result,
// so the entry is returned whole. The request is kept for a test to inspect after both outcomes.
TOpenFileAnswer THeadlessDialogService::OpenFiles(const TOpenFileRequest& request) {
  if (expectedOpenFiles_.empty()) throw EUnexpectedDialog("Неожиданный выбор файлов: " + request.title, "OpenFiles");
  TOpenFileAnswer next = std::move(expectedOpenFiles_.front());
  expectedOpenFiles_.pop_front();
  openFileRequests_.push_back(request);
  Log::Format(LogLevel::Info, kLogCategory, "Выбор файлов \"{}\": {}", request.title,
              next.confirmed ? std::to_string(next.files.size()) + " файл(ов)" : "отмена");
  return next;
}

void THeadlessDialogService::ExpectSaveFile(std::string fileName) { expectedSaveFiles_.emplace_back(std::move(fileName)); }

void THeadlessDialogService::ExpectSaveFileCancelled() { expectedSaveFiles_.emplace_back(std::nullopt); }

// The request is recorded before the outcome is looked at, so cancelled boxes appear among the
// shown ones too.
bool THeadlessDialogService::AskSaveFile(const TSaveFileRequest& request, std::string& fileName) {
  if (expectedSaveFiles_.empty()) throw EUnexpectedDialog("Неожиданный запрос файла: " + request.title, "AskSaveFile");
  std::optional<std::string> next = std::move(expectedSaveFiles_.front());
  expectedSaveFiles_.pop_front();
  saveFileRequests_.push_back(request);
  Log::Format(LogLevel::Info, kLogCategory, "Запрос файла {}: {}", request.title, next ? *next : "отмена");
  if (!next) return false;
  fileName = std::move(*next);
  return true;
}

TDialogButton THeadlessDialogService::Ask(const TDialogRequest& request) {
  // A request that names no buttons counts as a plain message with OK.
  const uint32_t buttons = request.buttons ? request.buttons : dbOK;
  // A message leaves the script alone, so messages may appear between questions without entries of
  // their own.
  if (IsSingleButton(buttons)) {
    messages_.push_back(request);
    Log::Format(LogLevel::Info, kLogCategory, "Сообщение {}", Describe(request));
    return static_cast<TDialogButton>(buttons);
  }
  if (expected_.empty()) throw EUnexpectedDialog("Неожиданный вопрос пользователю " + Describe(request), "Ask");
  const TExpectedQuestion& next = expected_.front();
  // Only the front entry is tried, which is what enforces the order. On a mismatch it stays
  // queued, so PendingQuestions still counts it after the exception.
  if (!Matches(next, request))
    throw EUnexpectedDialog("Ожидался вопрос с ответом " + Describe(next) + ", задан вопрос " + Describe(request),
                            "Ask");
  // The scripted answer must be among the buttons offered: with Yes and No on offer, an entry that
  // answers Cancel raises instead of returning a button the caller never asked for.
  if (!(buttons & next.answer))
    throw EUnexpectedDialog(
        "Ответ " + std::string(ButtonName(next.answer)) + " не предлагается в вопросе " + Describe(request), "Ask");
  // Copied out because `next` refers into the queue and dangles once the entry is popped.
  const TDialogButton answer = next.answer;
  expected_.pop_front();
  Log::Format(LogLevel::Info, kLogCategory, "Вопрос {}, ответ {}", Describe(request), ButtonName(answer));
  return answer;
}

// Returns at once; the duration is only written to the log.
void THeadlessDialogService::Notify(const std::string& text, int32_t milliseconds) {
  notifications_.push_back(text);
  Log::Format(LogLevel::Info, kLogCategory, "Уведомление \"{}\" на {} мс", text, milliseconds);
}

}  // namespace mv
