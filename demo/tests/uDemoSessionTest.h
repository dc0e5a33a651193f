#pragma once

// Tests over the demo workplace: the suite makes a demo database in a folder of its own (from
// db/schema.sql and db/demo.sql, on first opening), and every test opens the workplace on it with
// the screens' registrations installed and lets it go afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo/uDemoWorkplace.h"
#include "params/newer/qt/uConstraintParamsScreen.h"
#include "platform/belmaro/uObjectFactory.h"
#include "com/uMarvestaStartup.h"
#include "platform/zelmar5/uStaticSet.h"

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
    if (session_.manager) session_.manager->ReleaseUser();  // absent when the set-up failed
    session_ = {};
    FreeGlobalVars();
  }

  static inline std::filesystem::path folder_;
  // The suite's database in the folder; a fixture whose tests write much keeps one of its own.
  std::string databaseFile_ = "budget.fdb";
  TDemoOptions options_;
  TDemoSession session_;
};

// The expense lines of `year` in `data`, each as "code kind amount" and whether it has its code's
// name ("с именем" / "без имени"), in the set's order.
inline std::vector<std::string> DescribeLinesOfYear(TStaticSet& data, int year) {
  std::vector<std::string> lines;
  for (data.First(); !data.Eof(); data.Next())
    if (data.FieldByName("Год").AsInteger() == year)
      lines.push_back(data.FieldByName("КБК").AsString() + " " + std::to_string(data.FieldByName("Вид").AsInteger()) +
                      " " + std::to_string(static_cast<int>(data.FieldByName("Сумма").AsFloat())) + " " +
                      (data.FieldByName("НаименованиеКБК").AsString().empty() ? "без имени" : "с именем"));
  return lines;
}

}  // namespace mv
