// The import-controller generators through their registered names: the description rows, the
// macro node and the scheme script (byte-equal to the golden file), the script compiled and run
// by the host's interpreter, and names that cannot become script text.

#include <gmock/gmock.h>

#include "engine/components/uProjectUtils.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uQueryManager.h"
#include "sync/schemes/tests/uImportSchemesFixture.h"
#include "sync/schemes/uImportControllerGenerator.h"

namespace mv::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kBudgetNode = "Бюджет\\Объекты\\Контроллеры\\Импорт\\БюджетКонтроллер";

class ImportControllerGenerator : public ImportSchemesFixture {
 protected:
  void SetUp() override {
    StartMarvesta();
    RunSqlScript(db_.Connection(), ReadFileBytes(std::string(MV_TEST_FIXTURE_DIR) + "/import_schemes_fixture.sql"));
    // As the product's host: both include paths of the layers library map to it
    // (LayersLibraryModulePaths, which this layer cannot include).
    THostProjectOptions options;
    options.connection = db_.Settings();
    options.login = "tester";
    options.nativeModules = {{"\\Библиотеки\\LayersDataFlow.lib", "LayersDataFlow"},
                             {"\\Библиотеки\\Layers.lib", "LayersDataFlow"}};
    project_ = MakeCom<THostProject>(std::move(options));
    RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }

  // Runs a generator on the row of `layer` named `name`.
  void Generate(const char* generator, const char* layer, const char* param, const std::string& name) {
    ComPtr<ILayer> rows = manager_->CreateLayer(Variant(layer));
    rows->Open(nullptr, false);
    ASSERT_TRUE(rows->GetData()->Locate("Название", Variant(name))) << name;
    auto params = MakeCom<TParamValues>();
    params->Set_Value(param, Variant(rows));
    CreateController(generator)->Execute(params.Get());
  }
  void GenerateScheme(const std::string& name) {
    Generate(kGenerateImport4SchemeName, "Платформа.Импорт.СхемыИмпорта", "СлойСхемИмпорта", name);
  }
  std::vector<std::string> Column(const std::string& sql) {
    TStaticSet rows;
    MakeCom<TQueryManager>(db_.Settings())->FetchInto(sql, {}, rows);
    std::vector<std::string> values;
    for (rows.First(); !rows.Eof(); rows.Next()) values.push_back(rows.Fields(0).AsString());
    return values;
  }
  ComPtr<IRegistryNode> Node(const std::string& path) { return project_->Root()->FindNode(path); }
};

TEST_F(ImportControllerGenerator, TheSchemeScriptIsTheGoldenTextInTheControllersNode) {
  GenerateScheme("Импорт.Бюджет");
  ComPtr<IRegistryNode> node = Node(kBudgetNode);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->Value().AsString(),
            ReadFileBytes(std::string(MV_TEST_FIXTURE_DIR) + "/golden/scheme_controller.abl"));
  EXPECT_THAT(Column("select NAME || ':' || KIND from CONTROLLER_DEFS"), ElementsAre("Импорт.БюджетКонтроллер:2"));
  EXPECT_THAT(Column("select p.NAME || ':' || p.TYPE_NAME || ':' || p.IS_REQUIRED from CONTROLLER_PARAMS p "
                     "join CONTROLLER_DEFS c on c.ITEM_ID = p.CONTROLLER_ID"),
              ElementsAre("ПользовательскиеПараметры:Объект:0"));
}

TEST_F(ImportControllerGenerator, RunningTwiceKeepsOneRowAndRewritesTheText) {
  GenerateScheme("Импорт.Бюджет");
  Node(kBudgetNode)->SetValue(Variant("изменено"));
  GenerateScheme("Импорт.Бюджет");
  EXPECT_THAT(Column("select NAME from CONTROLLER_DEFS"), ElementsAre("Импорт.БюджетКонтроллер"));
  EXPECT_EQ(Column("select NAME from CONTROLLER_PARAMS").size(), 1u);
  EXPECT_THAT(Node(kBudgetNode)->Value().AsString(), HasSubstr("ВызватьКонтроллер(\"РасходыКонтроллер\""));
}

TEST_F(ImportControllerGenerator, ASchemeWithoutEntriesClosesTheBatchRightAfterOpeningIt) {
  GenerateScheme("Пустая");
  // No dot: the node sits right below the controllers' branch.
  ComPtr<IRegistryNode> node = Node("Бюджет\\Объекты\\Контроллеры\\ПустаяКонтроллер");
  ASSERT_TRUE(node);
  EXPECT_THAT(node->Value().AsString(), HasSubstr("\r  попытка\r  обязательно\r"));
}

TEST_F(ImportControllerGenerator, TheScriptRunsEveryParityControllerInOrderInsideOneBatch) {
  GenerateScheme("Импорт.Бюджет");
  // As the product reaches it: the controller factory finds the new description row by name.
  CreateObjectAs<IRefreshable>("LayersEntityManager")->Refresh();
  std::vector<std::string> log;
  ComPtr<IQueryManager> queries = manager_->GetQueryManager();
  for (const char* parity : {"Расходы", "Доходы", "Кадры"})
    ControllersFactory()->Registrator()->RegisterInstance(
        std::string(parity) + "Контроллер", MakeController([&log, queries, parity](IParamValues* params) {
          EXPECT_TRUE(params->HasValue("ПулПриемников"));
          // The caller's own collection, passed on as it is.
          auto user = params->Get_Value("ПользовательскиеПараметры").AsInterface<IVariables>();
          EXPECT_TRUE(user && user->Get("Метка").AsString() == "от вызывающего");
          log.push_back(parity);
          // Settles at once outside a batch, only when it commits inside one.
          queries->WhenCommitted([&log, parity](bool committed) {
            log.push_back(std::string(parity) + (committed ? " записано" : " отменено"));
          });
        }));
  ComPtr<IVariables> user = CoVariables::Create();
  user->Set("Метка", Variant("от вызывающего"));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ПользовательскиеПараметры", Variant(user));
  CreateController("Импорт.БюджетКонтроллер")->Execute(params.Get());
  EXPECT_THAT(log, ElementsAre("Расходы", "Доходы", "Кадры", "Расходы записано", "Доходы записано", "Кадры записано"));
}

TEST_F(ImportControllerGenerator, TheParityGeneratorPreparesTheControllerWithoutText) {
  Generate(kGenerateImport4ParityName, "Платформа.Импорт.СоответствияДокументов", "СлойСоответствий", "Расходы");
  ComPtr<IRegistryNode> node = Node("Бюджет\\Объекты\\Контроллеры\\РасходыКонтроллер");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->Value().AsString(), "");
  EXPECT_THAT(Column("select p.NAME || ':' || coalesce(p.IS_REQUIRED, -1) from CONTROLLER_PARAMS p order by p.ID"),
              ElementsAre("ПулПриемников:-1", "ПользовательскиеПараметры:0"));
  // A name holding a quote needs no script text: it is prepared and found by its value.
  EXPECT_NO_THROW(
      Generate(kGenerateImport4ParityName, "Платформа.Импорт.СоответствияДокументов", "СлойСоответствий", "a\"b"));
}

TEST_F(ImportControllerGenerator, NamesHeldTwiceOrNotAtAllFailAfterTheControllerIsPrepared) {
  try {
    GenerateScheme("Двойник");
    FAIL() << "two schemes of one name went unnoticed";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Схема под названием Двойник не найдена");
    EXPECT_EQ(e.MethodName(), "Perform");
  }
  EXPECT_THAT(Column("select NAME from CONTROLLER_DEFS"), ElementsAre("ДвойникКонтроллер"));
  EXPECT_TRUE(Node("Бюджет\\Объекты\\Контроллеры\\ДвойникКонтроллер"));
  // A parity row the list does not hold (written after the list was read) fails with its own text.
  ComPtr<ILayer> rows = manager_->CreateLayer(Variant("Платформа.Импорт.СоответствияДокументов"));
  rows->Open(nullptr, false);
  rows->GetData()->Locate("Название", Variant("Кадры"));
  rows->GetData()->Edit();
  rows->GetData()->FieldByName("Название").SetAsString("Призрак");
  rows->GetData()->Post();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("СлойСоответствий", Variant(rows));
  try {
    CreateController(kGenerateImport4ParityName)->Execute(params.Get());
    FAIL() << "a parity the metadata lacks was found";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Соотвествие под названием Призрак не найден" "o");
  }
  // Without its layer nothing is written.
  EXPECT_THROW(CreateController(kGenerateImport4SchemeName)->Execute(MakeCom<TParamValues>().Get()), EBaseException);
  EXPECT_EQ(Column("select NAME from CONTROLLER_DEFS").size(), 2u);
}

TEST_F(ImportControllerGenerator, NamesThatCannotNameTheRoutineAreRefusedBeforeAnythingIsWritten) {
  for (const char* name : {"x\"); удалить(", "a\"b"}) {
    try {
      GenerateScheme(name);
      ADD_FAILURE() << name << " was generated";
    } catch (const EBaseException& e) {
      EXPECT_THAT(e.Message(), HasSubstr("не годится для имени контроллера сценария")) << name;
    }
  }
  EXPECT_TRUE(Column("select NAME from CONTROLLER_DEFS").empty());
  EXPECT_FALSE(Node("Бюджет\\Объекты\\Контроллеры\\a\"bКонтроллер"));
  // A parity name goes into the call's string literal with its quote doubled.
  EXPECT_THAT(SchemeControllerScript("П", {"a\"b"}), HasSubstr("ВызватьКонтроллер(\"a\"\"bКонтроллер\", ПараметрыВызова);"));
  EXPECT_THROW(SchemeControllerScript("П", {"a\rb"}), EBaseException);
}

TEST(ControllerScriptPlace, DotsBecomeFoldersAndTheLastPartTheNode) {
  struct TCase {
    const char* name;
    const char* branch;
    const char* node;
  };
  for (const TCase& c : {TCase{"Импорт.БюджетКонтроллер", "Бюджет\\Объекты\\Контроллеры\\Импорт", "БюджетКонтроллер"},
                         TCase{"А.Б.ВКонтроллер", "Бюджет\\Объекты\\Контроллеры\\А\\Б", "ВКонтроллер"},
                         TCase{"ОдинКонтроллер", "Бюджет\\Объекты\\Контроллеры", "ОдинКонтроллер"}}) {
    const TControllerScriptPlace place = ControllerScriptPlace(c.name);
    EXPECT_EQ(place.branch, c.branch) << c.name;
    EXPECT_EQ(place.node, c.node) << c.name;
  }
}

}  // namespace
}  // namespace mv::testing
