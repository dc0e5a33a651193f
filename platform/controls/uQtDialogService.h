#pragma once
// The dialog service of a desktop host: the engine's questions and messages reach the user in
// Qt message boxes, notifications in a message that closes itself, files and folders through
// the standard file dialogs, a line of text through the input box. Keys: Shift and Ctrl are read
// from the keyboard; Return cannot be asked of the toolkit and counts as released. Headless runs
// keep THeadlessDialogService.
//
// Threads: the GUI thread; needs a QApplication.

#include <QStringList>
#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/host/uHostItf.h"
#include "platform/host/uTextInputDialogItf.h"

namespace mv {

// The Qt name filters of a "description|patterns|..." filter text (patterns separated by ";").
QStringList QtNameFilters(const std::string& filter);

class TQtDialogService : public ComImplements<TBaseObject, IDialogService, IFileDialogs, ITextInputDialog> {
 public:
  TDialogButton Ask(const TDialogRequest& request) override;
  void Notify(const std::string& text, int32_t milliseconds) override;
  bool IsKeyDown(THostKey key) override;

  // The toolkit's input box with the text filled in.
  bool AskText(const std::string& caption, const std::string& prompt, std::string& text) override;

  bool ChooseFolder(std::string& folder) override;
  // The toolkit's open box; when the request confirms existing files, choosing one asks whether
  // to replace it, and "No" shows the box again.
  TOpenFileAnswer OpenFiles(const TOpenFileRequest& request) override;
  // The toolkit's save box: its one filter, the default extension and the overwrite warning as
  // asked; a name longer than the request allows, or a read-only file when the request refuses
  // one, is told to the user and counts as a cancel.
  bool AskSaveFile(const TSaveFileRequest& request, std::string& fileName) override;
};

}  // namespace mv
