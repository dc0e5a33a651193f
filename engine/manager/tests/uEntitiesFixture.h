/*
 * Gives each test a running layers manager over a database of its own. The database is filled
 * while the fixture object is built; SetUp then makes the host project and gets the manager from
 * it. A test may start the manager again over the same database, after releasing the old one and
 * freeing the global variables.
 */
#pragma once
// A layers manager started for a host project over a throw-away database holding the metadata
// layers of entities_fixture.sql and definitions_fixture.sql.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uDialogService.h"
#include "platform/host/uHostProject.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "engine/manager/tests/uTestHostProject.h"

namespace mv::testing {

inline std::string ReadSqlFixture(const char* name) {
  std::ifstream file(std::string(MV_TEST_FIXTURE_DIR) + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

inline std::string ReadEntitiesFixture() {
  return ReadSqlFixture("entities_fixture.sql") + "\n" + ReadSqlFixture("definitions_fixture.sql");
}

class EntitiesTest : public ::testing::Test {
 protected:
  void SetUp() override { StartManager(); }
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }

  void StartManager() {
    project_ = mv::testing::TestHostProject(db_, "tester", dialogs_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }

  // Gives access to members outside the ILayersManager interface. The cast throws std::bad_cast
  // for another class, and the manager must have been started.
  TLayersManager& Manager() { return dynamic_cast<TLayersManager&>(*manager_); }

  TestDatabase db_{ReadEntitiesFixture()};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

}  // namespace mv::testing
