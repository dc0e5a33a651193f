#pragma once
// A layers manager started for a host project over a throw-away database holding the metadata
// layers of entities_fixture.sql.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostProject.h"
#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv::testing {

inline std::string ReadEntitiesFixture() {
  std::ifstream file(std::string(MV_TEST_FIXTURE_DIR) + "/entities_fixture.sql");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class EntitiesTest : public ::testing::Test {
 protected:
  void SetUp() override { StartManager(); }
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }

  void StartManager() {
    THostProjectOptions options;
    options.connection = db_.Settings();
    options.login = "tester";
    project_ = MakeCom<THostProject>(std::move(options));
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }

  TLayersManager& Manager() { return dynamic_cast<TLayersManager&>(*manager_); }

  TestDatabase db_{ReadEntitiesFixture()};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

}  // namespace mv::testing
