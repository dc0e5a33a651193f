#pragma once
// A throw-away database with the host's tables and a project over it, shared by the tests of
// one suite (creating the host tables costs more than a test): tests keep to registry branches,
// users and rights of their own. The suites run once embedded and once through a server.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/host/uHostProject.h"
#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv::hosttest {

class HostDatabaseTest : public ::testing::TestWithParam<DatabaseReach> {
 protected:
  void SetUp() override {
    current_ = GetParam() == DatabaseReach::Server ? 1 : 0;
    Shared& shared = shared_[current_];
    if (shared.db) return;
    shared.db = std::make_unique<TestDatabase>(std::string_view{}, GetParam());
    shared.project = OpenProject("tester");
  }
  static void TearDownTestSuite() {
    for (Shared& shared : shared_) {
      shared.project.Reset();
      shared.db.reset();
    }
  }

  // Another project over the same database, as another workplace would open it.
  static ComPtr<THostProject> OpenProject(const std::string& login, ComPtr<IDialogService> dialogs = {}) {
    THostProjectOptions options;
    options.connection = Db().Settings();
    options.login = login;
    options.dialogs = std::move(dialogs);
    return MakeCom<THostProject>(std::move(options));
  }

  static TestDatabase& Db() { return *shared_[current_].db; }
  static THostProject& Project() { return *shared_[current_].project; }

 private:
  // One database and project per reach, made by the first test of that reach.
  struct Shared {
    std::unique_ptr<TestDatabase> db;
    ComPtr<THostProject> project;
  };
  static inline Shared shared_[2];
  static inline int current_ = 0;
};

}  // namespace mv::hosttest
