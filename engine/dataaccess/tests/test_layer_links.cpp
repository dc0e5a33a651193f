// Links pointing at a layer found in the metadata, the link queries made of them, and the named
// controllers that list the links and the referring records.

#include "engine/dataaccess/tests/uReferencesFixture.h"
#include "engine/dataaccess/uLayerLinksControllers.h"
#include "engine/dataaccess/uReferenceCheck.h"
#include "engine/dataaccess/uReferringLinks.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/zelmar5/uDataSetHolder.h"

using namespace mv;
using mv::testing::MakeController;
using mv::testing::ReferencesFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class LayerLinks : public ReferencesFixture {
 protected:
  std::unique_ptr<TStaticSet> Links(bool freeLinks = false, int32_t mask = 0) {
    return BuildReferringFieldsSet(*manager_->GetQueryManager(), "справочники.кбк", freeLinks, mask);
  }
  // "Alias.FieldNameSrc<-LinkedName" per row.
  static std::string Describe(TStaticSet& links) {
    std::string text;
    for (links.First(); !links.Eof(); links.Next())
      text += (text.empty() ? "" : ";") + links.FieldByName("Alias").AsString() + "." +
              links.FieldByName("FieldNameSrc").AsString() + "<-" + links.FieldByName("LinkedName").AsString();
    return text;
  }
  static TStaticSet& ResultOf(IParamValues& params, const char* name) {
    ComPtr<IDataSetHolder> holder = QueryAs<IDataSetHolder>(params.Get_AsItf(name));
    EXPECT_TRUE(holder) << name;
    return holder->DataSet();
  }
  // "RecordID>RefID@RefLayer:alias:table" per row of ПолучитьСсылающиесяЗаписи.
  static std::string Referring(TStaticSet& rows) {
    std::string text;
    for (rows.First(); !rows.Eof(); rows.Next())
      text += (text.empty() ? "" : ";") + rows.FieldByName("RecordID").AsString() + ">" +
              rows.FieldByName("RefID").AsString() + "@" + rows.FieldByName("RefLayer").AsString() + ":" +
              rows.FieldByName("RefLayerAlias").AsString() + ":" + rows.FieldByName("RefLayerTable").AsString();
    return text;
  }
  ComPtr<IParamValues> FetchParams() {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(handbook_));
    return params;
  }
};

}  // namespace

TEST_F(LayerLinks, TheReferringFieldsSetDescribesEachLinkedFieldWithItsReferenceAndLayer) {
  std::unique_ptr<TStaticSet> links = Links();
  ASSERT_EQ(links->RecordCount(), 1);
  links->First();
  EXPECT_EQ(links->FieldByName("FieldName").AsString(), "КБК");
  EXPECT_EQ(links->FieldByName("FieldNameSrc").AsString(), "КодКБК");
  EXPECT_EQ(links->FieldByName("LinkedName").AsString(), "Код");
  EXPECT_EQ(links->FieldByName("DBName").AsString(), "KBK_CODE");
  EXPECT_EQ(links->FieldByName("LayerID").AsInteger(), 20);
  EXPECT_EQ(links->FieldByName("Layers_DependencyOrder").AsInteger(), 20);
  EXPECT_EQ(links->FieldByName("TableName").AsString(), "EXPENSES");
  EXPECT_EQ(links->FieldByName("ClsLayerID").AsInteger(), 10);
  EXPECT_EQ(Describe(*BuildReferringFieldsSet(*manager_->GetQueryManager(), "Бюджет.Расходы", true, -1)), "")
      << "nobody refers to the expenses";
}

// The aggregation mask and the metadata that keep a link out; each row changes the fixture's
// metadata, tells the mask and whether the link is still listed.
TEST_F(LayerLinks, AggregationMaskRolesAndCalcDataDecideWhichLinksCount) {
  struct Case {
    const char* change;
    int32_t mask;
    bool listed;
  } cases[] = {
      {"", 0, true},
      {"", -1, true},
      {"", 2, false},
      {"", 3, true},
      {"update LayerFields set AggregationType = 3 where ID = 202", 0, false},
      {"update LayerFields set AggregationType = 3 where ID = 202", 2, true},
      {"update LayerFields set AggregationType = null where ID = 202", 0, false},
      {"update LayerFields set AggregationType = null where ID = 202", -1, true},
      {"update LayerFields set FieldRole = 4 where ID = 203", -1, false},
      {"update Layers set TableName = 'CalcData' where ID = 20", -1, false},
      {"update LayerFields set ClsName = null, ClsStoredName = 'СПРАВОЧНИКИ.КБК' where ID = 202", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.change) + " / " + std::to_string(c.mask));
    Execute("update LayerFields set AggregationType = 1, FieldRole = 1, ClsName = 'Справочники.КБК', "
            "ClsStoredName = null where ID in (202, 203)");
    Execute("update Layers set TableName = 'EXPENSES' where ID = 20");
    if (*c.change) Execute(c.change);
    EXPECT_EQ(Links(false, c.mask)->RecordCount(), c.listed ? 1 : 0);
  }
}

TEST_F(LayerLinks, FreeLinksAreFieldsOfTheLayerDataHandlerNamingTheLayer) {
  Execute("insert into Layers (ID, Name, TableName, Alias) values (30, 'План', 'EXPENSES', 'Бюджет.План')");
  Execute("insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, HandlerName, Formula1) "
          "values (301, 30, 'Код', 'KBK_CODE', 3, 1, 'LayerData', '@Справочники.КБК:Код')");
  Execute("insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, HandlerName, Formula1) "
          "values (302, 30, 'Другой', 'KBK_REF', 1, 1, 'LayerData', '@Справочники.КБКЭ')");
  EXPECT_EQ(Describe(*Links(false)), "Бюджет.Расходы.КодКБК<-Код");
  std::unique_ptr<TStaticSet> links = Links(true);
  EXPECT_EQ(links->RecordCount(), 2);
  ASSERT_TRUE(links->Locate("FieldNameSrc", Variant("Код")));
  EXPECT_EQ(links->FieldByName("ClsName").AsString(), "справочники.кбк") << "it stands for its own reference";
  EXPECT_EQ(links->FieldByName("ParentHandlerName").AsString(), "LayerData");
}

TEST(TakeFromMapping, NamesTheFieldOfTheGivenLayerOnly) {
  struct Case {
    const char* formula;
    const char* expected;
  } cases[] = {
      {"ВЗЯТЬИЗ(Справочники.КБК, Код, ID)", "Код"},
      {"взятьизсфильтром(Справочники.КБК,Наименование,Код=1)", "Наименование"},
      {"ВЗЯТЬИЗ(Справочники.Другой, Код)", ""},
      {"ВЗЯТЬИЗ(Справочники.КБК)", ""},
      {"СУММА(Справочники.КБК, Код)", ""},
      {"", ""},
      {"ВЗЯТЬИЗ(", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TakeFromMapping(c.formula, "Справочники.КБК"), c.expected) << c.formula;
}

TEST_F(LayerLinks, ALinkQueryFindsTheRowsHoldingTheOldValuesWithinTheReferringLayersRestriction) {
  ComPtr<ILayer> expenses = manager_->GetPrototype(Variant("Бюджет.Расходы"));
  expenses->ConnectController("ПолучениеОграниченийДляСлоя", MakeController([](IParamValues* params) {
    auto conditions = MakeCom<TConditionConstructor>();
    params->Set_AsItf("Результат", conditions->ParseCondition("AMOUNT < 250"));
  }));
  ComPtr<IList> queries = BuildReferenceCheckQueries(*handbook_, ReferenceCheckMode::Delete, false, 0);
  ASSERT_EQ(queries->Size(), 1);
  ComPtr<ILinkCheckQuery> link = queries->Get(0).As<ILinkCheckQuery>();
  EXPECT_EQ(link->GetDescription(), "Проверка ссылочной целостности: ссылки на слой [Справочники.КБК] из слоя "
                                    "[Бюджет.Расходы].[КБК]");
  EXPECT_EQ(link->GetTableName(), "EXPENSES");
  EXPECT_EQ(link->GetExpectedRowsAffected(), 0);
  ComPtr<IParamValues> params = link->GetLinkParams();
  EXPECT_EQ(params->Get_AsString("RefLayerAlias"), "Бюджет.Расходы");
  EXPECT_EQ(params->Get_Value("RefFieldNames").AsInterface<IVariables>()->Get("Код").AsString(), "КБК");
  EXPECT_EQ(params->Get_Value("LinkMap").AsInterface<IVariables>()->Get("Код").AsString(), "КодКБК");

  // The check finds expense 13 no more: the restriction keeps it out.
  DeleteCode(1);
  EXPECT_THAT(FailureOf([&] { handbook_->CommitUpdates(false); }), HasSubstr("ID записей: 11\r\n"));
}

TEST_F(LayerLinks, ALinkToAFieldTheLayerLacksIsAnErrorOfTheMetadata) {
  Execute("update LayerFields set LinkedName = 'Нет' where ID = 203");
  EXPECT_EQ(FailureOf([&] { BuildReferenceCheckQueries(*handbook_, ReferenceCheckMode::Modify, false, 0); }),
            "В поле \"Нет\" слоя \"Бюджет.Расходы\" имеется некорректная ссылка на текущий сохраняемый слой "
            "\"Справочники.КБК\"");
  DeleteCode(1);
  EXPECT_THAT(FailureOf([&] { handbook_->CommitUpdates(false); }), HasSubstr("некорректная ссылка"));
}

TEST_F(LayerLinks, FormulaPairsNarrowTheLinkButNeverStartACheck) {
  Execute("update LayerFields set Formula1 = '@Наименование=Сумма; Нет=Сумма; Код=Нет' where ID = 202");
  ComPtr<IList> queries = BuildReferenceCheckQueries(*handbook_, ReferenceCheckMode::Modify, false, 0);
  ASSERT_EQ(queries->Size(), 1);
  ComPtr<IParamValues> params = queries->Get(0).As<ILinkCheckQuery>()->GetLinkParams();
  EXPECT_TRUE(params->Get_AsItf("EqualConstraints").As<IInterfaceMap>()->ContainsKey("Наименование"));
  EXPECT_FALSE(params->Get_Value("RefFieldNames").AsInterface<IVariables>()->Has("Наименование"));
  EXPECT_EQ(params->Get_Value("LinkMap").AsInterface<IVariables>()->Get("Наименование").AsString(), "Сумма");

  ASSERT_TRUE(Handbook().Locate("ID", Variant(1)));
  Handbook().Edit();
  Handbook().FieldByName("Наименование").SetAsString("Другое");
  Handbook().Post();
  handbook_->CommitUpdates(false);  // the name alone starts no check
  EXPECT_EQ(Query("select NAME from KBK where ID = 1"), "Другое");
}

TEST_F(LayerLinks, CascadeBitsSortTheLinksThroughTheControllerLibrary) {
  SetCodeFlags(0x10);
  BuildReferenceCheckQueries(*handbook_, ReferenceCheckMode::Modify, false, 0);
  EXPECT_EQ(sorted_, 1);
  ControllersFactory()->UnregisterClass("Платформа.Слои.СортировкаСлоевПоЗависимостям");
  EXPECT_EQ(FailureOf([&] { BuildReferenceCheckQueries(*handbook_, ReferenceCheckMode::Modify, false, 0); }),
            "Контроллер \"Платформа.Слои.СортировкаСлоевПоЗависимостям\" не зарегистрирован");
}

TEST_F(LayerLinks, TheEngineRegistersTheLinkAndCascadeControllers) {
  for (const char* name : {"Платформа.Слои.ВключитьПоддержкуДлинныхПолей", "Платформа.Слои.СброситьПараметрыКаскадногоОбновления",
                           "Платформа.Слои.ПеречислитьСсылкиНаСлой", "Платформа.Слои.ПолучитьСсылающиесяЗаписи"})
    EXPECT_TRUE(FindController(name)) << name;
}

TEST_F(LayerLinks, ReferringRecordsOfEveryRecordOrOfTheCurrentOneOnly) {
  ComPtr<IController> fetch = CreateController("Платформа.Слои.ПолучитьСсылающиесяЗаписи");
  SetCodeFlags(0x10 | 0x2);
  ComPtr<IParamValues> params = FetchParams();
  fetch->Execute(params.Get());
  EXPECT_EQ(Referring(ResultOf(*params, "результат")),
            "1>11@20:Бюджет.Расходы:EXPENSES;1>13@20:Бюджет.Расходы:EXPENSES;2>12@20:Бюджет.Расходы:EXPENSES");
  EXPECT_EQ(handbook_->GetDescription()->Fields()->FindByName("Код")->Get_FieldFlags(), 0x10 | 0x2)
      << "the flags are as before";

  ASSERT_TRUE(Handbook().Locate("ID", Variant(2)));
  params = FetchParams();
  params->Set_AsBoolean("ТолькоТекущаяЗапись", true);
  fetch->Execute(params.Get());
  EXPECT_EQ(Referring(ResultOf(*params, "результат")), "2>12@20:Бюджет.Расходы:EXPENSES");

  params = FetchParams();
  params->Set_AsString("Поля", "Наименование");
  fetch->Execute(params.Get());
  EXPECT_EQ(ResultOf(*params, "результат").RecordCount(), 0) << "no link copies the name";

  Execute("delete from LayerFields where ID = 203");
  params = FetchParams();
  fetch->Execute(params.Get());
  EXPECT_FALSE(params->HasValue("результат")) << "no link at all: no result";
  EXPECT_THROW(fetch->Execute(MakeCom<TParamValues>().Get()), EIllegalArgumentException);
}

TEST_F(LayerLinks, AFailedLookupOfReferringRecordsIsAnErrorAndTheFlagsAreRestored) {
  SetCodeFlags(0x4000);
  Execute("alter table EXPENSES alter column KBK_CODE to KBK_CODE_OLD");
  ComPtr<IParamValues> params = FetchParams();
  EXPECT_THAT(FailureOf([&] { MakeCom<TFetchLinkedRecords>()->Execute(params.Get()); }), HasSubstr("KBK_CODE"));
  EXPECT_FALSE(params->HasValue("результат"));
  EXPECT_EQ(handbook_->GetDescription()->Fields()->FindByName("Код")->Get_FieldFlags(), 0x4000);
}

TEST_F(LayerLinks, EnumeratingLinksRunsTheHandlerOncePerReferringLayerOpened) {
  std::vector<std::string> calls;
  RegisterDouble("Тест.ОбработчикСсылок", [&calls](IParamValues* params) {
    ComPtr<ILayer> referring = params->Get_AsItf("СлойСсылка").As<ILayer>();
    calls.push_back(referring->GetDescription()->Get_Alias() + ":" + params->Get_AsString("ПоляСсылки") + "<-" +
                    params->Get_AsString("ПоляСлоя") + ":" + std::to_string(referring->GetData()->RecordCount()));
    ComPtr<IVariables> handlerParams = params->Get_Value("ПараметрыОбработчика").AsInterface<IVariables>();
    if (calls.size() == 1) handlerParams->Set("ПовторитьИтерацию", Variant(int32_t{1}));
  });
  ComPtr<IController> enumerate = CreateController("Платформа.Слои.ПеречислитьСсылкиНаСлой");
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("Алиас", "Справочники.КБК");
  params->Set_AsString("Обработчик", "Тест.ОбработчикСсылок");
  enumerate->Execute(params.Get());
  EXPECT_THAT(calls, ElementsAre("Бюджет.Расходы:КодКБК<-Код:3", "Бюджет.Расходы:КодКБК<-Код:3"))
      << "a handler asking for the layer again sees it twice";
  EXPECT_EQ(Describe(ResultOf(*params, "Ссылки")), "Бюджет.Расходы.КодКБК<-Код");

  calls.clear();
  params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(handbook_));
  params->Set_AsString("Поля", "Наименование");
  params->Set_AsString("Обработчик", "Тест.ОбработчикСсылок");
  enumerate->Execute(params.Get());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(ResultOf(*params, "Ссылки").RecordCount(), 0);

  EXPECT_EQ(FailureOf([&] { enumerate->Execute(MakeCom<TParamValues>().Get()); }),
            "Не задан обязательный параметр \"Алиас\"");
}

TEST_F(LayerLinks, AnIdLookupThatFailsAfterTheLinkFoundRowsIsAnErrorNotAnEmptyList) {
  // The view finds the referring rows, but reading their IDs fails.
  Execute("create view EXPENSES_BROKEN (ID, KBK_CODE) as select 1 / (ID - ID), KBK_CODE from EXPENSES");
  Execute("update Layers set TableName = 'EXPENSES_BROKEN' where ID = 20");
  manager_->RefreshCache();
  handbook_ = OpenLayer("Справочники.КБК");
  ComPtr<IParamValues> params = FetchParams();
  const std::string failure = FailureOf([&] { MakeCom<TFetchLinkedRecords>()->Execute(params.Get()); });
  EXPECT_THAT(failure, HasSubstr("Выборка ИД по слою Бюджет.Расходы"));
  EXPECT_FALSE(params->HasValue("результат"));
  DeleteCode(1);
  EXPECT_THAT(FailureOf([&] { handbook_->CommitUpdates(false); }), HasSubstr("Выборка ИД по слою Бюджет.Расходы"))
      << "the save is refused with the failure, not with an empty list of IDs";
}

TEST(TakeFromMapping, HostileFormulasEndQuickly) {
  const std::string nested = "ВЗЯТЬИЗ(" + std::string(10000, '(') + "Справочники.КБК, Код)";
  EXPECT_EQ(TakeFromMapping(nested, "Справочники.КБК"), "");
  std::string manyItems = "ВЗЯТЬИЗ(Справочники.КБК, Код";
  for (int i = 0; i < 100000; ++i) manyItems += ", x";
  EXPECT_EQ(TakeFromMapping(manyItems + ")", "Справочники.КБК"), "Код");
}
