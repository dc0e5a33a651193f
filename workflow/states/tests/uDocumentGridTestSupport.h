/*
 * Sets up a database, a host project and a layers manager for tests that work on document layers
 * as a grid would. The fixture opens layers and creates workflows, and the selection plays the
 * marked rows by moving the layer's own cursor to each record before calling back. Code under test
 * therefore reads the current record during a visit. Values can be checked in the table itself,
 * apart from what the layer holds.
 */
#pragma once
// Document layers of user_locks_fixture.sql as the product makes them, with the dialog service
// the tests script, and a selection of records standing in for a grid's marked rows.

#include "workflow/states/tests/uFakeScheme.h"

#include <vector>

#include "engine/components/tests/uMetadataFixture.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/tarvel5/uVariables.h"
#include "workflow/states/uJumpButtonClick.h"
#include "workflow/states/uStatesWorkflowFactory.h"

namespace mv::testing {

// The records of these IDs as a grid's marked rows (none: the current record).
class TRowsSelection : public IDocumentSelection {
 public:
  // Keeps a reference to the data set, so the layer that owns it must outlive the selection.
  TRowsSelection(TStaticSet& data, std::vector<int32_t> ids) : data_(data), ids_(std::move(ids)) {}
  int32_t SelectedCount() override { return ids_.empty() ? 1 : static_cast<int32_t>(ids_.size()); }
  // The cursor is not put back afterwards: it stays where the last visit left it. An ID that
  // cannot be located is passed over without a visit.
  void ForSelection(const std::function<void()>& visit) override {
    if (ids_.empty()) return visit();
    for (int32_t id : ids_)
      if (data_.Locate("ID", Variant(id))) visit();
  }
  void SetPainting(bool on) override {
    painting = on;
    // Counting the calls lets a test see that painting was switched off and on again, which the
    // final value alone would hide.
    ++paintingChanges;
  }
  bool painting = true;
  int paintingChanges = 0;

 private:
  TStaticSet& data_;
  std::vector<int32_t> ids_;
};

class DocumentGridTest : public MetadataTest {
 protected:
  DocumentGridTest()
      : MetadataTest({"../../../engine/components/tests/controllers_fixture.sql",
                      "../../../engine/components/tests/binds_fixture.sql", "../../locks/tests/locks_fixture.sql",
                      "workflow_fixture.sql", "state_controllers_fixture.sql", "user_locks_fixture.sql"}) {}

  void SetUp() override { Start("tester"); }
  // Kept apart from SetUp so that a test can start again under another login. The dialogs, project
  // and manager are then replaced, so layers should be opened after the call.
  void Start(const std::string& login) {
    dialogs_ = MakeCom<THeadlessDialogService>();
    project_ = TestHostProject(db_, login, dialogs_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    RegisterTestUser(db_, login, 1);
    // Does nothing, but gives the name a controller for the connections that refer to it.
    RegisterHandler("Тест.Состояния.Запись", [](IParamValues*) {});
  }

  static ComPtr<IStateWorkflow> Workflow() {
    return ObjectFactory()->GetFactory(kWorkflowsFactoryName)->GetChild("Заявка")->CreateObject("Заявка").As<IStateWorkflow>();
  }
  ComPtr<ILayer> Open(const std::string& alias) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    layer->Open(CoVariables::Create().Get(), false);
    return layer;
  }
  // Reads the table directly, so a change shows only after the layer has committed it. The column
  // name goes into the SQL text as it is.
  Variant Saved(const char* column, int id) {
    return QueryValue(db_.Connection(), std::string("select ") + column + " from LayerData where ID = " + std::to_string(id));
  }
  static ComPtr<IParamValues> Params(std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [name, value] : values) params->Set_Value(name, value);
    return params;
  }

  ComPtr<THeadlessDialogService> dialogs_;
};

}  // namespace mv::testing
