#pragma once
// The workflow controllers' tests share a throw-away database with the scheme "Заявка" bound to
// the document layer "Заявки", jump rights, lock rows and the transition history
// (state_controllers_fixture.sql), logged in as "tester".

#include "workflow/states/tests/uFakeScheme.h"

#include <vector>

#include "engine/components/tests/uMetadataFixture.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/tarvel5/uVariables.h"
#include "workflow/states/uDocContext.h"
#include "workflow/states/uStateControllers.h"
#include "workflow/states/uStatesWorkflowFactory.h"

namespace mv::testing {

inline constexpr const char* kControllersFixture = "../../../engine/components/tests/controllers_fixture.sql";
inline constexpr const char* kLocksFixture = "../../locks/tests/locks_fixture.sql";
inline constexpr const char* kWorkflowFixture = "workflow_fixture.sql";
inline constexpr const char* kStatesFixture = "state_controllers_fixture.sql";

class StateControllers : public MetadataTest {
 protected:
  // The database of the workflow fixtures and then `more` fixtures.
  explicit StateControllers(std::vector<const char*> more = {}) : MetadataTest(WithWorkflowFixtures(std::move(more))) {}

  void SetUp() override {
    StartAs("tester");
    RegisterTestUser(db_, "tester", 1);
    RegisterHandler("Тест.Состояния.Запись", [](IParamValues*) {});
  }

  static std::vector<const char*> WithWorkflowFixtures(std::vector<const char*> more) {
    more.insert(more.begin(), {kControllersFixture, kLocksFixture, kWorkflowFixture, kStatesFixture});
    return more;
  }
  static ComPtr<IStateWorkflow> Workflow() {
    return ObjectFactory()->GetFactory(kWorkflowsFactoryName)->GetChild("Заявка")->CreateObject("Заявка").As<IStateWorkflow>();
  }
  ComPtr<ILayer> Open(const std::string& alias) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    layer->Open(CoVariables::Create().Get(), false);
    return layer;
  }
  static void Run(const std::string& controller, std::initializer_list<std::pair<const char*, Variant>> values,
                  ComPtr<IParamValues> params = nullptr) {
    if (!params) params = MakeCom<TParamValues>();
    for (const auto& [name, value] : values) params->Set_Value(name, value);
    CreateController(controller)->Execute(params.Get());
  }
  // The saved "DocStateRef" of the documents (-1 for Null).
  std::vector<int32_t> SavedStates(std::initializer_list<int> ids = {101, 102, 103}) {
    std::vector<int32_t> states;
    for (int id : ids) {
      Variant value = QueryValue(db_.Connection(), "select DocStateRef from LayerData where ID = " + std::to_string(id));
      states.push_back(value.IsNullOrEmpty() ? -1 : value.AsInt32());
    }
    return states;
  }
  int32_t HistoryRows() {
    return QueryValue(db_.Connection(), "select count(*) from LayerData where LayerRef = 1340").AsInt32();
  }
  // Changes the row on another connection, as another workplace's save does.
  void ChangeElsewhere(int id) {
    Execute("update LayerData set INTFIELD01 = 1 where ID = " + std::to_string(id));
  }
  static ComPtr<IJump> JumpNamed(IStateWorkflow& workflow, const std::string& name) {
    ComPtr<IList> jumps = workflow.Get_Jumps();
    for (int32_t i = 0; i < jumps->Size(); ++i)
      if (QueryAs<IJump>(jumps->Get(i))->Get_Name() == name) return QueryAs<IJump>(jumps->Get(i));
    return {};
  }
};

}  // namespace mv::testing
