#pragma once
// A throw-away database with the host's tables and a project over it, shared by the tests of
// one suite (creating the host tables costs more than a test): tests keep to registry branches,
// users and rights of their own.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/host/uHostProject.h"
#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv::hosttest {

class HostDatabaseTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = std::make_unique<TestDatabase>();
    project_ = OpenProject("tester");
  }
  static void TearDownTestSuite() {
    project_.Reset();
    db_.reset();
  }

  // Another project over the same database, as another workplace would open it.
  static ComPtr<THostProject> OpenProject(const std::string& login, ComPtr<IDialogService> dialogs = {}) {
    THostProjectOptions options;
    options.connection = db_->Settings();
    options.login = login;
    options.dialogs = std::move(dialogs);
    return MakeCom<THostProject>(std::move(options));
  }

  static TestDatabase& Db() { return *db_; }
  static THostProject& Project() { return *project_; }

 private:
  static inline std::unique_ptr<TestDatabase> db_;
  static inline ComPtr<THostProject> project_;
};

}  // namespace mv::hosttest
