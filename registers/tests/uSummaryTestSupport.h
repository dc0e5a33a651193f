#pragma once
// The throw-away database of the summary-form tests: the demo database (its formula compiler,
// definition layers and the demo's summary form) with tests/summary_fixture.sql on top, the
// layers manager the product start-up makes, and helpers that run controllers and read rows.

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uHostSchema.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv::testing {

inline std::string ReadTextFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class SummaryDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureHostSchema(db_.Connection());
    RunSqlScript(db_.Connection(), ReadTextFile(MV_DEMO_SQL));
    RunSqlScript(db_.Connection(), ReadTextFile(MV_SUMMARY_FIXTURE));
    project_ = TestHostProject(db_);
    RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }
  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }

  // Every row of the statement as its column texts joined by " ", sorted.
  std::vector<std::string> Rows(const std::string& sql) {
    TStaticSet rows;
    MakeCom<TQueryManager>(db_.Settings())->FetchInto(sql, {}, rows);
    std::vector<std::string> out;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      std::string line;
      for (int i = 0; i < rows.FieldCount(); ++i) line += (i ? " " : "") + rows.Fields(i).AsString();
      out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // The rows of an open layer: the named fields' texts joined by " ", sorted.
  static std::vector<std::string> LayerRows(ILayer& layer, const std::vector<const char*>& fields) {
    std::vector<std::string> out;
    TStaticSet& data = *layer.GetData();
    for (data.First(); !data.Eof(); data.Next()) {
      std::string line;
      for (const char* field : fields) line += (line.empty() ? "" : " ") + data.FieldByName(field).AsString();
      out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  ComPtr<ILayer> Opened(const char* alias) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    layer->Open(nullptr, false);
    return layer;
  }
  // Sets the field of the row with that code.
  static void EditRow(ILayer& layer, const char* code, const char* field, const Variant& value) {
    TStaticSet& data = *layer.GetData();
    ASSERT_TRUE(data.Locate("Код", Variant(code)));
    data.Edit();
    data.FieldByName(field).SetValue(value);
    data.Post();
  }
  static ComPtr<IList> ListOf(std::vector<ComPtr<ILayer>> layers) {
    auto list = MakeCom<TArrayList>();
    for (auto& layer : layers) list->Add(layer);
    return list;
  }

  TestDatabase db_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

}  // namespace mv::testing
