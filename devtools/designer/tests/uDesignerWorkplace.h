#pragma once
// A workplace of the layer-description designer on a throw-away database, started as the product
// starts it: a project of a user, its layers manager and its questions, the designer's header
// layer on a layer's row, and the designer's save. Shared by the designer's tests.

#include <gmock/gmock.h>

#include <set>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv::testing {

class TDesignerWorkplace : public ::testing::Test {
 protected:
  explicit TDesignerWorkplace(std::string_view fixture) : db_(fixture) {}
  void TearDown() override { Stop(); }

  // The workplace of `login` starts (again): a project, its layers manager and its questions.
  void Start(const std::string& login = "tester") {
    Stop();
    dialogs_ = MakeCom<THeadlessDialogService>();
    project_ = TestHostProject(db_, login, dialogs_);
    if (!users_.contains(login)) {
      RegisterTestUser(db_, login, static_cast<int32_t>(users_.size()) + 1);
      users_.insert(login);
    }
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  void Stop() {
    header_.Reset();
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
    SystemProperties().Clear();
  }

  // The designer's header layer on the row of `alias`.
  ILayer& Header(const std::string& alias) {
    header_ = manager_->CreateLayer(Variant("Платформа.Слои.ОписанияСлоев"));
    header_->Open(nullptr, false);
    EXPECT_TRUE(header_->GetData()->Locate("АлиасСлоя", Variant(alias)));
    return *header_;
  }
  TStaticSet& Fields() { return *header_->GetDetail("Поля", false, false)->GetData(); }
  void SetColumns(const std::string& field, const std::string& columns) {
    TStaticSet& fields = Fields();
    ASSERT_TRUE(fields.Locate("ИмяПоля", Variant(field)));
    fields.Edit();
    fields.FieldByName("ИмяПоляБД").SetAsString(columns);
    fields.Post();
  }
  void SetTable(const std::string& table) {
    TStaticSet& data = *header_->GetData();
    data.Edit();
    data.FieldByName("ТаблицаБД").SetAsString(table);
    data.Post();
  }
  // The designer's save: the check runs in the save's bracket, then the descriptions commit; a
  // `failure` statement runs last in the bracket. Answers the check's "Результат".
  int32_t Save(const std::string& failure = {}) {
    ComPtr<IQueryManager> queries = manager_->GetQueryManager();
    queries->BeginUpdates();
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", header_);
    try {
      CreateController("Платформа.Слои.Интерфейс.ПроверитьИзменениеТаблицИПолей")->Execute(params.Get());
      header_->CommitUpdates(false);
      if (!failure.empty()) queries->Execute(failure, {});
    } catch (...) {
      queries->SetUpdateError(true);
      queries->EndUpdates();
      throw;
    }
    queries->EndUpdates();
    return params->Get_Value("Результат").AsInt32Or(-1);
  }
  std::string Text(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsString(); }
  // Field `field` of record `id` of the layer `alias` as a new workplace's layer reads it.
  std::string AsTheEngineReads(const std::string& alias, int id, const std::string& field) {
    Start("reader");
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    layer->Open(nullptr, false);
    EXPECT_TRUE(layer->GetData()->Locate("ID", Variant(id)));
    return layer->GetData()->FieldByName(field).AsString();
  }

  TestDatabase db_;
  std::set<std::string> users_;
  ComPtr<THeadlessDialogService> dialogs_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> header_;
};

}  // namespace mv::testing
