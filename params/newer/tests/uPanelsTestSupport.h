#pragma once
// The engine started over a throw-away copy of the demo database (db/schema.sql, db/demo.sql)
// with the panel tests' rows of params_fixture.sql, the panels' registrations installed; and a
// controller that records what reaches it.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "params/newer/uConstraintParamsItf.h"
#include "com/uMarvestaStartup.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uHostSchema.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv::testing {

inline std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Records one line per call: "Параметр:<name>" for a parameter's event, "Панель" for a panel's,
// "Шаг" for anything else (a pipeline step).
class TRecordingController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    if (auto param = QueryAs<IParamDescription>(params->Get_AsItf("Параметр")))
      calls.push_back("Параметр:" + param->GetName());
    else if (params->HasValue("КоллекцияПараметров"))
      calls.push_back("Панель");
    else
      calls.push_back("Шаг");
  }
  std::vector<std::string> calls;
};

class PanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureHostSchema(db_.Connection());
    RunSqlScript(db_.Connection(), ReadTextFile(MV_DEMO_SQL));
    RunSqlScript(db_.Connection(), ReadTextFile(std::string(MV_TEST_FIXTURE_DIR) + "/params_fixture.sql"));
    for (const std::string& path : extraFixtures_) RunSqlScript(db_.Connection(), ReadTextFile(path));
    StartMarvesta();
    project_ = TestHostProject(db_, "tester", dialogs_);
    RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    recorder_ = MakeCom<TRecordingController>();
    ControllersFactory()->Registrator()->RegisterInstance("Тест.Счетчик", recorder_);
  }
  void TearDown() override {
    for (auto& panel : made_) panel->Finalize();
    made_.clear();
    for (auto& param : held_) param->Finalize();
    held_.clear();
    recorder_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // The panel of that definition name made through "System.ConstraintParams", finalized when
  // the test ends.
  ComPtr<IConstraintParams> Panel(const std::string& name, IParamValues* creationParams = nullptr) {
    ComPtr<IUnknown> object;
    auto factory = ObjectFactory()->GetFactory("System.ConstraintParams");
    if (!factory->CreateObjectGetItf(name, IConstraintParams::IID, object, creationParams)) return {};
    auto panel = QueryAs<IConstraintParams>(object);
    made_.push_back(panel);
    return panel;
  }

  // A parameter the test builds outside a panel, finalized when the test ends: no panel lets it
  // go, and its children hold it through their owner listener (with the layers in their context)
  // until it is finalized.
  template <class T>
  ComPtr<T> Held(ComPtr<T> param) {
    held_.push_back(ComPtr<IParamDescription>(param));
    return param;
  }

  TestDatabase db_;
  // Scripts a fixture adds to the database before the engine starts (set before SetUp).
  std::vector<std::string> extraFixtures_;
  // The project's dialog service; a fixture sets it before SetUp (empty: one expecting nothing).
  ComPtr<IDialogService> dialogs_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<TRecordingController> recorder_;
  std::vector<ComPtr<IConstraintParams>> made_;
  std::vector<ComPtr<IParamDescription>> held_;
};

}  // namespace mv::testing
