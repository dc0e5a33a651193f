#pragma once
// The engine started over a throw-away copy of the demo database with the older panels' rows of
// params_constraint_fixture.sql, their registrations installed; and a controller that records
// the events reaching it.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/older/uParamsConstraintItf.h"
#include "com/uMarvestaStartup.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"

namespace mv::testing {

// Records one line per call: the text of the first of the event values it knows that the call
// holds, or "-" for none.
class TEventRecorder : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    for (const char* name : {"Текст", "ТипОграничения", "Позиция", "Значение", "СписокЗначений", "Состояние"}) {
      if (params->HasValue(name)) {
        calls.push_back(std::string(name) + "=" + params->Get_AsString(name));
        return;
      }
    }
    if (auto param = QueryAs<IParamBase>(params->Get_AsItf("МодельПараметра"))) {
      calls.push_back("МодельПараметра=" + param->GetName());
      return;
    }
    calls.push_back("-");
  }
  std::vector<std::string> calls;
};

class ParamsConstraintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureHostSchema(db_.Connection());
    RunSqlScript(db_.Connection(), ReadTextFile(MV_DEMO_SQL));
    RunSqlScript(db_.Connection(), ReadTextFile(std::string(MV_TEST_FIXTURE_DIR) + "/params_constraint_fixture.sql"));
    for (const std::string& path : extraFixtures_) RunSqlScript(db_.Connection(), ReadTextFile(path));
    StartMarvesta();
    project_ = TestHostProject(db_);
    RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    handler_ = MakeCom<TEventRecorder>();
    ControllersFactory()->Registrator()->RegisterInstance("Тест.Старая.Запись", handler_);
  }
  void TearDown() override {
    handler_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // The model of that assembly through "System.ParamsConstraint"; nil when the factory answers
  // no model.
  static ComPtr<IParamsConstraint> Model(const std::string& assembly) {
    ComPtr<IUnknown> object;
    auto factory = ObjectFactory()->GetFactory("System.ParamsConstraint");
    if (!factory->CreateObjectGetItf(assembly, IParamsConstraint::IID, object)) return {};
    return QueryAs<IParamsConstraint>(object);
  }

  // The names of a list of parameters (I = IParamBase) or of their definitions (IParamBaseDef).
  template <class I = IParamBase>
  static std::vector<std::string> Names(IList* items) {
    std::vector<std::string> names;
    for (int32_t i = 0; items && i < items->Size(); ++i) names.push_back(QueryAs<I>(items->Get(i))->GetName());
    return names;
  }

  TestDatabase db_;
  // Scripts a fixture adds to the database before the engine starts (set before SetUp).
  std::vector<std::string> extraFixtures_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  // Connected in metadata to the set-value event of "Слушаемый" of "Тест.Дубли".
  ComPtr<TEventRecorder> handler_;
};

}  // namespace mv::testing
