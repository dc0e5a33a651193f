#pragma once

// Tests over the demo workplace: the suite makes a demo database in a folder of its own (from
// db/schema.sql and db/demo.sql, on first opening), and every test opens the workplace on it with
// the screens' registrations installed and lets it go afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "demo/uDemoWorkplace.h"
#include "params/newer/qt/uConstraintParamsScreen.h"
#include "platform/belmaro/uObjectFactory.h"
#include "com/uMarvestaStartup.h"

namespace mv {

class DemoSessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::filesystem::temp_directory_path() / ("mv_demo_session_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

  void SetUp() override {
    StartMarvesta();
    InstallConstraintParamsScreenControllers();
    options_.database = (folder_ / databaseFile_).string();
    session_ = OpenDemoWorkplace(options_);
  }
  void TearDown() override {
    session_.manager->ReleaseUser();
    session_ = {};
    FreeGlobalVars();
  }

  static inline std::filesystem::path folder_;
  // The suite's database in the folder; a fixture whose tests write much keeps one of its own.
  std::string databaseFile_ = "budget.fdb";
  TDemoOptions options_;
  TDemoSession session_;
};

}  // namespace mv
