#pragma once
// The throw-away database of tests that read their layers through the layers manager the product
// start-up makes: the host's tables, the test's own fixture script (a file), the host project with
// its test user, and the manager over them.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostSchema.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv::testing {

class HostedLayersDatabase : public ::testing::Test {
 protected:
  // `fixturePath`: the SQL script the database is made from after the host's tables.
  explicit HostedLayersDatabase(std::string fixturePath) : fixturePath_(std::move(fixturePath)) {}

  void SetUp() override {
    EnsureHostSchema(db_.Connection());
    std::ifstream in(fixturePath_, std::ios::binary);
    ASSERT_TRUE(in) << "no fixture " << fixturePath_;
    std::ostringstream text;
    text << in.rdbuf();
    RunSqlScript(db_.Connection(), text.str());
    project_ = TestHostProject(db_);
    RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }
  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }

  TestDatabase db_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;

 private:
  std::string fixturePath_;
};

}  // namespace mv::testing
