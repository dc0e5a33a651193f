#pragma once
// The headless dialog service: answers engine code's questions from a script of expected
// questions, for tests and batch runs where nobody sits at the screen.
//
// A question is a message box that offers a choice (more than one button). Questions must come
// in the script's order and match its entries; any other question fails the run loudly with
// EUnexpectedDialog, never with a guessed answer. A message box with one button asks nothing:
// it is recorded (and logged) and answered with that button. Notifications are recorded the
// same way. Keys count as released until a test presses them. Folder and open-file dialogs are
// answered from their own queues of expected answers, in order; one without an expected answer
// fails with EUnexpectedDialog. Text input boxes likewise answer from their queue of expected
// texts.
//
// Script text: one question per line, "answer | caption fragment | text fragment". The answer
// is a button name (OK, Cancel, Yes, No, Abort, Retry, Ignore, YesToAll, NoToAll, in any case);
// a question matches when its caption and its text contain the fragments, without regard to
// case (an empty or missing fragment matches anything). Blank lines and lines that begin with
// "#" are skipped.

#include <cstddef>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/host/uHostItf.h"
#include "platform/host/uTextInputDialogItf.h"

namespace mv {

struct TExpectedQuestion {
  TDialogButton answer;
  std::string captionFragment;
  std::string textFragment;
};

// Raises EIllegalArgumentException naming the line of a malformed entry.
std::vector<TExpectedQuestion> ParseDialogScript(std::string_view script);

class EUnexpectedDialog : public EBaseException {
 public:
  EUnexpectedDialog(const std::string& message, std::string methodName);
};

class THeadlessDialogService
    : public ComImplements<TBaseObject, IDialogService, ILoginDialog, IFileDialogs, ITextInputDialog> {
 public:
  THeadlessDialogService() = default;
  explicit THeadlessDialogService(const std::vector<TExpectedQuestion>& script);

  void Expect(TDialogButton answer, std::string captionFragment, std::string textFragment);
  void SetKeyDown(THostKey key, bool down);
  // The answer to the next login box: a login and a password, or a cancel.
  void ExpectLogin(std::string login, std::string password);
  void ExpectLoginCancelled();
  // The answer to the next text input box: a confirmed text, or a cancel.
  void ExpectText(std::string text);
  void ExpectTextCancelled();
  // The prompts of the text input boxes shown, in order.
  const std::vector<std::string>& TextPrompts() const { return textPrompts_; }
  // The answer to the next folder dialog: a chosen folder, or a cancel.
  void ExpectFolder(std::string folder);
  void ExpectFolderCancelled();
  // The answer to the next open-file dialog.
  void ExpectOpenFiles(TOpenFileAnswer answer);
  // The open-file dialogs shown, in order.
  const std::vector<TOpenFileRequest>& OpenFileRequests() const { return openFileRequests_; }
  // The prompts of the login boxes shown, in order.
  const std::vector<std::string>& LoginPrompts() const { return loginPrompts_; }
  // The answer to the next save-file box: a path, or a cancel.
  void ExpectSaveFile(std::string fileName);
  void ExpectSaveFileCancelled();
  // The save-file boxes shown, in order.
  const std::vector<TSaveFileRequest>& SaveFileRequests() const { return saveFileRequests_; }
  // Questions of the script not asked yet.
  size_t PendingQuestions() const { return expected_.size(); }
  // The one-button message boxes shown, in order.
  const std::vector<TDialogRequest>& ShownMessages() const { return messages_; }
  const std::vector<std::string>& Notifications() const { return notifications_; }

  // IDialogService
  TDialogButton Ask(const TDialogRequest& request) override;
  void Notify(const std::string& text, int32_t milliseconds) override;
  bool IsKeyDown(THostKey key) override { return keysDown_.contains(key); }
  // ILoginDialog: answers from the expected logins; without one raises EUnexpectedDialog.
  bool AskLogin(const std::string& caption, const std::string& prompt, std::string& login,
                std::string& password) override;
  // ITextInputDialog: answers from the expected texts; without one raises EUnexpectedDialog.
  bool AskText(const std::string& caption, const std::string& prompt, std::string& text) override;
  // IFileDialogs
  bool ChooseFolder(std::string& folder) override;
  TOpenFileAnswer OpenFiles(const TOpenFileRequest& request) override;
  // The save box answers from the expected files; without one raises EUnexpectedDialog.
  bool AskSaveFile(const TSaveFileRequest& request, std::string& fileName) override;

 private:
  std::deque<TExpectedQuestion> expected_;
  std::vector<TDialogRequest> messages_;
  std::vector<std::string> notifications_;
  std::set<THostKey> keysDown_;
  struct TExpectedLogin {
    bool cancelled;
    std::string login, password;
  };
  std::deque<TExpectedLogin> expectedLogins_;
  std::vector<std::string> loginPrompts_;
  std::deque<std::optional<std::string>> expectedTexts_;  // nullopt: cancelled
  std::vector<std::string> textPrompts_;
  std::deque<std::optional<std::string>> expectedFolders_;  // nullopt: cancelled
  std::deque<TOpenFileAnswer> expectedOpenFiles_;
  std::vector<TOpenFileRequest> openFileRequests_;
  std::deque<std::optional<std::string>> expectedSaveFiles_;  // nullopt: a cancel
  std::vector<TSaveFileRequest> saveFileRequests_;
};

}  // namespace mv
