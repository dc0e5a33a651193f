// The road from an alias to an open layer on a throw-away database: the manager started for a
// host project creates a layer by alias (any letter case) or ID from its cached prototype, opens
// it with the generated SELECT and the restrictions of its handlers, and a refresh makes a
// changed description take effect.

#include <gmock/gmock.h>

#include <algorithm>

#include "engine/fields/uEnumStore.h"
#include "engine/layer/uLayer.h"
#include "engine/manager/uLayerDescription.h"
#include "engine/manager/uLayersFactory.h"
#include "engine/manager/uLayersManager.h"
#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostProject.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uDocConditionsItf.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "engine/manager/tests/uTestHostProject.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// One layer, ID 7, over a table of three rows. The field names differ from the column names (КБК
// is read from CODE, Сумма from AMOUNT), so a test can tell which of the two the engine used.
// Tests rely on the exact numbers: code 0701 occurs twice with 1500.50 and 1600, together 3100.50,
// and only row 3 is of 2026. Field row 72 is the one that tests rename.
constexpr const char* kFixture = R"(
CREATE TABLE EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(40), YEAR_NO INTEGER, AMOUNT NUMERIC(18,2));
INSERT INTO EXPENSES VALUES (1, '0701', 2025, 1500.50);
INSERT INTO EXPENSES VALUES (2, '0702', 2025, 200);
INSERT INTO EXPENSES VALUES (3, '0701', 2026, 1600);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (7, 'Расходы', 'EXPENSES', 'Бюджет.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (71, 7, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (72, 7, 'КБК', 'CODE', 3, 1, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (73, 7, 'Год', 'YEAR_NO', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (74, 7, 'Сумма', 'AMOUNT', 23, 2, 0);
)";

// A generalized layer and the metadata layer of its links to descendant layers (one row of
// another layer among them).
constexpr const char* kDescendantLinks = R"(
CREATE TABLE DESCENDANT_LINKS (ID INTEGER NOT NULL PRIMARY KEY, LAYER_ALIAS VARCHAR(255), CHILD_ALIAS VARCHAR(255),
  KEYS_TEXT VARCHAR(255), MAPPING VARCHAR(255), FILTER_TEXT VARCHAR(255));
INSERT INTO DESCENDANT_LINKS VALUES (1, 'Бюджет.Свод', ' бюджет.расходы ', null, '  ', ' Год = 2025 ');
INSERT INTO DESCENDANT_LINKS VALUES (2, 'Бюджет.Свод', 'Бюджет.Нет', 'КБК', 'Итог=Сумма', null);
INSERT INTO DESCENDANT_LINKS VALUES (3, 'Бюджет.Другой', 'Бюджет.Расходы', null, null, null);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (60, 'Потомки', 'DESCENDANT_LINKS', 'Платформа.Слои.ОписаниеПодключенияСлоевПотомков');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (601, 60, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (602, 60, 'АлиасСлоя', 'LAYER_ALIAS', 3, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (603, 60, 'АлиасСлояПотомка', 'CHILD_ALIAS', 3, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (604, 60, 'Ключи', 'KEYS_TEXT', 3, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (605, 60, 'Маппинг', 'MAPPING', 3, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (606, 60, 'Фильтр', 'FILTER_TEXT', 3, 2, 255);
INSERT INTO Layers (ID, Name, TableName, Alias, Version) VALUES (8, 'Свод', 'CalcData', 'Бюджет.Свод', 'Generalized');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize) VALUES (81, 8, 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize) VALUES (82, 8, 'КБК', 3, 1, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize) VALUES (83, 8, 'Год', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize) VALUES (84, 8, 'Итог', 23, 2, 0);
)";

// A database that stores the empty text as NULL: its dialect probe says so, and it draws a
// generator's values through "<generator>.NextVal" (run here as one step of the generator).
class TNullEmptyTextQueryManager : public TQueryManager {
 public:
  using TQueryManager::TQueryManager;
  // Answers on behalf of another dialect: the two statements that SQLite or any single real
  // database would not settle here are swapped for runnable ones, and everything else goes to the
  // base class unchanged, parameters included.
  void FetchInto(const std::string& sql, const std::vector<Variant>& params, TStaticSet& target) override {
    // The text is kept before it is rewritten, so selects shows what the engine asked and not what
    // was run.
    selects.push_back(sql);
    std::string run = sql;
    if (sql.find("when '' is null") != std::string::npos) {
      // The probe's condition would otherwise be judged by the real database. The fixed answer 1
      // is the value the test later expects from GetDBType.
      run = "select 1 DBType from Single";
    } else if (const size_t next = sql.find(".NextVal"); next != std::string::npos) {
      // The generator's name stands between "select " (7 characters) and ".NextVal". For "select
      // G_Shared.NextVal Gen from Single" start is 7 and next is 15, so 8 characters are taken and
      // "select Gen_Id(G_Shared, 1) Gen from Single" is run. The statement has to contain "select
      // " in lower case before the name.
      const size_t start = sql.find("select ") + 7;
      run = "select Gen_Id(" + sql.substr(start, next - start) + ", 1) Gen from Single";
    }
    TQueryManager::FetchInto(run, params, target);
  }
  // Statements in the order they were asked; only those passing through FetchInto are recorded.
  std::vector<std::string> selects;
};

// Gives each test its own database, host project and manager. The fixture text goes to the
// database in the constructor, before SetUp starts the manager, so a derived class can add
// metadata that the manager finds from its first read. The default argument is what lets TEST_F
// construct the class without parameters.
class LayerCreation : public ::testing::Test {
 protected:
  explicit LayerCreation(const std::string& fixture = kFixture) : db_(fixture) {}
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  // Runs after the test body, when the layers held by its local variables are already released.
  // The manager reference is given up first, so that the fixture no longer holds it while the
  // global variables are freed.
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }

  // Uses a query manager of its own on the same database, so the engine is not told of the change.
  // Tests use this to alter metadata behind a cache that is already filled.
  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }

  // Collects one field of all rows as text, in ID order, so the result does not depend on the
  // order in which the database returned the rows. It leaves the cursor behind the last row and
  // the ID index in force; a caller that reads single fields afterwards must call First again.
  static std::vector<std::string> Column(ILayer& layer, const char* field) {
    TStaticSet& data = *layer.GetData();
    data.SetIndexFieldNames("ID");
    std::vector<std::string> values;
    for (data.First(); !data.Eof(); data.Next()) values.push_back(data.FieldByName(field).AsString());
    return values;
  }

  // Members are destroyed in reverse order of declaration: manager, project, then the database
  // both of them work on. Keep the database first.
  TestDatabase db_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

// Appends the second script to the first because its links name the layer Бюджет.Расходы, which
// the first one describes.
class GeneralizedLayerCreation : public LayerCreation {
 protected:
  GeneralizedLayerCreation() : LayerCreation(std::string(kFixture) + kDescendantLinks) {}
};

}  // namespace

TEST_F(LayerCreation, ALayerCreatedByAliasInAnotherLetterCaseOpensWithTypedValues) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("БЮДЖЕТ.расходы"));
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->GetLayerID(), 7);
  layer->Open(nullptr, false);
  EXPECT_THAT(Column(*layer, "КБК"), ElementsAre("0701", "0702", "0701"));
  TStaticSet& data = *layer->GetData();
  // Column left the cursor at the end. With the ID index still set, the first row is ID 1, hence
  // 2025 and 1500.5 below.
  data.First();
  EXPECT_EQ(data.FieldByName("Год").Value(), Variant(int32_t{2025}));
  EXPECT_DOUBLE_EQ(data.FieldByName("Сумма").AsFloat(), 1500.5);
  EXPECT_FALSE(layer->GetUpdatesPending()) << "rows as read are no changes";
  // Opened without a context, the layer still carries its own ID among its context parameters.
  EXPECT_EQ(layer->GetContextParams()->Get("$Layer.LayerRef"), Variant(int32_t{7}));

  ComPtr<ILayer> second = manager_->CreateLayer(Variant(int32_t{7}));
  EXPECT_NE(second.Get(), layer.Get()) << "every request makes a new layer";
  EXPECT_EQ(manager_->FindPrototype(Variant("бюджет.РАСХОДЫ")).Get(), manager_->GetPrototype(Variant(int32_t{7})).Get())
      << "one prototype per description, found by alias and by ID";
}

// The entry points differ in how they report an unknown layer, and callers depend on it:
// CreateLayer and GetPrototype throw, each with its own text, while CreateLayerWithConditions
// returns an empty pointer.
TEST_F(LayerCreation, UnknownNamesAreNoLayers) {
  try {
    manager_->CreateLayer(Variant("Нет.Такого"));
    FAIL();
  } catch (const EComError& e) {
    EXPECT_STREQ(e.what(), "Слой не найден: Нет.Такого");
  }
  // An unknown ID fails as an unknown alias does; only the exception's type is checked here.
  EXPECT_THROW(manager_->CreateLayer(Variant(int32_t{999})), EBaseException);
  try {
    manager_->GetPrototype(Variant("Нет.Такого"));
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayersManager.AddPrototype: не найдено описание слоя \"Нет.Такого\"");
  }
  EXPECT_FALSE(manager_->CreateLayerWithConditions(Variant("Нет.Такого")));
}

// Opens the same layer several times, first with a handler that returns a condition, then with
// context settings that group the rows. Each handler is disconnected before the next step, so
// every opening shows the effect of one restriction or one grouping only.
TEST_F(LayerCreation, HandlersRestrictTheRowsWithBoundValuesAndContextGroupsThem) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  auto constructor = CreateObjectAs<IConditionConstructor>("DocumentConditions.ConditionConstructor");
  ASSERT_TRUE(constructor) << "the layer unit's registration ran at start-up";
  // Connects a handler that answers the layer's request for restrictions by putting a condition
  // into "Результат". The inner lambda captures by value, because it runs during Open, after this
  // helper has returned. The controller is handed back since disconnecting needs the same pointer.
  auto restrict = [&](int32_t operation, const char* field, Variant value) {
    ComPtr<IController> controller = MakeCom<mv::testing::TLambdaController>([=](IParamValues* params) {
      params->Set_Value("Результат",
                        constructor->CreateCondition(operation, {Variant(constructor->CreateFieldOperand(field)), value}));
    });
    layer->ConnectController("ПолучениеОграниченийДляСлоя", controller);
    return controller;
  };

  // Pasted between quotes, this value would read CODE = '0701' or '1'='1' and let all three rows
  // through. Compared as one string it equals no code, so the expected count is 0.
  ComPtr<IController> hostile = restrict(coEqual, "КБК", Variant("0701' or '1'='1"));
  layer->Open(nullptr, false);
  EXPECT_EQ(layer->GetData()->RecordCount(), 0) << "the value is bound, never part of the text";
  layer->DisconnectController("ПолучениеОграниченийДляСлоя", hostile.Get());

  ComPtr<IController> byYear = restrict(coGreaterOrEqual, "Год", Variant(int32_t{2026}));
  layer->Open(nullptr, false);
  EXPECT_THAT(Column(*layer, "ID"), ElementsAre("3"));
  // The condition names the field Год, but the statement must use its column, qualified by the
  // table's alias.
  EXPECT_THAT(layer->GetData()->SQL(), HasSubstr("ld.YEAR_NO"));
  layer->DisconnectController("ПолучениеОграниченийДляСлоя", byYear.Get());

  auto context = CoVariables::Create();
  // Grouping by КБК with a sum turns three rows into two: 0701 with 1500.50 + 1600 = 3100.50, and
  // 0702 with 200.
  context->Set("$GroupBy.Fields", Variant("КБК"));
  context->Set("$Layer.Сумма.Агрегат", Variant("sum"));
  layer->Open(context.Get(), false);
  TStaticSet& data = *layer->GetData();
  // Sorting by КБК makes 0701 the first row whatever order the groups arrive in.
  data.SetIndexFieldNames("КБК");
  data.First();
  EXPECT_EQ(data.RecordCount(), 2);
  EXPECT_EQ(data.FieldByName("КБК").AsString(), "0701");
  EXPECT_DOUBLE_EQ(data.FieldByName("Сумма").AsFloat(), 3100.5);

  // The same grouping asked field by field, the settings' names in another letter case.
  auto byField = CoVariables::Create();
  byField->Set("$LAYER.КБК.ГРУППИРОВАТЬ", Variant(1));
  byField->Set("$layer.сумма.агрегат", Variant("sum"));
  // The reference data from the earlier opening is used again below, so the test also relies on
  // the layer refilling its data set when it is reopened.
  layer->Open(byField.Get(), false);
  data.SetIndexFieldNames("КБК");
  data.First();
  EXPECT_EQ(data.RecordCount(), 2);
  EXPECT_EQ(data.FieldByName("КБК").AsString(), "0701");
  EXPECT_DOUBLE_EQ(data.FieldByName("Сумма").AsFloat(), 3100.5);
}

// Renames a field behind the engine's back and looks for the new name in a new layer before and
// after RefreshCache. The column behind the field stays CODE, so the values read at the end are
// the same as before the rename.
TEST_F(LayerCreation, RefreshMakesAChangedDescriptionTakeEffect) {
  ComPtr<ILayer> before = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  // The layer is not open yet: its data fields come from the description when the layer is
  // created, so FindField can be asked at once.
  EXPECT_FALSE(before->GetData()->FindField("Код"));
  Execute("update LayerFields set FieldName = 'Код' where ID = 72");
  EXPECT_FALSE(manager_->CreateLayer(Variant("Бюджет.Расходы"))->GetData()->FindField("Код"))
      << "the prototype is cached";
  manager_->RefreshCache();
  ComPtr<ILayer> after = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  ASSERT_TRUE(after->GetData()->FindField("Код"));
  after->Open(nullptr, false);
  EXPECT_THAT(Column(*after, "Код"), ElementsAre("0701", "0702", "0701"));
  EXPECT_TRUE(CreateObjectAs<ILayersManager>("TLayersManager")) << "the manager stays registered";
}

// Has the same effect as refreshing the manager, but goes through the factory's IRefreshable
// interface; the manager's RefreshCache is not called here. The first CreateLayer is needed to
// have a prototype cached before the rename.
TEST_F(LayerCreation, ClearingTheLayersFactoryMakesAChangedDescriptionTakeEffect) {
  EXPECT_FALSE(manager_->CreateLayer(Variant("Бюджет.Расходы"))->GetData()->FindField("Код"));
  Execute("update LayerFields set FieldName = 'Код' where ID = 72");
  auto factory = ObjectFactory()->GetFactory(kLayersFactoryName).As<IRefreshable>();
  ASSERT_TRUE(factory);
  factory->Refresh();
  ComPtr<IUnknown> object;
  // The factory takes the alias as the class name and returns the layer through the out parameter;
  // the result only says whether it was made.
  ASSERT_TRUE(ObjectFactory()->GetFactory(kLayersFactoryName)->CreateObjectGetItf("Бюджет.Расходы", ILayer::IID, object));
  EXPECT_TRUE(QueryAs<ILayer>(object.Get())->GetData()->FindField("Код")) << "the prototype was made again";
}

// Registers a layer that has no row in the Layers table. The description is a clone of layer 7
// with another ID and alias, so it still points at EXPENSES and its layer reads the same three
// rows.
TEST_F(LayerCreation, PrototypesRegisteredInMemoryAreLayersByTheirAlias) {
  // Edit a clone and not the loaded description, so that the ID and alias of layer 7 stay as they
  // are.
  ComPtr<ILayerDescription> description = manager_->LoadDescription(7, true)->CloneDescription();
  description->Edit();
  description->FieldByName("ID").SetAsInteger(-5);
  description->FieldByName("Alias").SetAsString("Временный.Расходы");
  description->Post();
  manager_->RegisterPrototype(description.Get(), false, false);
  EXPECT_EQ(manager_->GetLayerID("временный.расходы", true), -5) << "a reread keeps the in-memory row";
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Временный.Расходы"));
  EXPECT_EQ(layer->GetLayerID(), -5);
  layer->Open(nullptr, false);
  EXPECT_EQ(layer->GetData()->RecordCount(), 3);

  try {
    // The ID is taken by now. With false as the second argument a repeated registration is
    // refused; with true, as further down, the new prototype takes the old one's place and is the
    // one found by ID.
    manager_->RegisterPrototype(description.Get(), false, false);
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayersManager.RegisterPrototype: прототип с идентификатором -5 уже зарегистрирован.");
  }
  ComPtr<ILayer> replaced = manager_->RegisterPrototype(description.Get(), true, false);
  EXPECT_EQ(manager_->FindPrototype(Variant(int32_t{-5})).Get(), replaced.Get());
}

// With this option the layer owns its description instead of sharing the prototype's, and it
// carries a customizer in its bound list that can be applied later.
TEST_F(LayerCreation, OptionBitSevenBuildsFromACopyOfTheDescriptionAndTheCustomizerAppliesOnce) {
  ComPtr<ILayer> layer = manager_->CreateLayerEx(Variant("Бюджет.Расходы"), LayerOptions::CustomizeAsComponent);
  ComPtr<ILayer> prototype = manager_->FindPrototype(Variant(int32_t{7}));
  EXPECT_NE(layer->GetDescription().Get(), prototype->GetDescription().Get());
  ComPtr<IList> customizers = QueryAs<ILayerBoundList>(layer.Get())->GetBoundList();
  ASSERT_EQ(customizers->Size(), 1);
  auto customizer = QueryAs<IObjectCustomizer>(customizers->Get(0).Get());
  customizer->Customize(layer.Get());
  EXPECT_EQ(layer->GetCustomizer()->GetEditMode(), 1);
  // 15 has the four lowest bits set, so the customizer has switched on four kinds of record status
  // at once.
  EXPECT_EQ(layer->GetData()->UpdateRecordTypes(), 15u);
  // Set back to 0 so that a second run of the customizer would be visible: if it worked again, the
  // mode would return to 1.
  layer->GetCustomizer()->SetEditMode(0);
  customizer->Customize(layer.Get());
  EXPECT_EQ(layer->GetCustomizer()->GetEditMode(), 0) << "a customizer does its work once";
  // A customizer accepts layers only; another object, here a factory, makes it throw.
  EXPECT_THROW(MakeCom<TLayerOptionsCustomizer>(0)->Customize(MakeCom<TLayersFactory>().Get()), EBaseException);
}

// Describes the factory's limits: aliases are matched in any letter case and listed as the
// description spells them, objects are made only through CreateObjectGetItf, and CreateObject and
// Registrator throw exceptions of different types.
TEST_F(LayerCreation, TheLayersFactoryServesAliasesAndNamesNothingElse) {
  auto factory = ObjectFactory()->GetFactory(kLayersFactoryName);
  ASSERT_TRUE(factory);
  EXPECT_EQ(ObjectFactory()->FactoryCaption(kLayersFactoryName), "Слои");
  EXPECT_TRUE(factory->SupportsClass("бюджет.расходы"));
  EXPECT_FALSE(factory->SupportsClass("7")) << "a number is no alias";
  EXPECT_THAT(factory->GetSupportedClassNames(), ElementsAre("Бюджет.Расходы"));
  EXPECT_THROW(factory->CreateObject("Бюджет.Расходы"), ECreateObjectNotSupported);
  EXPECT_THROW(factory->Registrator(), ENotImplemented);
  ComPtr<IUnknown> object;
  ASSERT_TRUE(factory->CreateObjectGetItf("Бюджет.Расходы", IObject::IID, object));
  EXPECT_TRUE(QueryAs<ILayer>(object.Get())) << "whatever was asked for, the answer is the layer";
  EXPECT_FALSE(CreateObjectAs<ILayer>("Справочник.Неизвестный.Совсем")) << "the root asks nobody for an unknown name";
}

// The layer is filled first, so that the count of 0 proves OpenEmpty dropped the three rows. The
// data set stays active and the layer's ID stays among the context parameters.
TEST_F(LayerCreation, OpenEmptyLeavesOpenEmptyData) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  layer->Open(nullptr, false);
  layer->OpenEmpty();
  EXPECT_TRUE(layer->GetData()->Active());
  EXPECT_EQ(layer->GetData()->RecordCount(), 0);
  EXPECT_EQ(layer->GetContextParams()->Get("$Layer.LayerRef"), Variant(int32_t{7}));
}

// Field 75 is described, but EXPENSES has no column LIMIT_SUM. In this mode the generated SELECT
// puts a typed null under the column's name, so the opening succeeds and the other fields are
// still read.
TEST_F(LayerCreation, CompatibilityModeReadsColumnsTheTableLacksAsNulls) {
  Execute("insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)"
          " values (75, 7, 'Лимит', 'LIMIT_SUM', 2, 2, 0)");
  EXPECT_FALSE(GetCurrentMetadataCache());
  // The metadata cache is absent before this step and present after the refresh, so the setting
  // has to be in place before RefreshCache is called.
  SetUserBoolSetting("РежимСовместимостиБД", true);
  manager_->RefreshCache();
  ASSERT_TRUE(GetCurrentMetadataCache());
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  layer->Open(nullptr, false);
  EXPECT_EQ(layer->GetData()->RecordCount(), 3);
  EXPECT_TRUE(layer->GetData()->FieldByName("Лимит").IsNull());
  EXPECT_THAT(layer->GetData()->SQL(), HasSubstr("cast(null as float) LIMIT_SUM"));
  // AddUser and ReleaseUser are paired so that the count of users rises and falls back; it is the
  // release that makes the cache go, although manager_ still holds its reference.
  manager_->AddUser();
  manager_->ReleaseUser();
  EXPECT_FALSE(GetCurrentMetadataCache()) << "the engine takes its cache along when it goes";
}

// The copies are asked of the class itself, hence the cast. They are empty pointers until some
// description has been loaded; afterwards they hold the fixture's one layer and four fields.
TEST_F(LayerCreation, TheTemplateTablesCanBeCopied) {
  auto* manager = dynamic_cast<TLayersManager*>(manager_.Get());
  ASSERT_TRUE(manager);
  EXPECT_FALSE(manager->CopyLayersTable()) << "nothing before the template is read";
  manager_->LoadDescription(7, true);
  EXPECT_EQ(manager->CopyLayersTable()->RecordCount(), 1);
  EXPECT_EQ(manager->CopyFieldsTable()->RecordCount(), 4);
}

// The first GetValueName is what fills the store. The update that follows is therefore not seen by
// the second read and appears only after RefreshCache.
TEST_F(LayerCreation, TheEnumerationStoreReadsThroughTheEngineAndForgetsOnRefresh) {
  Execute("insert into Enums (ID, Name) values (1, 'Виды расходов')");
  Execute("insert into EnumValues (ID, EnumRef, Val, Name) values (1, 1, 1, 'Текущие')");
  EXPECT_EQ(manager_->GetEnumStore().GetValueName(1, 1), "Текущие");
  Execute("update EnumValues set Name = 'Текущие расходы' where ID = 1");
  EXPECT_EQ(manager_->GetEnumStore().GetValueName(1, 1), "Текущие");
  manager_->RefreshCache();
  EXPECT_EQ(manager_->GetEnumStore().GetValueName(1, 1), "Текущие расходы");
}

// The database is chosen from the layer's context parameters at each GetDataAccess call, without
// reopening the layer. With no name set, the layer works on the manager's own query manager.
TEST_F(LayerCreation, TheLayersContextChoosesItsDatabase) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  ComPtr<ILayerDataAccess> standard = manager_->GetDataAccess(layer.Get());
  EXPECT_EQ(standard->GetQueryManager().Get(), manager_->GetQueryManager().Get());
  ComPtr<IVariables> context = layer->GetContextParams();
  context->Set("$System.ИмяВнешнейБД", Variant("АРХИВ"));
  try {
    manager_->GetDataAccess(layer.Get());
    FAIL() << "an additional database has no adapter";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), HasSubstr("Невозможно создать адаптер"));
  }
  // The replacement list holds name=value pairs divided by commas. АРХИВ matches the second pair
  // in spite of the space and the letter case; its empty value leads back to the default database,
  // so the same adapter is returned. The pair ДРУГАЯ=X concerns another name and has no effect.
  context->Set("$System.ЗаменаВнешнейБД", Variant("ДРУГАЯ=X, архив="));
  EXPECT_EQ(manager_->GetDataAccess(layer.Get()).Get(), standard.Get()) << "a database mapped to none is the default";
}

// Passes several context settings to one opening and then opens again without a context, which
// shows that they do not carry over: all three rows return and the history handler is not called
// again.
TEST_F(LayerCreation, ContextSwitchesOfOpening) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  int histories = 0;
  // The handler captures local variables by reference, so it may be called only while this test
  // body runs. The layer being opened arrives under "Детализация".
  ControllersFactory()->Registrator()->RegisterInstance(
      "НСИ.История.ИнициализацияДетали", MakeCom<mv::testing::TLambdaController>([&](IParamValues* params) {
        ++histories;
        EXPECT_EQ(QueryAs<ILayer>(params->Get_AsItf("Детализация").Get()).Get(), layer.Get());
      }));
  auto context = CoVariables::Create();
  context->Set("$NSI.History", Variant(int32_t{1}));
  context->Set("Поправки.ПодключитьАспект", Variant(int32_t{1}));
  // These are column names, not field names. AMOUNT is not among them, which is why Сумма is null
  // below.
  context->Set("СписокПолейДляВыборки", Variant("CODE, YEAR_NO"));
  // Rows (0701, 2025), (0702, 2025) and (0701, 2026) are grouped by КБК with the greatest year,
  // giving 0701 with 2026 and 0702 with 2025.
  context->Set("$GroupClause", Variant("keys=КБК;Год=max(Год)"));
  layer->Open(context.Get(), true);  // a column list means no calculation
  EXPECT_EQ(histories, 1);
  EXPECT_EQ(layer->GetContextParams()->Get("Поправки.ПодключитьАспект"), Variant(int32_t{3}))
      << "the amendments aspect cannot connect: recorded, opening goes on";
  TStaticSet& data = *layer->GetData();
  data.SetIndexFieldNames("КБК");
  EXPECT_EQ(data.RecordCount(), 2) << "rows regrouped by the clause";
  data.First();
  EXPECT_EQ(data.FieldByName("Год").AsInteger(), 2026);
  EXPECT_TRUE(data.FieldByName("Сумма").IsNull()) << "only the listed columns were read";

  layer->Open(nullptr, false);
  EXPECT_EQ(histories, 1) << "without a context no context controller runs";
  EXPECT_EQ(layer->GetData()->RecordCount(), 3);
}

// Layer 8 has two links of its own. The first names layer 7 with spaces around the alias and
// leaves keys and mapping blank; the second names an alias that does not exist and gives its own
// key and mapping. Each becomes a calculated field named LayerRef_ plus the child's ID, with -1
// for the unknown child.
TEST_F(GeneralizedLayerCreation, AGeneralizedLayerGetsAFieldPerDescendantLink) {
  // Without calculated fields: the project has no compiler for the links' formulas.
  ComPtr<ILayer> layer = manager_->CreateLayerEx(Variant("Бюджет.Свод"), LayerOptions::NoLinkedFields);
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  struct TLink {
    const char* name;
    const char* formula;
    bool readOnly;
  };
  // In the first formula the blank keys are replaced by the layer's own list and the filter is
  // trimmed. In the second the given key КБК is kept, LayerRef_-1=-1 is added after the given
  // mapping, and the null filter becomes an empty text.
  for (const TLink& link : std::vector<TLink>{
           {"LayerRef_7", "ВзятьИзСингл(\"бюджет.расходы\",\"LayerRef_7=7\",\"ID,КБК,Год,LayerRef\",1,\"Год = 2025\",-1)",
            false},
           {"LayerRef_-1", "ВзятьИзСингл(\"Бюджет.Нет\",\"Итог=Сумма;LayerRef_-1=-1\",\"КБК\",1,\"\",-1)", true}}) {
    // Find also moves the cursor to the field's row, and the Get_ calls below read that row.
    ASSERT_TRUE(fields->Find(link.name)) << link.name;
    EXPECT_EQ(fields->Get_DisplayLabel(), link.name);
    EXPECT_EQ(fields->Get_FieldType(), 4) << link.name;
    EXPECT_EQ(fields->Get_FieldRole(), FieldRole::CalculatedValue) << link.name;
    EXPECT_EQ(fields->Get_AggregateFunc(), "sum") << link.name;
    EXPECT_EQ(fields->Get_Formula(), link.formula);
    EXPECT_EQ(fields->Get_FieldPosition(), 990000000) << link.name;
    EXPECT_EQ(fields->Get_Width(), 90) << link.name;
    EXPECT_EQ(fields->IsReadOnly(), link.readOnly) << "only a link by the layer's own keys is editable: " << link.name;
    EXPECT_TRUE(layer->GetData()->FindField(link.name)) << link.name;
  }
  // The third link belongs to Бюджет.Другой but has the same child, layer 7. Were links not
  // filtered by layer, it would produce a second LayerRef_7.
  EXPECT_EQ(fields->GetFieldList("FieldName='LayerRef_7'")->Size(), 1) << "the row of another layer adds nothing";
  EXPECT_FALSE(manager_->CreateLayer(Variant("Бюджет.Расходы"))->GetDescription()->Fields()->Find("LayerRef_7"))
      << "a layer that is not generalized has no link fields";
}

// Checks that once the probe has answered 1, generator values are drawn by a sequence statement.
// The query manager is put into the layer's data before the first GetGenValue, so the probe goes
// to the substitute.
TEST_F(LayerCreation, ADatabaseThatStoresTheEmptyTextAsNullDrawsGeneratorValuesByTheSequence) {
  ComPtr<ILayerDescription> description = manager_->LoadDescription(7, true)->CloneDescription();
  description->Edit();
  description->FieldByName("TableName").SetAsString("other.EXPENSES");
  description->Post();
  ComPtr<ILayer> layer = manager_->CreateLayerByDescription(description.Get());
  auto queries = MakeCom<TNullEmptyTextQueryManager>(db_.Settings());
  layer->GetData()->SetQueryManager(queries);
  const int64_t first = layer->GetCustomizer()->GetGenValue("G_Shared", 1);
  // The step 5 has no effect, because the sequence statement carries no step; both calls send the
  // same text, which is why it is counted twice.
  EXPECT_EQ(layer->GetCustomizer()->GetGenValue("G_Shared", 5), first + 1) << "a sequence advances by one";
  EXPECT_EQ(std::count(queries->selects.begin(), queries->selects.end(), "select G_Shared.NextVal Gen from Single"), 2);
  EXPECT_EQ(manager_->GetDBType(nullptr), 1) << "the dialect was asked once, of the layer's database";
}

// The table name CalcData alone makes the layer calculated. EXPENSES still has its three rows, so
// 0 rows together with an empty SQL text show that nothing was read.
TEST_F(LayerCreation, ACalculatedLayerOpensEmptyWithoutAQuery) {
  Execute("update Layers set TableName = 'CalcData' where ID = 7");
  manager_->RefreshCache();
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  ASSERT_TRUE(layer->IsCalculatedLayer());
  layer->Open(nullptr, false);
  EXPECT_TRUE(layer->GetData()->Active());
  EXPECT_EQ(layer->GetData()->RecordCount(), 0);
  EXPECT_TRUE(layer->GetData()->SQL().empty());
}
