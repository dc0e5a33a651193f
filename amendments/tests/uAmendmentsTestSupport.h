#pragma once
// The throw-away database of the amendments tests: the register (amendments, requests,
// operations) and data layers with amendment rows (tests/amendments_fixture.sql), a host
// project with its user, and the layers manager the product start-up makes.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostSchema.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv::testing {

inline std::string ReadFixture() {
  std::ifstream in(MV_AMENDMENTS_FIXTURE, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class AmendmentsDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureHostSchema(db_.Connection());
    RunSqlScript(db_.Connection(), ReadFixture());
    project_ = TestHostProject(db_);
    RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }
  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }
  // The layer opened with `context` (may be nil).
  ComPtr<ILayer> Opened(const char* alias, IVariables* context = nullptr) {
    auto layer = manager_->CreateLayer(Variant(alias));
    layer->Open(context, true);
    return layer;
  }
  // A context that reads the amendment rows of a data layer with its base rows.
  static ComPtr<IVariables> WithAmendmentRows() {
    auto context = CoVariables::Create();
    context->Set("$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(1));
    return context;
  }
  // The texts of `field` of every row, in order, joined by ",".
  static std::string Column(ILayer* layer, const char* field) {
    std::string out;
    TStaticSet& data = *layer->GetData();
    for (data.First(); !data.Eof(); data.Next()) out += (out.empty() ? "" : ",") + data.FieldByName(field).AsString();
    return out;
  }

  TestDatabase db_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

}  // namespace mv::testing
