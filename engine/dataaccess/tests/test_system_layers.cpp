// System layers share the layer-data table: each is read from the database once into a cache
// that later openings copy from, with one column query per cache and one load query per layer.

#include <gmock/gmock.h>

#include "platform/belmaro/uProperties.h"
#include "engine/dataaccess/uSystemLayerDataAccess.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uDialogService.h"
#include "platform/host/uHostProject.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "engine/manager/tests/uTestHostProject.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

constexpr const char* kFixture = R"(
insert into Layers (ID, Name, TableName, Alias, LayerType) values (900, 'Роли', 'LayerData', 'Система.Роли', 99000001);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (901, 900, 'ID', 'ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (902, 900, 'Имя', 'STRFIELD10', 3, 2, 2, 255);
insert into Layers (ID, Name, TableName, Alias, LayerType) values (910, 'Уровни', 'LayerData', 'Система.Уровни', 99000002);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (911, 910, 'ID', 'ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (912, 910, 'Уровень', 'INTFIELD00', 1, 2, 2, 0);
insert into LayerData (ID, LayerRef, STRFIELD10) values (1, 900, 'администратор');
insert into LayerData (ID, LayerRef, STRFIELD10) values (2, 900, 'оператор');
insert into LayerData (ID, LayerRef, INTFIELD00) values (3, 910, 7);
)";

// Counts the statements that read system layers: the column queries and the loads of a layer.
class TCountingQueryManager : public TQueryManager {
 public:
  using TQueryManager::TQueryManager;
  void FetchInto(const std::string& sql, const std::vector<Variant>& params, TStaticSet& target) override {
    if (sql.find("select distinct dbname") != std::string::npos) ++columnQueries;
    // The cache takes its columns from an empty read (LayerRef -1), made with the column query.
    if (sql.find("Загрузка системного слоя") != std::string::npos && params.at(0).AsInt32Or(0) != -1) ++loadQueries;
    TQueryManager::FetchInto(sql, params, target);
  }
  int columnQueries = 0, loadQueries = 0;
};

class SystemLayers : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_, "tester", MakeCom<THeadlessDialogService>());
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    access_->SetQueryManager(queries_);
  }
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }

  // The names of the role layer's rows after opening it, in ID order.
  static std::vector<std::string> Names(ILayer& layer, IVariables* context = nullptr) {
    layer.Open(context, false);
    TStaticSet& data = *layer.GetData();
    data.SetIndexFieldNames("ID");
    std::vector<std::string> names;
    for (data.First(); !data.Eof(); data.Next()) names.push_back(data.FieldByName("Имя").AsString());
    return names;
  }

  std::vector<std::string> Read(const char* alias, const char* field) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    TStaticSet& data = *layer->GetData();
    access_->OpenData(layer->GetDescription().Get(), data, {});
    data.SetIndexFieldNames("ID");
    std::vector<std::string> values;
    for (data.First(); !data.Eof(); data.Next()) values.push_back(data.FieldByName(field).AsString());
    return values;
  }

  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<TCountingQueryManager> queries_ = MakeCom<TCountingQueryManager>(db_.Settings());
  ComPtr<TSystemLayerDataAccess> access_ = MakeCom<TSystemLayerDataAccess>();
};

}  // namespace

TEST_F(SystemLayers, TwoLayersOfOneTableRunOneColumnQueryAndOneLoadQueryEach) {
  EXPECT_THAT(Read("Система.Роли", "Имя"), ElementsAre("администратор", "оператор"));
  EXPECT_THAT(Read("Система.Уровни", "Уровень"), ElementsAre("7"));
  EXPECT_EQ(queries_->columnQueries, 1);
  EXPECT_EQ(queries_->loadQueries, 2);

  EXPECT_THAT(Read("Система.Роли", "Имя"), ElementsAre("администратор", "оператор")) << "from the cache";
  EXPECT_EQ(queries_->columnQueries, 1);
  EXPECT_EQ(queries_->loadQueries, 2);

  access_->ClearCache();
  EXPECT_THAT(Read("Система.Уровни", "Уровень"), ElementsAre("7"));
  EXPECT_EQ(queries_->columnQueries, 2);
  EXPECT_EQ(queries_->loadQueries, 3);
}

// A layer made with the system access reads through the cache: a change made behind the cache
// shows only once the cache is emptied, or at once on the workplace server.
TEST_F(SystemLayers, ALayerMadeWithTheSystemAccessReadsThroughTheManagersCache) {
  ComPtr<ILayer> layer = manager_->CreateLayerWithConditions(Variant("Система.Роли"));
  EXPECT_THAT(Names(*layer), ElementsAre("администратор", "оператор"));
  queries_->Execute("update LayerData set STRFIELD10 = 'гость' where ID = 2", {});
  EXPECT_THAT(Names(*layer), ElementsAre("администратор", "оператор")) << "from the cache";

  const auto systemType = SystemProperties().Get("ТипСистемы");
  SystemProperties().Set("ТипСистемы", "СерверУРМ");
  EXPECT_THAT(Names(*layer), ElementsAre("администратор", "гость")) << "the workplace server reads the table";
  SystemProperties().Set("ТипСистемы", systemType);
  manager_->RefreshCache();
  EXPECT_THAT(Names(*layer), ElementsAre("администратор", "гость"));
}

// A layer of a system type made by its alias is an ordinary layer: it reads its table under its
// restrictions and sees what was committed since its last opening.
TEST_F(SystemLayers, ALayerMadeByAliasReadsItsTableUnderItsRestrictions) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Система.Роли"));
  EXPECT_THAT(Names(*layer), ElementsAre("администратор", "оператор"));
  queries_->Execute("update LayerData set STRFIELD10 = 'гость' where ID = 2", {});  // another workplace's commit
  EXPECT_THAT(Names(*layer), ElementsAre("администратор", "гость"));

  auto context = CoVariables::Create();
  context->Set("$Layer.Имя", Variant("администратор"));
  EXPECT_THAT(Names(*layer, context.Get()), ElementsAre("администратор")) << "the restriction";
}
