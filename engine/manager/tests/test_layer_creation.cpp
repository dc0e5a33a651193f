// The road from an alias to an open layer on a throw-away database: the manager started for a
// host project creates a layer by alias (any letter case) or ID from its cached prototype, opens
// it with the generated SELECT and the restrictions of its handlers, and a refresh makes a
// changed description take effect.

#include <gmock/gmock.h>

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

class LayerCreation : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }

  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }

  static std::vector<std::string> Column(ILayer& layer, const char* field) {
    TStaticSet& data = *layer.GetData();
    data.SetIndexFieldNames("ID");
    std::vector<std::string> values;
    for (data.First(); !data.Eof(); data.Next()) values.push_back(data.FieldByName(field).AsString());
    return values;
  }

  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

}  // namespace

TEST_F(LayerCreation, ALayerCreatedByAliasInAnotherLetterCaseOpensWithTypedValues) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("БЮДЖЕТ.расходы"));
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->GetLayerID(), 7);
  layer->Open(nullptr, false);
  EXPECT_THAT(Column(*layer, "КБК"), ElementsAre("0701", "0702", "0701"));
  TStaticSet& data = *layer->GetData();
  data.First();
  EXPECT_EQ(data.FieldByName("Год").Value(), Variant(int32_t{2025}));
  EXPECT_DOUBLE_EQ(data.FieldByName("Сумма").AsFloat(), 1500.5);
  EXPECT_FALSE(layer->GetUpdatesPending()) << "rows as read are no changes";
  EXPECT_EQ(layer->GetContextParams()->Get("$Layer.LayerRef"), Variant(int32_t{7}));

  ComPtr<ILayer> second = manager_->CreateLayer(Variant(int32_t{7}));
  EXPECT_NE(second.Get(), layer.Get()) << "every request makes a new layer";
  EXPECT_EQ(manager_->FindPrototype(Variant("бюджет.РАСХОДЫ")).Get(), manager_->GetPrototype(Variant(int32_t{7})).Get())
      << "one prototype per description, found by alias and by ID";
}

TEST_F(LayerCreation, UnknownNamesAreNoLayers) {
  try {
    manager_->CreateLayer(Variant("Нет.Такого"));
    FAIL();
  } catch (const EComError& e) {
    EXPECT_STREQ(e.what(), "Слой не найден: Нет.Такого");
  }
  EXPECT_THROW(manager_->CreateLayer(Variant(int32_t{999})), EBaseException);
  try {
    manager_->GetPrototype(Variant("Нет.Такого"));
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayersManager.AddPrototype: не найдено описание слоя \"Нет.Такого\"");
  }
  EXPECT_FALSE(manager_->CreateLayerWithConditions(Variant("Нет.Такого")));
}

TEST_F(LayerCreation, HandlersRestrictTheRowsWithBoundValuesAndContextGroupsThem) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  auto constructor = CreateObjectAs<IConditionConstructor>("DocumentConditions.ConditionConstructor");
  ASSERT_TRUE(constructor) << "the layer unit's registration ran at start-up";
  auto restrict = [&](int32_t operation, const char* field, Variant value) {
    ComPtr<IController> controller = MakeCom<mv::testing::TLambdaController>([=](IParamValues* params) {
      params->Set_Value("Результат",
                        constructor->CreateCondition(operation, {Variant(constructor->CreateFieldOperand(field)), value}));
    });
    layer->ConnectController("ПолучениеОграниченийДляСлоя", controller);
    return controller;
  };

  ComPtr<IController> hostile = restrict(coEqual, "КБК", Variant("0701' or '1'='1"));
  layer->Open(nullptr, false);
  EXPECT_EQ(layer->GetData()->RecordCount(), 0) << "the value is bound, never part of the text";
  layer->DisconnectController("ПолучениеОграниченийДляСлоя", hostile.Get());

  ComPtr<IController> byYear = restrict(coGreaterOrEqual, "Год", Variant(int32_t{2026}));
  layer->Open(nullptr, false);
  EXPECT_THAT(Column(*layer, "ID"), ElementsAre("3"));
  EXPECT_THAT(layer->GetData()->SQL(), HasSubstr("ld.YEAR_NO"));
  layer->DisconnectController("ПолучениеОграниченийДляСлоя", byYear.Get());

  auto context = CoVariables::Create();
  context->Set("$GroupBy.Fields", Variant("КБК"));
  context->Set("$Layer.Сумма.Агрегат", Variant("sum"));
  layer->Open(context.Get(), false);
  TStaticSet& data = *layer->GetData();
  data.SetIndexFieldNames("КБК");
  data.First();
  EXPECT_EQ(data.RecordCount(), 2);
  EXPECT_EQ(data.FieldByName("КБК").AsString(), "0701");
  EXPECT_DOUBLE_EQ(data.FieldByName("Сумма").AsFloat(), 3100.5);
}

TEST_F(LayerCreation, RefreshMakesAChangedDescriptionTakeEffect) {
  ComPtr<ILayer> before = manager_->CreateLayer(Variant("Бюджет.Расходы"));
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

TEST_F(LayerCreation, PrototypesRegisteredInMemoryAreLayersByTheirAlias) {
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
    manager_->RegisterPrototype(description.Get(), false, false);
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayersManager.RegisterPrototype: прототип с идентификатором -5 уже зарегистрирован.");
  }
  ComPtr<ILayer> replaced = manager_->RegisterPrototype(description.Get(), true, false);
  EXPECT_EQ(manager_->FindPrototype(Variant(int32_t{-5})).Get(), replaced.Get());
}

TEST_F(LayerCreation, OptionBitSevenBuildsFromACopyOfTheDescriptionAndTheCustomizerAppliesOnce) {
  ComPtr<ILayer> layer = manager_->CreateLayerEx(Variant("Бюджет.Расходы"), LayerOptions::CustomizeAsComponent);
  ComPtr<ILayer> prototype = manager_->FindPrototype(Variant(int32_t{7}));
  EXPECT_NE(layer->GetDescription().Get(), prototype->GetDescription().Get());
  ComPtr<IList> customizers = QueryAs<ILayerBoundList>(layer.Get())->GetBoundList();
  ASSERT_EQ(customizers->Size(), 1);
  auto customizer = QueryAs<IObjectCustomizer>(customizers->Get(0).Get());
  customizer->Customize(layer.Get());
  EXPECT_EQ(layer->GetCustomizer()->GetEditMode(), 1);
  EXPECT_EQ(layer->GetData()->UpdateRecordTypes(), 15u);
  layer->GetCustomizer()->SetEditMode(0);
  customizer->Customize(layer.Get());
  EXPECT_EQ(layer->GetCustomizer()->GetEditMode(), 0) << "a customizer does its work once";
  EXPECT_THROW(MakeCom<TLayerOptionsCustomizer>(0)->Customize(MakeCom<TLayersFactory>().Get()), EBaseException);
}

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

TEST_F(LayerCreation, OpenEmptyLeavesOpenEmptyData) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  layer->Open(nullptr, false);
  layer->OpenEmpty();
  EXPECT_TRUE(layer->GetData()->Active());
  EXPECT_EQ(layer->GetData()->RecordCount(), 0);
  EXPECT_EQ(layer->GetContextParams()->Get("$Layer.LayerRef"), Variant(int32_t{7}));
}

TEST_F(LayerCreation, CompatibilityModeReadsColumnsTheTableLacksAsNulls) {
  Execute("insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)"
          " values (75, 7, 'Лимит', 'LIMIT_SUM', 2, 2, 0)");
  EXPECT_FALSE(GetCurrentMetadataCache());
  SetUserBoolSetting("РежимСовместимостиБД", true);
  manager_->RefreshCache();
  ASSERT_TRUE(GetCurrentMetadataCache());
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  layer->Open(nullptr, false);
  EXPECT_EQ(layer->GetData()->RecordCount(), 3);
  EXPECT_TRUE(layer->GetData()->FieldByName("Лимит").IsNull());
  EXPECT_THAT(layer->GetData()->SQL(), HasSubstr("cast(null as float) LIMIT_SUM"));
  manager_->AddUser();
  manager_->ReleaseUser();
  EXPECT_FALSE(GetCurrentMetadataCache()) << "the engine takes its cache along when it goes";
}

TEST_F(LayerCreation, TheTemplateTablesCanBeCopied) {
  auto* manager = dynamic_cast<TLayersManager*>(manager_.Get());
  ASSERT_TRUE(manager);
  EXPECT_FALSE(manager->CopyLayersTable()) << "nothing before the template is read";
  manager_->LoadDescription(7, true);
  EXPECT_EQ(manager->CopyLayersTable()->RecordCount(), 1);
  EXPECT_EQ(manager->CopyFieldsTable()->RecordCount(), 4);
}

TEST_F(LayerCreation, TheEnumerationStoreReadsThroughTheEngineAndForgetsOnRefresh) {
  Execute("insert into Enums (ID, Name) values (1, 'Виды расходов')");
  Execute("insert into EnumValues (ID, EnumRef, Val, Name) values (1, 1, 1, 'Текущие')");
  EXPECT_EQ(manager_->GetEnumStore().GetValueName(1, 1), "Текущие");
  Execute("update EnumValues set Name = 'Текущие расходы' where ID = 1");
  EXPECT_EQ(manager_->GetEnumStore().GetValueName(1, 1), "Текущие");
  manager_->RefreshCache();
  EXPECT_EQ(manager_->GetEnumStore().GetValueName(1, 1), "Текущие расходы");
}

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
  context->Set("$System.ЗаменаВнешнейБД", Variant("ДРУГАЯ=X, архив="));
  EXPECT_EQ(manager_->GetDataAccess(layer.Get()).Get(), standard.Get()) << "a database mapped to none is the default";
}

TEST_F(LayerCreation, ContextSwitchesOfOpening) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  int histories = 0;
  ControllersFactory()->Registrator()->RegisterInstance(
      "НСИ.История.ИнициализацияДетали", MakeCom<mv::testing::TLambdaController>([&](IParamValues* params) {
        ++histories;
        EXPECT_EQ(QueryAs<ILayer>(params->Get_AsItf("Детализация").Get()).Get(), layer.Get());
      }));
  auto context = CoVariables::Create();
  context->Set("$NSI.History", Variant(int32_t{1}));
  context->Set("Поправки.ПодключитьАспект", Variant(int32_t{1}));
  context->Set("СписокПолейДляВыборки", Variant("CODE, YEAR_NO"));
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
