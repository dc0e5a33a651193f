// The layer caches of an entity manager on a throw-away database: one copy per context of
// data-changing variables, served again without a statement; the unsaved records of an open
// layer of the same name folded in until it saves or cancels; the freshness stamp.

#include "engine/dataaccess/uLayerDataAccess.h"
#include "engine/fields/tests/uCountingQueryManager.h"
#include "engine/manager/tests/uEntitiesFixture.h"
#include "engine/manager/uLayerCache.h"
#include "platform/orvanta/uDocConditionsItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"

using namespace mv;
using mv::testing::MakeController;

namespace {

// The same alias is written out in the SQL below, in both Layers and GEN_FACIAL, so a change here
// has to be repeated there.
constexpr const char* kItems = "Платформа.Тест.Кэш";

// CACHE_ITEMS has an UpdateDate column and therefore a freshness stamp; GEN_FACIAL has none, which
// the stamp tests at the end rely on. The row in GEN_FACIAL names the item layer, making it one
// with generalised accounts. The script adds to Layers and LayerFields, so it must run after the
// script that creates them.
constexpr const char* kFixture = R"(
create table CACHE_ITEMS (ID integer not null primary key, ITEM_ID integer, NAME varchar(100), KIND integer,
  TOTAL integer, UpdateDate timestamp);
insert into CACHE_ITEMS values (1, 1, 'Первый', 1, 10, '2026-01-01 10:00:00');
insert into CACHE_ITEMS values (2, 2, 'Второй', 2, 20, '2026-01-01 10:00:00');
-- The rows above took their IDs by hand; new records draw theirs from the shared generator.
set generator G_Shared to 100;
insert into Layers (ID, Name, TableName, Alias) values (5500, 'Кэш', 'CACHE_ITEMS', 'Платформа.Тест.Кэш');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (5500, 500, 'ID', 'ID', 1, 0, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (5501, 5500, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (5502, 5500, 'Имя', 'NAME', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (5503, 5500, 'Вид', 'KIND', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (5504, 5500, 'Итог', 'TOTAL', 1, 3, 4, 0);
create table GEN_FACIAL (ID integer not null primary key, ALIAS varchar(100));
insert into GEN_FACIAL values (1, 'Платформа.Тест.Кэш');
insert into Layers (ID, Name, TableName, Alias) values (5510, 'Обобщенные', 'GEN_FACIAL', 'Платформа.СлоиСОбобщеннымиЛицевымиСчетами');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (5511, 5510, 'АлиасСлоя', 'ALIAS', 3, 1, 1, 100);
)";

// The tests tell a cache hit in two ways: the same layer pointer comes back, and the counting
// query manager has recorded no select. Comparing pointers is reliable because the test still
// holds the older copy, so a new one cannot take its address.
class LayerCaches : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_, "tester");
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    queries_ = MakeCom<TCountingQueryManager>(QueryAs<IHostQuery>(project_.Get()));
    // The counter replaces the data access's query manager before any layer is requested, so that
    // the first reads are recorded too. Casting to a reference throws if the type is another one,
    // instead of going on uncounted.
    dynamic_cast<TLayerDataAccess&>(*Manager().GetDataAccess(nullptr)).SetQueryManager(queries_);
  }
  void TearDown() override {
    // The manager is released before the global variables are freed; the other members follow when
    // the fixture is destroyed.
    manager_.Reset();
    FreeGlobalVars();
  }

  TLayersManager& Manager() { return dynamic_cast<TLayersManager&>(*manager_); }
  ILayersEntityManager& Entities() { return Manager().SystemEntityManager(); }

  static ComPtr<IVariables> Context(std::initializer_list<std::pair<const char*, Variant>> values) {
    ComPtr<IVariables> context = CoVariables::Create();
    for (const auto& [name, value] : values) context->Set(name, value);
    return context;
  }

  // Statements run since the last call.
  size_t Statements() { return std::exchange(queries_->selects, {}).size(); }

  // A layer of the name made for the system entity manager, as an editor opens one.
  ComPtr<ILayer> OpenEditedLayer() {
    auto params = MakeCom<TParamValues>();
    // This parameter ties the layer to the entity manager the tests query, which is how its
    // unsaved records and its events reach the caches.
    params->Set_Value("МенеджерДанных", ComPtr<IUnknown>(&Entities()));
    ComPtr<ILayer> layer = CreateObjectAs<ILayer>(kItems, params.Get());
    layer->Open(nullptr, false);
    return layer;
  }

  // The record is posted to the layer's data only. No statement writes it to the database, so it
  // stays pending until the updates are committed or rolled back.
  static void AppendItem(ILayer& layer, int32_t id, const char* name, int32_t kind) {
    TStaticSet& data = *layer.GetData();
    data.Append();
    data.FieldByName("ИД").SetValue(Variant(id));
    data.FieldByName("Имя").SetValue(Variant(name));
    data.FieldByName("Вид").SetValue(Variant(kind));
    data.Post();
  }

  static bool Holds(ILayer& layer, const char* name) {
    return layer.GetData()->Locate("Имя", Variant(name));
  }

  // This changes the table without any open layer taking part, so no event tells the caches. Only
  // a comparison of freshness stamps can discover it.
  void ExecuteSql(const std::string& sql) {
    ComPtr<IQueryManager> queries = Manager().GetQueryManager();
    queries->BeginUpdates();
    queries->Execute(sql, {});
    queries->EndUpdates();
  }

  // The database is declared first and so destroyed last, after the project, the manager and the
  // query manager that use it.
  TestDatabase db_{mv::testing::ReadEntitiesFixture() + kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<TCountingQueryManager> queries_;
};

}  // namespace

TEST_F(LayerCaches, ARequestWithTheSameDataChangingContextReadsNothing) {
  // The list of layers with generalised accounts is read ahead, so that consulting it for the last
  // case below costs no statement.
  Entities().GetEntityList("Платформа.СлоиСОбобщеннымиЛицевымиСчетами");
  ComPtr<ILayer> first = Entities().GetLayer(kItems, Context({{"$Layer.Вид", Variant(1)}, {"Прочее", Variant(1)}}).Get());
  EXPECT_GE(Statements(), 1u) << "the first request reads the layer";

  struct Case {
    const char* what;
    ComPtr<IVariables> context;
  };
  // Each context must come down to the same key as the first request, which is kind 1 alone.
  // "$Layer.FacialAccCls" drops out only because GEN_FACIAL lists this layer.
  const Case same[] = {
      {"a variable outside the data-changing set", Context({{"$Layer.Вид", Variant(1)}, {"Прочее", Variant(2)}})},
      {"another $Layer.LayerRef", Context({{"$Layer.Вид", Variant(1)}, {"$Layer.LayerRef", Variant(77)}})},
      {"a name in another letter case", Context({{"$LAYER.вид", Variant(1)}})},
      {"$Layer.FacialAccCls of a layer with generalised accounts", Context({{"$Layer.Вид", Variant(1)}, {"$Layer.FacialAccCls", Variant(5)}})},
  };
  for (const Case& c : same) {
    EXPECT_EQ(Entities().GetLayer(kItems, c.context.Get()).Get(), first.Get()) << c.what;
    EXPECT_EQ(Statements(), 0u) << c.what;
  }
  // Of the two stored rows only "Первый" has kind 1.
  EXPECT_EQ(Entities().GetEntities(kItems, Context({{"$Layer.Вид", Variant(1)}}).Get())->Size(), 1)
      << "the rows of that kind";
  EXPECT_EQ(Statements(), 0u) << "entities come from the same copy";

  const Case other[] = {
      {"another $Layer. value", Context({{"$Layer.Вид", Variant(2)}})},
      {"a data version", Context({{"$Layer.Вид", Variant(1)}, {"$Version.ВерсияДанных", Variant(3)}})},
  };
  for (const Case& c : other) {
    EXPECT_NE(Entities().GetLayer(kItems, c.context.Get()).Get(), first.Get()) << c.what;
    EXPECT_GE(Statements(), 1u) << c.what;
  }
}

TEST_F(LayerCaches, NoVariablesAndAnEmptyContextShareOneCopy) {
  ComPtr<ILayer> none = Entities().GetLayer(kItems, nullptr);
  // The call is made for its side effect: taking the count also empties the record, so the reads
  // of the first request are not counted below.
  Statements();
  EXPECT_EQ(Entities().GetLayer(kItems, CoVariables::Create().Get()).Get(), none.Get());
  // "Прочее" does not change the data, so a context holding nothing else has the same key as an
  // empty one.
  EXPECT_EQ(Entities().GetLayer(kItems, Context({{"Прочее", Variant(1)}}).Get()).Get(), none.Get());
  EXPECT_EQ(Entities().GetEntityList(kItems)->GetLayer().Get(), none.Get());
  EXPECT_EQ(Statements(), 0u);
  // The alias is passed in capitals to show that invalidation ignores letter case.
  Entities().InvalidateLayer("ПЛАТФОРМА.ТЕСТ.КЭШ");
  EXPECT_NE(Entities().GetLayer(kItems, nullptr).Get(), none.Get()) << "invalidated on demand";
  EXPECT_GE(Statements(), 1u);
}

TEST_F(LayerCaches, UnsavedRecordsOfAnOpenLayerAreFoldedInUntilItCancels) {
  ComPtr<ILayer> edited = OpenEditedLayer();
  // This copy is made while the open layer has no changes yet, so the append below has something
  // to empty.
  ComPtr<ILayer> before = Entities().GetLayer(kItems, nullptr);
  EXPECT_FALSE(Holds(*before, "Новый"));

  AppendItem(*edited, 3, "Новый", 1);
  ComPtr<ILayer> during = Entities().GetLayer(kItems, nullptr);
  EXPECT_NE(during.Get(), before.Get()) << "a change of an open layer empties the cache";
  EXPECT_TRUE(Holds(*during, "Новый")) << "the unsaved record is folded in";
  EXPECT_FALSE(during->GetUpdatesPending()) << "folded in as unmodified";
  // Two stored rows and the unsaved one make three.
  EXPECT_EQ(Entities().GetEntities(kItems, nullptr)->Size(), 3);

  edited->Rollback(false);
  ComPtr<ILayer> after = Entities().GetLayer(kItems, nullptr);
  EXPECT_NE(after.Get(), during.Get()) << "the cancel emptied the cache";
  EXPECT_FALSE(Holds(*after, "Новый"));
  // Emptying the cache must not lose the stored rows: the rollback takes back only the appended
  // record.
  EXPECT_TRUE(Holds(*after, "Первый")) << "the open layer's rows make the fresh copy";
  EXPECT_EQ(Entities().GetLayer(kItems, nullptr).Get(), after.Get()) << "the cancelled layer left the pending list";
}

TEST_F(LayerCaches, ASaveOfAnOpenLayerEmptiesTheCache) {
  ComPtr<ILayer> edited = OpenEditedLayer();
  AppendItem(*edited, 3, "Новый", 1);
  ComPtr<ILayer> during = Entities().GetLayer(kItems, nullptr);
  // The save is played by hand: the commit marks the record as accepted, then the event announces
  // it. The commit comes first so that a copy made after the event finds no pending record.
  edited->GetData()->CommitUpdates();  // a save accepts the records its statements wrote
  edited->Get_ConnectionPoints()->FireEvent("ПослеСохраненияИзменений", MakeCom<TParamValues>().Get());
  ComPtr<ILayer> after = Entities().GetLayer(kItems, nullptr);
  EXPECT_NE(after.Get(), during.Get()) << "the save emptied the cache";
  // The row was never written to the table, so its presence shows that the new copy took its rows
  // from the open layer.
  EXPECT_TRUE(Holds(*after, "Новый")) << "now a saved record of the open layer";
  EXPECT_FALSE(after->GetUpdatesPending());
  EXPECT_EQ(Entities().GetLayer(kItems, nullptr).Get(), after.Get()) << "the saved layer left the pending list";
}

TEST_F(LayerCaches, AFilterOnAComputedFieldIsAppliedToACopyOfTheUnrestrictedCopy) {
  int applied = 0;
  ControllersFactory()->Registrator()->RegisterInstance(kApplyRestrictionsFilterController,
                                                        MakeController([&](IParamValues* params) {
                                                          ++applied;
                                                          auto layer = QueryAs<ILayer>(params->Get_AsItf("Layer"));
                                                          // The filter deliberately contradicts the kind 1
                                                          // asked for below. Applied to a copy already limited
                                                          // to kind 1 it would leave nothing, so the single
                                                          // row of kind 2 shows that the unrestricted copy was
                                                          // the source.
                                                          layer->SetInnerFilter("Вид=2");
                                                        }));
  ComPtr<ILayer> base = Entities().GetLayer(kItems, nullptr);
  // Reading the description here keeps its statements out of the count, which is cleared on the
  // next line.
  Manager().GetPrototype(Variant(kItems));  // the description, read once for every layer of the name
  Statements();
  ComPtr<ILayer> restricted =
      Entities().GetLayer(kItems, Context({{"$Layer.Вид", Variant(1)}, {"$Layer.Итог", Variant(20)}}).Get());
  EXPECT_EQ(Statements(), 0u) << "no second query for a restriction on a computed field";
  EXPECT_EQ(applied, 1);
  EXPECT_NE(restricted.Get(), base.Get());
  EXPECT_EQ(restricted->GetData()->RecordCount(), 1);
  // The filtered copy is kept under its own context, so an equal request gets the same object
  // back.
  EXPECT_EQ(Entities().GetLayer(kItems, Context({{"$Layer.Вид", Variant(1)}, {"$Layer.Итог", Variant(20)}}).Get()).Get(),
            restricted.Get());
}

TEST_F(LayerCaches, AMovedFreshnessStampEmptiesTheCache) {
  auto& refresh = dynamic_cast<IEntityManagerRefresh&>(Entities());
  ComPtr<ILayer> first = Entities().GetLayer(kItems, nullptr);
  refresh.RefreshChanged();
  EXPECT_EQ(Entities().GetLayer(kItems, nullptr).Get(), first.Get()) << "equal date and count keep the copies";

  // The number of rows stays at two, so only the later date can give the change away.
  ExecuteSql("update CACHE_ITEMS set NAME = 'Правка', UpdateDate = '2026-01-02 10:00:00' where ID = 1");
  refresh.RefreshChanged();
  ComPtr<ILayer> second = Entities().GetLayer(kItems, nullptr);
  EXPECT_NE(second.Get(), first.Get()) << "a later date";
  EXPECT_TRUE(Holds(*second, "Правка"));

  // The latest date still belongs to row 1 and does not move, so only the count, down from two to
  // one, shows the deletion.
  ExecuteSql("delete from CACHE_ITEMS where ID = 2");
  refresh.RefreshChanged();
  EXPECT_NE(Entities().GetLayer(kItems, nullptr).Get(), second.Get()) << "another count";
}

// A table without "UpdateDate" has no freshness stamp: requests served from the copies ask for
// it no more, nor does a copy read again after the copies were emptied (until a refresh).
TEST_F(LayerCaches, AStampThatCannotBeReadIsAskedForOnceUntilARefresh) {
  constexpr const char* kUnstamped = "Платформа.СлоиСОбобщеннымиЛицевымиСчетами";
  ComPtr<ILayer> first = Entities().GetLayer(kUnstamped, nullptr);
  // Without this the attempts to read the stamp would bypass the counter, and the zero below would
  // prove nothing.
  first->GetData()->SetQueryManager(queries_);  // the stamp is read through the copy's own
  Statements();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Entities().GetLayer(kUnstamped, nullptr).Get(), first.Get());
  EXPECT_EQ(Statements(), 0u);

  dynamic_cast<IEntityManagerRefresh&>(Entities()).RefreshChanged();
  // With nothing to compare, a refresh cannot tell whether the rows changed, so it has to assume
  // that they did.
  EXPECT_NE(Entities().GetLayer(kUnstamped, nullptr).Get(), first.Get()) << "without a stamp a refresh empties the cache";
}

// Once a stamp could not be read, a copy read again after the copies were emptied costs its one
// read of the rows; a refresh, which may bring another description, asks for the stamp again.
TEST_F(LayerCaches, ACopyReadAgainAsksNoStampThatCouldNotBeRead) {
  constexpr const char* kUnstamped = "Платформа.СлоиСОбобщеннымиЛицевымиСчетами";
  // The cache is built directly, with a factory that hands the counter to every copy it makes.
  // Going through the entity manager would leave the copy's own reads uncounted.
  auto cache = MakeCom<TLayerCache>(
      Manager(),
      [&] {
        ComPtr<ILayer> layer = Manager().CreateLayerWithConditions(Variant(kUnstamped));
        layer->GetData()->SetQueryManager(queries_);  // the stamp is read through the copy's own
        return layer;
      },
      MakeCom<TArrayList>(), 0, kUnstamped);
  Statements();
  cache->GetLayer(nullptr);
  EXPECT_EQ(Statements(), 2u) << "the rows, and the stamp that cannot be read";
  // Invalidate empties the copies but remembers that the stamp could not be read, so the next
  // request costs one statement. DropLayers forgets that as well, and the count returns to two.
  cache->Invalidate();
  cache->GetLayer(nullptr);
  EXPECT_EQ(Statements(), 1u) << "the rows alone";
  cache->DropLayers();
  cache->GetLayer(nullptr);
  EXPECT_EQ(Statements(), 2u) << "after a refresh the stamp is asked for again";
}

TEST_F(LayerCaches, EntitiesPassTheRestrictionTheHandlersAnswer) {
  ComPtr<ILayer> copy = Entities().GetLayer(kItems, nullptr);
  auto constructor = CreateObjectAs<IConditionConstructor>("DocumentConditions.ConditionConstructor");
  ASSERT_TRUE(constructor);
  // The handler is connected to the kept copy itself, so it is consulted only if GetEntities works
  // from that same copy.
  copy->ConnectController("ПолучениеОграниченийДляСлоя", MakeController([&](IParamValues* params) {
                            params->Set_Value("Результат", constructor->CreateCondition(
                                                              coEqual, {Variant(constructor->CreateFieldOperand("Вид")),
                                                                        Variant(int32_t{2})}));
                          }));
  Statements();
  ComPtr<IList> entities = Entities().GetEntities(kItems, nullptr);
  ASSERT_EQ(entities->Size(), 1);
  EXPECT_EQ(QueryAs<IEntity>(entities->Get(0))->Get_AttributeValue("Имя"), Variant("Второй"));
  EXPECT_EQ(Statements(), 0u) << "the restriction filters the kept copy";
  // The restriction belongs to one request. Left on the shared copy, it would hide "Первый" from
  // later callers.
  EXPECT_FALSE(copy->GetData()->Filtered()) << "the copy's data is left unfiltered";
  EXPECT_EQ(copy->GetData()->RecordCount(), 2);

  copy->ConnectController("ПолучениеОграниченийДляСлоя", MakeController([&](IParamValues* params) {
                            params->Set_Value("Результат", constructor->CreateCondition(
                                                              coEqual, {Variant(constructor->CreateFieldOperand("Вид")),
                                                                        Variant(int32_t{9})}));
                          }));
  // An empty result must not be taken for the absence of a restriction, which would return both
  // rows.
  EXPECT_EQ(Entities().GetEntities(kItems, nullptr)->Size(), 0) << "a restriction no row meets leaves no entity";
  EXPECT_EQ(copy->GetData()->RecordCount(), 2);
}
