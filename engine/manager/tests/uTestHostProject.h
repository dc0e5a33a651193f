#pragma once
// The host project that engine tests start the layers manager for: one throw-away database,
// a login of the test's choosing and, when given, the dialog service that answers its questions.

#include <string>

#include "platform/host/uHostProject.h"
#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv::testing {

inline ComPtr<THostProject> TestHostProject(TestDatabase& db, const std::string& login = "tester",
                                            ComPtr<IDialogService> dialogs = nullptr) {
  THostProjectOptions options;
  options.connection = db.Settings();
  options.login = login;
  if (dialogs) options.dialogs = std::move(dialogs);
  return MakeCom<THostProject>(std::move(options));
}

}  // namespace mv::testing
