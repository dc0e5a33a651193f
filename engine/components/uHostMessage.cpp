/*
 * Tries one delivery route after another and stops at the first available: the notification
 * service, then, only when raise is false, the dialog service, and last the log, which never fails
 * over to anything else.
 */
#include "engine/components/uHostMessage.h"

#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"

namespace mv {

void ShowMessageViaHost(const std::string& text, const std::string& caption, int32_t milliseconds, bool raise) {
  ComPtr<IUnknown> project = GetProjectServer();
  if (auto notification = QueryAs<IHostNotification>(project.Get()))
    return notification->ShowMessage(text, 0, milliseconds);
  // Tested before the dialog service is looked up, so caption goes unused when raise is set.
  if (raise) throw EBaseException("ShowMessageViaHost", text, "ShowMessageViaHost");
  if (auto dialogs = QueryAs<IDialogService>(project.Get())) {
    dialogs->Ask(TDialogRequest{caption, text, TDialogIcon::None, dbOK});
    return;
  }
  Log::Write(LogLevel::Warning, "ShowMessageViaHost", text);
}

}  // namespace mv
