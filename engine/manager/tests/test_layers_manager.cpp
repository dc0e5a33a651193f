// Engine start-up: one manager per process bound to the first host project, the registrations
// in their fixed order, the failed bind that leaves nothing behind, the alias index, the cache
// refresh and the release of the last user.

#include <gmock/gmock.h>

#include "engine/components/uProjectUtils.h"
#include "engine/manager/uLayerDescription.h"
#include "engine/manager/uLayersManager.h"
#include "engine/manager/uLayersManagerRegistrations.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uInitializationLibraries.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uHostProject.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// The aliases mix letter case on purpose. Row 3 starts with a small letter, so a plain byte sort
// would give Расходы, КБК, Доходы, while a sort that ignores case puts Доходы first. The alias
// order test depends on that difference.
constexpr const char* kFixture = R"(
INSERT INTO Layers (ID, Name, Alias) VALUES (1, 'Расходы', 'Бюджет.Расходы');
INSERT INTO Layers (ID, Name, Alias) VALUES (2, 'Коды', 'Справочник.КБК');
INSERT INTO Layers (ID, Name, Alias) VALUES (3, 'Доходы', 'бюджет.Доходы');
)";

// A project without database access: nothing the engine can bind to.
class TProjectWithoutDatabase : public ComImplements<TBaseObject, IUnknown> {};

// The manager, the system type and the log sink belong to the process, not to a test, so each test
// binds its own projects and TearDown has to undo all of it.
class LayersManager : public ::testing::Test {
 protected:
  // Runs while db_ still exists, since members are destroyed after it. The type code goes back to
  // 0 so the next bind settles it anew, and the sink goes because the tests' sinks hold references
  // to local vectors that are gone by then.
  void TearDown() override {
    FreeGlobalVars();
    SetSystemTypeCode(0);
    Log::SetSink({});
    Log::SetLevel(0);
  }

  // Projects made in one test share one database and differ in login, so a test can tell them
  // apart by object identity alone.
  ComPtr<THostProject> MakeProject(const std::string& login = "tester") {
    THostProjectOptions options;
    options.connection = db_.Settings();
    options.login = login;
    return MakeCom<THostProject>(std::move(options));
  }

  // Going through one named interface fixes which IUnknown base is taken. Repeated calls for a
  // project therefore give the same address, which the pointer comparisons in the tests need.
  static ComPtr<IUnknown> AsUnknown(const ComPtr<THostProject>& project) {
    return ComPtr<IUnknown>(static_cast<IRegistry*>(project.Get()));
  }

  // Writes the row through a query manager of its own, so the bound manager is not told and its
  // alias index stays as it was. Callers use ids from 4 up, past the three rows of the fixture.
  void AddLayerRow(int id, const std::string& alias) {
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("insert into Layers (ID, Name, Alias) values (?, ?, ?)", {Variant(id), Variant(alias), Variant(alias)});
  }

  // Built from the script for each test, because the test framework makes a new fixture object
  // every time. Rows added by one test are not there for the next.
  TestDatabase db_{kFixture};
};

}  // namespace

TEST_F(LayersManager, OneManagerPerProcessBoundToTheFirstProject) {
  auto first = MakeProject();
  auto second = MakeProject("other");
  auto manager = GetLayersManager(AsUnknown(first).Get());
  EXPECT_EQ(GetLayersManager(AsUnknown(second).Get()).Get(), manager.Get());
  // Once a manager exists, even a null project answers it.
  EXPECT_EQ(GetLayersManager(nullptr).Get(), manager.Get());

  EXPECT_EQ(GetProjectServer().Get(), AsUnknown(first).Get()) << "the project utilities reach the bound project";
  // The factory has to hand out the manager's own query manager under this name, not a new object,
  // hence the pointer comparison below.
  auto queries = CreateObjectAs<IQueryManager>("TQueryManager");
  ASSERT_TRUE(queries);
  EXPECT_EQ(queries.Get(), manager->GetQueryManager().Get());
  // The code was 0 before the bind, and the bind settles it as 1 and publishes the matching text
  // as a system property.
  EXPECT_EQ(GetSystemTypeCode(), 1);
  EXPECT_EQ(SystemProperties().Get("ТипСистемы"), "Бюджет");
}

TEST_F(LayersManager, TheProjectsScriptsGetTheEnginesRoutines) {
  auto project = MakeProject();
  // The result is dropped because only the effect of the bind on the project's script executor
  // matters here.
  GetLayersManager(AsUnknown(project).Get());
  int calls = 0;
  // The script below quotes this exact name. The counter shows that the script's routine went
  // through the controllers factory and reached the instance once.
  ControllersFactory()->Registrator()->RegisterInstance(
      "Тест.Счётчик", MakeCom<mv::testing::TLambdaController>([&](IParamValues*) { ++calls; }));
  auto executor = QueryAs<IABLScriptExecutor>(AsUnknown(project).Get());
  executor->SetScriptText("П();\nначало\n  ВызватьКонтроллер(\"Тест.Счётчик\");\nконец.");
  executor->Run(armNormal);
  EXPECT_EQ(calls, 1);
}

TEST_F(LayersManager, RegistrationsRunOnceInTheirFixedOrder) {
  std::vector<std::string> ran;
  // The registration messages are logged at debug level, so level and sink must both be set before
  // the bind or nothing is collected.
  Log::SetLevel(static_cast<int>(LogLevel::Debug));
  Log::SetSink([&](LogLevel, std::string_view category, std::string_view message) {
    if (category == "TLayersManager" && message.starts_with("Регистрация ")) ran.emplace_back(message);
  });
  auto project = MakeProject();
  GetLayersManager(AsUnknown(project).Get());
  // The second call has to find the manager ready. If it registered again, the list would hold 152
  // messages instead of 76.
  GetLayersManager(AsUnknown(project).Get());

  const auto procedures = RegistrationProcedures();
  // Both sizes are asserted, not just expected, because the loop and the fixed indexes below would
  // otherwise read past the end.
  ASSERT_EQ(procedures.size(), 76u);
  ASSERT_EQ(ran.size(), 76u);
  // The log counts from 1 and the table from 0, so ran[0] must read "Регистрация 1:
  // RegisterLayerEntities".
  for (size_t i = 0; i < ran.size(); ++i)
    EXPECT_EQ(ran[i], "Регистрация " + std::to_string(i + 1) + ": " + procedures[i].name);
  EXPECT_STREQ(procedures[0].name, "RegisterLayerEntities");
  EXPECT_STREQ(procedures[4].name, "RegisterBlockDescriptorsDef");
  EXPECT_STREQ(procedures[5].name, "RegisterLayerVersions");
  EXPECT_STREQ(procedures[23].name, "RegisterAssignParamsDelegate");
  EXPECT_STREQ(procedures[30].name, "RegisterLayerViews");
  EXPECT_STREQ(procedures[31].name, "RegisterLayerLayouts");
  // An entry without a function keeps its place and is still logged. The 76 messages include it,
  // so the numbers after it do not shift.
  EXPECT_FALSE(procedures[31].run) << "the user-interface side stays empty in an engine without screens";
  EXPECT_STREQ(procedures[75].name, "RegisterNoActionController");
  EXPECT_TRUE(CreateController("Платформа.КонтроллерБезДействия")) << "the last registration registered its controller";
  for (const char* name : {"Платформа.ВыгрузитьУзелРеестра", "Платформа.Контроллеры.ВыгрузитьАБЛКонтроллеры",
                           "Платформа.ЗагрузитьФайлРеестра"})
    EXPECT_TRUE(CreateController(name)) << name;
  EXPECT_TRUE(ObjectFactory()->FindChild("System.AssignParamsEvent")) << "a built unit registered its names";
  EXPECT_TRUE(CreateController("Платформа.Системные.СкомпилироватьУсловиеВызова"));
  EXPECT_TRUE(CreateController("Платформа.Слои.РазрешитьВыборНепринятыхДокументовПриВычисленияхКвенди"))
      << "the layer helpers registered theirs";
  // Either form will do: a child found in the factory, or an object that can be created by the
  // name.
  EXPECT_TRUE(ObjectFactory()->FindChild("DocumentConditions.ConditionConstructor") ||
              CreateObjectAs<IUnknown>("DocumentConditions.ConditionConstructor"));
}

TEST_F(LayersManager, ExtensionLibrariesStartAfterTheEnginesRegistrationsAndBeforeTheLastOne) {
  std::vector<std::string> ran;
  Log::SetLevel(static_cast<int>(LogLevel::Debug));
  Log::SetSink([&](LogLevel, std::string_view category, std::string_view message) {
    if (category == "TLayersManager" && message.starts_with("Регистрация ")) ran.emplace_back(message);
  });
  // The callback writes to the same vector as the log sink, so its position among the messages
  // shows when it ran.
  RegisterExtensionLibrary("", "Тест.Расширение", [&] {
    ran.emplace_back("расширение");
    EXPECT_TRUE(ObjectFactory()->FindChild("System.Layers")) << "the engine's factories are there to extend";
  });
  // A guard instead of a plain call at the end, because a failed ASSERT leaves the test early. A
  // library left registered would be started by a later bind and write to a vector that no longer
  // exists.
  struct Withdraw {
    ~Withdraw() { UnregisterExtensionLibrary("", "Тест.Расширение"); }
  } withdraw;
  auto project = MakeProject();
  GetLayersManager(AsUnknown(project).Get());
  // 75 registrations, the extension and the last registration make 77 entries, which puts the
  // extension at index 75.
  ASSERT_EQ(ran.size(), 77u);
  EXPECT_THAT(ran[74], ::testing::StartsWith("Регистрация 75: "));
  EXPECT_EQ(ran[75], "расширение");
  EXPECT_THAT(ran[76], ::testing::StartsWith("Регистрация 76: "));
}

TEST_F(LayersManager, AFailedBindLeavesNoManagerBehind) {
  try {
    GetLayersManager(MakeCom<TProjectWithoutDatabase>().Get());
    FAIL() << "a project without database access was bound";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayersManager.SetProject: Не могу получить интерфейс IQueryManager");
  }
  // A half-bound manager left here would be handed to the next caller whatever project it brought,
  // since an existing manager is not bound again.
  EXPECT_FALSE(CreateObjectAs<ILayersManager>("TLayersManager"));
  EXPECT_FALSE(CreateObjectAs<IQueryManager>("TQueryManager"));

  // The failure is not remembered: a proper project binds in the same process and reads its
  // layers.
  auto project = MakeProject();
  auto manager = GetLayersManager(AsUnknown(project).Get());
  EXPECT_TRUE(manager->GetQueryManager());
  EXPECT_EQ(manager->GetLayerID("Бюджет.Расходы", false), 1);
}

TEST_F(LayersManager, AliasesAreFoundInAnyLetterCase) {
  auto project = MakeProject();
  auto manager = GetLayersManager(AsUnknown(project).Get());
  EXPECT_EQ(manager->GetLayerID("БЮДЖЕТ.РАСХОДЫ", false), 1);
  EXPECT_EQ(manager->GetLayerID("справочник.кбк", false), 2);
  EXPECT_EQ(manager->GetLayerID("Бюджет.Доходы", false), 3);
  // An unknown alias answers -1 instead of throwing.
  EXPECT_EQ(manager->GetLayerID("Нет.Такого", true), -1);
  // The order ignores letter case, yet each alias comes back spelled as in its row.
  EXPECT_THAT(manager->GetLayerAliases(), ElementsAre("бюджет.Доходы", "Бюджет.Расходы", "Справочник.КБК"));

  // HasLayer must be asked before LayerExists. The latter rereads the index, after which HasLayer
  // would find row 4 as well.
  AddLayerRow(4, "Бюджет.Источники");
  EXPECT_FALSE(manager->HasLayer("бюджет.источники")) << "the index is read once";
  EXPECT_TRUE(manager->LayerExists("бюджет.источники")) << "an unknown alias rereads it";
  // Added after that reread, so the index can learn of row 5 only from the refresh.
  AddLayerRow(5, "Бюджет.Новый");
  manager->RefreshCache();
  EXPECT_TRUE(manager->HasLayer("Бюджет.Новый")) << "a refresh drops the index";
  EXPECT_TRUE(MetadataLayerExists("бюджет.новый"));
}

// Works on the index alone, with no manager bound.
TEST_F(LayersManager, RowsKeptInMemorySurviveAReread) {
  TLayerAliasIndex index;
  index.SetQueryManager(MakeCom<TQueryManager>(db_.Settings()));
  // This alias has no row in the table, so a reread that simply replaced the index with the
  // table's contents would lose it.
  index.AddInMemory(-5, "Временный.Слой");
  EXPECT_EQ(index.Find("ВРЕМЕННЫЙ.СЛОЙ", false), -5);
  AddLayerRow(6, "Бюджет.Поздний");
  // Row 6 was inserted after the first lookup. Passing true lets a miss reread the table, and the
  // entry kept in memory has to come through that.
  EXPECT_EQ(index.Find("Бюджет.Поздний", true), 6);
  EXPECT_EQ(index.Find("временный.слой", false), -5);
  EXPECT_EQ(index.Find("Нет.Такого", true), -1);
  EXPECT_EQ(index.Find("временный.слой", false), -5);
  // Without a query manager the lookup throws, so a missing connection cannot be mistaken for an
  // unknown alias and its -1.
  EXPECT_THROW(TLayerAliasIndex().Find("Бюджет.Расходы", false), EBaseException);
}

TEST_F(LayersManager, TheLastUserFreesTheEngineAndTheNextCallStartsAfresh) {
  auto project = MakeProject();
  auto manager = GetLayersManager(AsUnknown(project).Get());
  // Two users are counted, so the first release must leave the engine standing and the second must
  // free it.
  manager->AddUser();
  manager->AddUser();
  manager->ReleaseUser();
  EXPECT_TRUE(CreateObjectAs<ILayersManager>("TLayersManager"));
  manager->ReleaseUser();
  EXPECT_FALSE(CreateObjectAs<ILayersManager>("TLayersManager"));
  EXPECT_FALSE(CreateObjectAs<IQueryManager>("TQueryManager"));
  // Drops the test's own reference to the old manager, which outlived the engine's release, before
  // a new one is bound.
  manager.Reset();

  // Set before the bind on purpose: a code of 0 would be settled as 1, while 2 has to stay and
  // give the property its other text.
  SetSystemTypeCode(2);
  auto next = GetLayersManager(AsUnknown(project).Get());
  EXPECT_EQ(next->GetLayerID("Бюджет.Расходы", false), 1);
  EXPECT_EQ(GetSystemTypeCode(), 2) << "a system type settled before is kept";
  EXPECT_EQ(SystemProperties().Get("ТипСистемы"), "УРМ");
}

TEST_F(LayersManager, RefreshThroughTheObjectFactoryEmptiesTheCaches) {
  auto project = MakeProject();
  auto manager = GetLayersManager(AsUnknown(project).Get());
  // This lookup also loads the index. Without it the index would first be read after the insert,
  // and the test would pass even if the refresh did nothing.
  EXPECT_FALSE(manager->HasLayer("Бюджет.Обновлённый"));
  AddLayerRow(7, "Бюджет.Обновлённый");
  QueryAs<IRefreshable>(ObjectFactory().Get())->Refresh();
  EXPECT_TRUE(manager->HasLayer("Бюджет.Обновлённый"));
}

// The counter is shared by the process, so these exact values hold as long as nothing else in it
// has taken a temporary ID first.
TEST(TemporaryIDs, CountDownFromMinusTenThousandAndOne) {
  EXPECT_EQ(NextTemporaryID(), -10001);
  EXPECT_EQ(NextTemporaryID(), -10002);
}
