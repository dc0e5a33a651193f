#pragma once
// A message to the user through the host project bound to the layers manager.

#include <cstdint>
#include <string>

namespace mv {

// Shows `text` for `milliseconds` through the project's notification service. Without one:
// `raise` raises the text as an EBaseException; otherwise the text goes into a message box of
// the project's dialog service under `caption`, or into the log when there is no dialog service
// either. A failing notification service passes its error on.
void ShowMessageViaHost(const std::string& text, const std::string& caption, int32_t milliseconds, bool raise);

}  // namespace mv
