#pragma once
// The product's start-up over a throw-away database holding the import-scheme metadata of
// import_schemes_fixture.sql (and, when asked, further SQL), with a layers manager over a host
// project.

#include <gtest/gtest.h>

#include <string>

#include "com/uMarvestaStartup.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "sync/tests/uExchangeFixture.h"

namespace mv::testing {

class ImportSchemesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    StartMarvesta();
    RunSqlScript(db_.Connection(), ReadFileBytes(std::string(MV_TEST_FIXTURE_DIR) + "/import_schemes_fixture.sql"));
    project_ = TestHostProject(db_);
    RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }

  TestDatabase db_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

}  // namespace mv::testing
