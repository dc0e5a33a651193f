#include "platform/controls/uQtDialogService.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <array>
#include <exception>
#include <type_traits>
#include <utility>

#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr std::array<std::pair<TDialogButton, QMessageBox::StandardButton>, 9> kButtons{{
    {dbOK, QMessageBox::Ok},
    {dbCancel, QMessageBox::Cancel},
    {dbYes, QMessageBox::Yes},
    {dbNo, QMessageBox::No},
    {dbAbort, QMessageBox::Abort},
    {dbRetry, QMessageBox::Retry},
    {dbIgnore, QMessageBox::Ignore},
    {dbYesToAll, QMessageBox::YesToAll},
    {dbNoToAll, QMessageBox::NoToAll},
}};

QMessageBox::Icon IconOf(TDialogIcon icon) {
  switch (icon) {
    case TDialogIcon::Information: return QMessageBox::Information;
    case TDialogIcon::Warning: return QMessageBox::Warning;
    case TDialogIcon::Error: return QMessageBox::Critical;
    case TDialogIcon::Question: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
  }
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A modal box over the active window. That window may be deleted while the box runs its loop (a
// progress form closed by the work it shows) and takes its children with it: the box lives on the
// heap under a guard, and one gone with its window counts as closed unanswered.
template <class Dialog>
class TGuardedDialog {
 public:
  template <class... Args>
  explicit TGuardedDialog(Args&&... args) : dialog_(new Dialog(std::forward<Args>(args)...)) {}
  TGuardedDialog(const TGuardedDialog&) = delete;
  TGuardedDialog& operator=(const TGuardedDialog&) = delete;
  ~TGuardedDialog() { delete dialog_.data(); }

  Dialog* operator->() const { return dialog_.data(); }
  bool Gone() const { return dialog_.isNull(); }
  // The box's result; Rejected when it went with its window.
  int Exec() {
    const int result = dialog_->exec();
    return Gone() ? QDialog::Rejected : result;
  }

 private:
  QPointer<Dialog> dialog_;
};

// The engine may ask while it saves on a worker thread (the GUI thread then waits in an event
// loop): the boxes are made and shown on the GUI thread, and what they raise is raised here.
template <class Show>
auto OnGuiThread(Show show) -> decltype(show()) {
  if (!qApp || QThread::currentThread() == qApp->thread()) return show();
  std::exception_ptr failure;
  if constexpr (std::is_void_v<decltype(show())>) {
    QMetaObject::invokeMethod(qApp, [&] {
      try {
        show();
      } catch (...) {
        failure = std::current_exception();
      }
    }, Qt::BlockingQueuedConnection);
    if (failure) std::rethrow_exception(failure);
  } else {
    decltype(show()) answer{};
    QMetaObject::invokeMethod(qApp, [&] {
      try {
        answer = show();
      } catch (...) {
        failure = std::current_exception();
      }
    }, Qt::BlockingQueuedConnection);
    if (failure) std::rethrow_exception(failure);
    return answer;
  }
}

}  // namespace

QStringList QtNameFilters(const std::string& filter) {
  QStringList filters;
  const std::vector<std::string> parts = SplitText(filter, '|');
  for (size_t i = 0; i + 1 < parts.size(); i += 2)
    filters << Text(parts[i]) + " (" + Text(parts[i + 1]).replace(';', ' ') + ")";
  return filters;
}

TDialogButton TQtDialogService::Ask(const TDialogRequest& request) {
  return OnGuiThread([&] {
    const uint32_t buttons = request.buttons ? request.buttons : dbOK;
    TGuardedDialog<QMessageBox> box(IconOf(request.icon), Text(request.caption), Text(request.text),
                                    QMessageBox::NoButton, QApplication::activeWindow());
    for (const auto& [button, standard] : kButtons)
      if (buttons & button) box->addButton(standard);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.Exec());
    for (const auto& [button, standard] : kButtons)
      if (standard == pressed) return button;
    // Closed without a button: the answer that means "no" when offered, else the first offered.
    for (TDialogButton refusal : {dbCancel, dbNo, dbAbort})
      if (buttons & refusal) return refusal;
    return static_cast<TDialogButton>(buttons & (~buttons + 1));
  });
}

void TQtDialogService::Notify(const std::string& text, int32_t milliseconds) {
  OnGuiThread([&] {
    auto* box = new QMessageBox(QMessageBox::Information, QApplication::applicationName(), Text(text), QMessageBox::Ok,
                                QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    QTimer::singleShot(milliseconds, box, &QWidget::close);
  });
}

bool TQtDialogService::IsKeyDown(THostKey key) {
  const Qt::KeyboardModifiers modifiers = QApplication::queryKeyboardModifiers();
  switch (key) {
    case THostKey::Shift: return modifiers.testFlag(Qt::ShiftModifier);
    case THostKey::Control: return modifiers.testFlag(Qt::ControlModifier);
    default: return false;
  }
}

bool TQtDialogService::AskText(const std::string& caption, const std::string& prompt, std::string& text) {
  return OnGuiThread([&] {
    bool confirmed = false;
    const QString typed = QInputDialog::getText(QApplication::activeWindow(), Text(caption), Text(prompt),
                                                QLineEdit::Normal, Text(text), &confirmed);
    if (!confirmed) return false;
    text = typed.toStdString();
    return true;
  });
}

bool TQtDialogService::ChooseFolder(std::string& folder) {
  return OnGuiThread([&] {
    const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString(), Text(folder));
    if (chosen.isEmpty()) return false;
    folder = chosen.toStdString();
    return true;
  });
}

TOpenFileAnswer TQtDialogService::OpenFiles(const TOpenFileRequest& request) {
  return OnGuiThread([&] {
    TGuardedDialog<QFileDialog> dialog(QApplication::activeWindow(), Text(request.title), Text(request.initialFolder));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setDefaultSuffix(Text(request.defaultExtension));
    const QStringList filters = QtNameFilters(request.filter);
    if (!filters.isEmpty()) dialog->setNameFilters(filters);
    if (request.multiSelect)
      dialog->setFileMode(QFileDialog::ExistingFiles);
    else
      dialog->setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    TOpenFileAnswer answer;
    answer.confirmed = dialog.Exec() == QDialog::Accepted;
    // An existing file chosen where the caller asked to confirm one: "No" shows the box again.
    while (answer.confirmed && request.confirmExisting && !request.multiSelect && !dialog->selectedFiles().isEmpty() &&
           QFileInfo::exists(dialog->selectedFiles().first()) &&
           Ask({request.title, "Файл " + dialog->selectedFiles().first().toStdString() + " уже существует. Заменить?",
                TDialogIcon::Question, dbYes | dbNo}) != dbYes && !dialog.Gone())
      answer.confirmed = dialog.Exec() == QDialog::Accepted;
    if (dialog.Gone()) return TOpenFileAnswer{};
    answer.filterIndex = std::max<int32_t>(1, static_cast<int32_t>(filters.indexOf(dialog->selectedNameFilter())) + 1);
    if (answer.confirmed)
      for (const QString& file : dialog->selectedFiles()) answer.files.push_back(file.toStdString());
    return answer;
  });
}

bool TQtDialogService::AskSaveFile(const TSaveFileRequest& request, std::string& fileName) {
  return OnGuiThread([&] {
    TGuardedDialog<QFileDialog> dialog(QApplication::activeWindow(), Text(request.title));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(Text(request.defaultExtension));
    if (!request.filterPattern.empty())
      dialog->setNameFilter(Text(request.filterName) + " (" + Text(request.filterPattern) + ")");
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (dialog.Exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
    const QString chosen = dialog->selectedFiles().first();
    const QFileInfo info(chosen);
    QString refusal;
    if (static_cast<size_t>(chosen.size()) > request.maxNameLength)
      refusal = "Слишком длинное имя файла";
    else if (request.pathMustExist && !info.dir().exists())
      refusal = "Папка файла не существует";
    else if (request.refuseReadOnly && info.exists() && !info.isWritable())
      refusal = "Файл доступен только для чтения";
    if (!refusal.isEmpty()) {
      Ask({request.title, refusal.toStdString() + ": " + chosen.toStdString(), TDialogIcon::Warning, dbOK});
      return false;
    }
    fileName = chosen.toStdString();
    return true;
  });
}

}  // namespace mv
