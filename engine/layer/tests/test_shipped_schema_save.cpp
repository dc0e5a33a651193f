// The shipped schema holds what a save writes: the handbook of the demo budget (db/schema.sql and
// db/demo.sql, as the demo makes its database) is edited and saved, and the statements a layer
// over either table of layer rows writes name only columns the table has.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "engine/dataaccess/uLayerUpdateQueryBuilders.h"
#include "engine/dataaccess/uUpdateQueryItf.h"
#include "engine/layer/tests/uTestCommit.h"
#include "engine/layer/uLayer.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uHostSchema.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using mv::testing::CommitError;

namespace {

// Reads in binary so that the bytes of the script arrive unchanged. A file that cannot be opened
// gives an empty text, not an error.
std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The engine over a database filled by `fill` after the schema.
class ShippedSchema : public ::testing::Test {
 protected:
  // Each test calls this itself once its rows are in, so the project and the layers manager are
  // made over a database already filled.
  void Start() {
    project_ = mv::testing::TestHostProject(db_);
    mv::testing::RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  // The manager goes before the global variables are freed; leaving it to the fixture's destructor
  // would turn that order round. The layers are locals of the test bodies and are gone by now.
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }
  std::string Stored(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsString(); }

  // Declared first and so destroyed last, after the project made over it.
  TestDatabase db_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

}  // namespace

TEST_F(ShippedSchema, AHandbookOfTheDemoBudgetIsEditedAndSaved) {
  EnsureHostSchema(db_.Connection());
  RunSqlScript(db_.Connection(), ReadFile(MV_DEMO_SQL));
  Start();
  ComPtr<ILayer> codes = manager_->CreateLayer(Variant("Справочник.КБК"));
  codes->Open(nullptr, false);
  TStaticSet& data = *codes->GetData();
  // Post leaves the change pending in the layer; the row in the database changes only with the
  // commit that follows.
  auto rename = [&](const char* name) {
    ASSERT_TRUE(data.Locate("ID", Variant(101)));
    data.Edit();
    data.FieldByName("Наименование").SetAsString(name);
    data.Post();
  };
  rename("Глава муниципального образования");
  data.Append();
  data.FieldByName("Код").SetAsString("0709");
  data.FieldByName("Наименование").SetAsString("Другие вопросы образования");
  data.Post();
  ASSERT_EQ(CommitError(*codes), "");
  // A null joined with || makes the whole text null, so this also fails when the save leaves the
  // row version empty.
  EXPECT_EQ(Stored("select STRFIELD01 || ':' || RVersion from LayerData where ID = 101"),
            "Глава муниципального образования:1");
  // The test sets no ID for the new row, so it is looked up by layer and code; finding it also
  // shows that the save filled in LayerRef.
  EXPECT_EQ(Stored("select STRFIELD01 from LayerData where LayerRef = 1 and STRFIELD00 = '0709'"),
            "Другие вопросы образования");

  rename("Высшее должностное лицо");
  ASSERT_EQ(CommitError(*codes), "") << "the row version the first save gave was read back";
  EXPECT_EQ(Stored("select STRFIELD01 || ':' || RVersion from LayerData where ID = 101"), "Высшее должностное лицо:2");
}

TEST_F(ShippedSchema, EveryColumnASaveWritesIsInTheTableOfLayerRows) {
  const char* const tables[] = {"LayerData", "CalcData"};
  for (int i = 0; i < 2; ++i)
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("insert into Layers (ID, Name, TableName, Alias, IsMultiBudget) values (?, ?, ?, ?, 1)",
                  {Variant(80 + i), Variant(tables[i]), Variant(tables[i]), Variant(std::string("Тест.") + tables[i])});
  Start();
  for (const char* table : tables) {
    SCOPED_TRACE(table);
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(std::string("Тест.") + table));
    layer->Open(nullptr, false);
    // The builder is run directly, without a commit: it takes the layer from params and leaves its
    // statement in queries under "Основной", so no row is written.
    auto queries = MakeCom<TParamValues>();
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", layer);
    params->Set_AsItf("Запросы", queries);
    MakeCom<TCreateInsertQueryForLayer>()->Execute(params.Get());
    auto insert = QueryAs<ITableRecordFieldsUpdateQuery>(queries->Get_AsItf("Основной").Get());
    ASSERT_TRUE(insert);
    ComPtr<IInterfaceMap> columns = insert->GetFields();
    // Guards the loop below, which would find nothing missing in an empty map.
    EXPECT_GT(columns->Count(), 10) << "the system columns of the layer's kind";
    std::string missing;
    // Firebird keeps unquoted names in upper case, hence upper() on both. Names are gathered
    // rather than asserted singly, so one failure shows all the absent columns.
    for (int32_t c = 0; c < columns->Count(); ++c)
      if (Stored("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = upper('" + std::string(table) +
                 "') and RDB$FIELD_NAME = upper('" + columns->Key(c) + "')") != "1")
        missing += columns->Key(c) + " ";
    EXPECT_EQ(missing, "");
  }
}
