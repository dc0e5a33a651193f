#pragma once
// The host project that engine tests start the layers manager for: one throw-away database,
// a login of the test's choosing and, when given, the dialog service that answers its questions.

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/uCommandLine.h"
#include "platform/host/uHostProject.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv::testing {

inline ComPtr<THostProject> TestHostProject(TestDatabase& db, const std::string& login = "tester",
                                            ComPtr<IDialogService> dialogs = nullptr) {
  THostProjectOptions options;
  options.connection = db.Settings();
  options.login = login;
  if (dialogs) options.dialogs = std::move(dialogs);
  return MakeCom<THostProject>(std::move(options));
}

// Makes `login` a user of the project's database (under `userID`), as the login of a workplace
// always is; new records take their owner from it. Call after TestHostProject made the host tables.
inline void RegisterTestUser(TestDatabase& db, const std::string& login = "tester", int32_t userID = 1) {
  MakeCom<TQueryManager>(db.Settings())
      ->Execute("insert into DBUsers (ID, UserName) values (?, ?)", {Variant(userID), Variant(login)});
}

// The host's initialisation file (beside the test program) while a test runs.
class TestIniFile {
 public:
  explicit TestIniFile(const std::string& text) : path_(HostExecutablePath().replace_extension(".ini")) {
    std::ofstream(path_) << text;
  }
  ~TestIniFile() { std::filesystem::remove(path_); }
  TestIniFile(const TestIniFile&) = delete;
  TestIniFile& operator=(const TestIniFile&) = delete;

 private:
  std::filesystem::path path_;
};

}  // namespace mv::testing
