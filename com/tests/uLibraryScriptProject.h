#pragma once
// A project whose scripts use the script libraries as the product's do: a throw-away database
// made from a fixture file (and, when given, further SQL), the product's start-up (linked in by
// uProductTestEnvironment.cpp), modules standing for "CoreBase", "Ops" and "Import", and the
// library registered in the project's class registry, so scripts and libraries create objects
// by class name or ID through the host.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uAblErrors.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uHostSchema.h"
#include "platform/host/uServerLoader.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv::testing {

class LibraryScriptProject : public ::testing::Test {
 protected:
  explicit LibraryScriptProject(std::string fixturePath, std::string moreSql = {})
      : fixturePath_(std::move(fixturePath)), moreSql_(std::move(moreSql)) {}

  void SetUp() override {
    EnsureHostSchema(db_.Connection());
    std::ifstream in(fixturePath_, std::ios::binary);
    ASSERT_TRUE(in) << "no fixture " << fixturePath_;
    std::ostringstream text;
    text << in.rdbuf();
    RunSqlScript(db_.Connection(), text.str());
    if (!moreSql_.empty()) RunSqlScript(db_.Connection(), moreSql_);
    THostProjectOptions options;
    options.connection = db_.Settings();
    options.login = "tester";
    options.nativeModules = {{"\\Библиотеки\\CoreBase.lib", "CoreBase"},
                             {"\\Библиотеки\\Ops.lib", "Ops"},
                             {"\\Библиотеки\\Import.lib", "Import"}};
    project_ = MakeCom<THostProject>(std::move(options));
    RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    SetHostClassRegistry(project_->Root()->CreateNode("РеестрКлассов"));
    RegisterServerLibrary("libMarvesta.so");
    executor_ = QueryAs<IABLScriptExecutor>(static_cast<IRegistry*>(project_.Get()));
  }
  void TearDown() override {
    SetHostClassRegistry({});
    if (executor_) executor_->Reset();
    executor_.Reset();
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
  }

  // The result of a script: the module lines `text` (a routine with its declarations and body).
  Variant Run(const std::string& text) {
    executor_->Reset();
    executor_->SetScriptText(text);
    executor_->Run(armNormal);
    return executor_->GetResult();
  }
  // The message a script failed with; "(no failure)" when it ran through.
  std::string Failure(const std::string& text) {
    try {
      Run(text);
    } catch (const EAblRuntimeError& e) {
      return e.Detail();
    }
    return "(no failure)";
  }

  TestDatabase db_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<IABLScriptExecutor> executor_;

 private:
  std::string fixturePath_;
  std::string moreSql_;
};

}  // namespace mv::testing
