#pragma once
// A layers manager started for a host project (logged in as a given login) over a throw-away
// database holding the metadata layers of one SQL fixture of this folder.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uDialogService.h"
#include "platform/host/uHostProject.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "engine/manager/tests/uTestHostProject.h"

namespace mv::testing {

inline std::string ReadComponentsFixture(const char* name) {
  std::ifstream file(std::string(MV_TEST_FIXTURE_DIR) + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class MetadataTest : public ::testing::Test {
 protected:
  explicit MetadataTest(const char* fixture) : db_(ReadComponentsFixture(fixture)) {}
  // Several fixtures (paths relative to the fixture folder), applied in order.
  explicit MetadataTest(const std::vector<const char*>& fixtures) : db_(JoinedFixtures(fixtures)) {}
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }

  void StartAs(const std::string& login) {
    project_ = mv::testing::TestHostProject(db_, login, MakeCom<THeadlessDialogService>());
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }

  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }
  TLayersManager& Manager() { return dynamic_cast<TLayersManager&>(*manager_); }

  // The text of the EBaseException the call raises; "no error" when it raises none.
  template <class F>
  static std::string ErrorOf(F call) {
    try {
      call();
    } catch (const EBaseException& e) {
      return e.what();
    }
    return "no error";
  }

  static std::string JoinedFixtures(const std::vector<const char*>& fixtures) {
    std::string text;
    for (const char* fixture : fixtures) text += ReadComponentsFixture(fixture) + "\n";
    return text;
  }

  TestDatabase db_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

}  // namespace mv::testing
