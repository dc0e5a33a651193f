// Links to documents and their captions over the field and layer metadata of a throw-away
// database: a document layer, a layer referring to it (type 13), its detail (type 14), and a
// layer whose header links run in a circle.

#include <gmock/gmock.h>

#include "controllers/uDocLinkInfo.h"
#include "engine/components/tests/uMetadataFixture.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// "Документы.Заявки" (900): Номер (key), Копия (the value its detail lines are found by, a
//   sub-field of its detail field Строки, which names "Документы.СтрокиЗаявок").
// "Документы.Оплаты" (910): Заявка, a reference (13, role 5) to the requests, whose sub-field
//   НомерЗаявки (key) copies the request's Номер; Сумма (key).
// "Документы.СтрокиЗаявок" (920): Заявка, a detail link (14, role 5, AGGREGATIONTYPE 3) to the
//   requests with the sub-field НомерЗаявки = the request's Номер; НомерЗаявки and Строка (keys).
// "Документы.Расчет" (930, kept in CalcData): refers to the requests too, and is never searched.
// "Документы.Цикл" (940): each record's header is the record of Номер = its Родитель.
// "Документы.Ссылки" (950): the five fields links are written into.
// Below the metadata layers of links_metadata_fixture.sql.
constexpr const char* kLinksFixture = R"(
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (900, 'Заявки', 'LayerData', 'Документы.Заявки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (901, 900, 'Номер', 'STRFIELD10', 3, 1, 1, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, LinkedField, LinkedName) VALUES (902, 900, 'Копия', 'STRFIELD11', 3, 2, 2, 100, 903, 'НомерЗаявки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName) VALUES (903, 900, 'Строки', 'Строки заявки', 14, 4, 3, 'Документы.СтрокиЗаявок');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (910, 'Оплаты', 'LayerData', 'Документы.Оплаты');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, ClsName, AggregationType) VALUES (911, 910, 'Заявка', 'INTFIELD00', 13, 5, 1, 'Документы.Заявки', 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, LinkedField, LinkedName) VALUES (912, 910, 'НомерЗаявки', 'STRFIELD10', 3, 1, 2, 100, 911, 'Номер');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (913, 910, 'Сумма', 'INTFIELD01', 1, 1, 3);

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (920, 'Строки заявок', 'LayerData', 'Документы.СтрокиЗаявок');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, AggregationType) VALUES (921, 920, 'Заявка', 14, 5, 1, 'Документы.Заявки', 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, LinkedField, LinkedName) VALUES (922, 920, 'НомерЗаявки', 'STRFIELD10', 3, 1, 2, 100, 921, 'Номер');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (923, 920, 'Строка', 'INTFIELD00', 1, 1, 3);

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (930, 'Расчет', 'CalcData', 'Документы.Расчет');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, ClsName, AggregationType) VALUES (931, 930, 'Заявка', 'INTFIELD00', 13, 5, 1, 'Документы.Заявки', 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, LinkedField, LinkedName) VALUES (932, 930, 'НомерЗаявки', 'STRFIELD10', 3, 1, 2, 100, 931, 'Номер');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (940, 'Цикл', 'LayerData', 'Документы.Цикл');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (941, 940, 'Номер', 'STRFIELD10', 3, 1, 1, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, ClsName, AggregationType) VALUES (942, 940, 'Заголовок', 'Цикл', 'INTFIELD00', 1, 2, 2, 'Документы.Цикл', 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, LinkedField, LinkedName) VALUES (943, 940, 'Родитель', 'STRFIELD11', 3, 2, 3, 100, 942, 'Номер');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (950, 'Ссылки', 'LayerData', 'Документы.Ссылки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (951, 950, 'ВидДокумента', 'STRFIELD10', 3, 2, 1, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (952, 950, 'ПутьКДокументу', 'STRFIELD01', 3, 2, 2, 1000);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (953, 950, 'ВидСвязи', 'STRFIELD11', 3, 2, 3, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (954, 950, 'КодВидСвязи', 'INTFIELD00', 1, 2, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (955, 950, 'Версия', 'INTFIELD01', 1, 2, 5);

INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11) VALUES (1, 900, 'З-1', 'З-1');
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11) VALUES (2, 900, 'O''Brien "X"', 'O''Brien "X"');
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11) VALUES (3, 900, 'O''Brien', 'O''Brien');
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, STRFIELD10, INTFIELD01) VALUES (11, 910, 1, 'З-1', 100);
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, STRFIELD10, INTFIELD01, RejectDate) VALUES (12, 910, 1, 'З-1', 200, '2025-02-01');
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, STRFIELD10, INTFIELD01) VALUES (13, 910, 2, 'O''Brien "X"', 300);
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, STRFIELD10, INTFIELD01) VALUES (14, 910, 3, 'O''Brien', 400);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, INTFIELD00) VALUES (21, 920, 'З-1', 1);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, INTFIELD00) VALUES (22, 920, 'O''Brien "X"', 1);
INSERT INTO CalcData (ID, LayerRef, INTFIELD00, STRFIELD10) VALUES (31, 930, 1, 'З-1');
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11) VALUES (41, 940, 'A', 'B');
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11) VALUES (42, 940, 'B', 'A');
)";

class DocumentLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_, "tester");
    mv::testing::RegisterTestUser(db_, "tester", 5);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    requests_ = manager_->CreateLayer(Variant("Документы.Заявки"));
    requests_->Open(nullptr, false);
  }
  void TearDown() override {
    requests_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }
  // The links to request `id` as "alias/code/ID/path" items.
  std::vector<std::string> Links(int id, std::initializer_list<std::pair<const char*, Variant>> options = {}) {
    EXPECT_TRUE(requests_->GetData()->Locate("ID", Variant(id)));
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Документ", Variant(requests_));
    for (const auto& [name, value] : options) params->Set_Value(name, value);
    CreateController("Платформа.Слои.ЛинкиКДокументу.НайтиЛинки")->Execute(params.Get());
    found_ = QueryAs<IList>(params->Get_Value("Линки").IfUnknown());
    std::vector<std::string> items;
    for (int32_t i = 0; i < found_->Size(); ++i) {
      auto link = QueryAs<IDocLinkInfo>(found_->Get(i).Get());
      items.push_back(link->Get_LayerAlias() + "/" + std::to_string(link->Get_LinkKindCode()) + "/" +
                      std::to_string(link->Get_RecordID()) + "/" + link->Get_DocumentPath());
    }
    return items;
  }
  // The captions of the links found last, or of `links`.
  std::vector<std::string> Captions(ComPtr<IList> links, const char* kind = nullptr) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Линки", Variant(ComPtr<IUnknown>(links)));
    if (kind) params->Set_AsString("ТипСсылок", kind);
    CreateController("Платформа.Слои.ЛинкиКДокументу.НайтиЗаголовкиДокументов")->Execute(params.Get());
    auto captions = QueryAs<IList>(params->Get_Value("Заголовки").IfUnknown());
    std::vector<std::string> items;
    for (int32_t i = 0; i < captions->Size(); ++i)
      items.push_back(QueryAs<IDocLinkInfo>(captions->Get(i).Get())->Get_DocumentPath());
    return items;
  }
  static ComPtr<IList> LinkTo(const char* alias, int32_t recordID, int32_t code = 0) {
    auto link = MakeCom<TDocLinkInfo>();
    link->Set_LayerAlias(alias);
    link->Set_RecordID(recordID);
    link->Set_LinkKindCode(code);
    auto list = MakeCom<TArrayList>();
    list->Add(ComPtr<IUnknown>(static_cast<IDocLinkInfo*>(link.Get())));
    return list;
  }
  static std::string FailureOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "<нет ошибки>";
  }

  TestDatabase db_{mv::testing::ReadComponentsFixture("links_metadata_fixture.sql") + kLinksFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> requests_;
  ComPtr<IList> found_;
};

TEST_F(DocumentLinks, ReferencesAndDetailsAreFoundWithTheirCodesAndKeyPaths) {
  EXPECT_THAT(Links(1), ElementsAre("Документы.Оплаты/0/11/НомерЗаявки=З-1; Сумма=100; LayerRef=910;",
                                    "Документы.Оплаты/0/12/НомерЗаявки=З-1; Сумма=200; LayerRef=910;",
                                    "Документы.СтрокиЗаявок/1/21/НомерЗаявки=З-1; Строка=1; LayerRef=920;"))
      << "the layer kept in CalcData is not searched";
  auto first = QueryAs<IDocLinkInfo>(found_->Get(1).Get());
  EXPECT_EQ(first->Get_DocumentKind(), "Оплаты");
  EXPECT_EQ(first->Get_LinkKind(), "Ссылка");
  EXPECT_EQ(first->Get_LayerID(), 910);
  EXPECT_EQ(first->Get_KeyFieldNames(), "НомерЗаявки;Сумма;LayerRef") << "the description's key list";
  EXPECT_EQ(first->Get_KeyValues().Array().At(1).AsString(), "200");
  EXPECT_TRUE(first->Get_Rejected());
  EXPECT_EQ(first->Get_Version(), -1);
  EXPECT_THAT(Links(1, {{"ТолькоДеталь", Variant(true)}}),
              ElementsAre("Документы.СтрокиЗаявок/2/21/НомерЗаявки=З-1; Строка=1; LayerRef=920;"));
}

TEST_F(DocumentLinks, ValuesWithQuotesOfBothKindsFindOnlyTheirOwnDocument) {
  EXPECT_THAT(Links(2), ElementsAre("Документы.Оплаты/0/13/НомерЗаявки=O'Brien \"X\"; Сумма=300; LayerRef=910;",
                                    "Документы.СтрокиЗаявок/1/22/НомерЗаявки=O'Brien \"X\"; Строка=1; LayerRef=920;"));
  EXPECT_THAT(Links(3), ElementsAre("Документы.Оплаты/0/14/НомерЗаявки=O'Brien; Сумма=400; LayerRef=910;"));
}

TEST_F(DocumentLinks, TheSearchIsNarrowedByLayerExclusionsAndTheFirstLink) {
  EXPECT_THAT(Links(1, {{"СлойПоиска", Variant("Документы.СтрокиЗаявок")}}),
              ElementsAre("Документы.СтрокиЗаявок/1/21/НомерЗаявки=З-1; Строка=1; LayerRef=920;"));
  EXPECT_TRUE(Links(1, {{"СлойПоиска", Variant("Нет.ТакогоСлоя")}}).empty());
  EXPECT_THAT(Links(1, {{"ИсключитьСлои", Variant("архив: документы.оплаты.старые")}}),
              ElementsAre("Документы.СтрокиЗаявок/1/21/НомерЗаявки=З-1; Строка=1; LayerRef=920;"))
      << "an alias inside a longer one is excluded too";

  TStaticSet& ownFields = requests_->GetDescription()->Fields()->Data();
  ownFields.SetFilter("FieldRole <> 1");
  ownFields.SetFiltered(true);
  ASSERT_TRUE(ownFields.Locate("FieldName", Variant("Строки")));
  EXPECT_THAT(Links(1, {{"НайтиВсе", Variant(false)}}), ElementsAre("Документы.Оплаты/0/11/НомерЗаявки=З-1; Сумма=100; LayerRef=910;"));
  EXPECT_EQ(ownFields.Filter(), "FieldRole <> 1");
  EXPECT_TRUE(ownFields.Filtered());
  EXPECT_EQ(ownFields.FieldByName("FieldName").AsString(), "Строки") << "the document's field rows stay as they were";
  EXPECT_EQ(requests_->GetData()->FieldByName("ID").AsInteger(), 1);
}

TEST_F(DocumentLinks, ADocumentOfAnotherKindIsRefused) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Документ", Variant(42));
  EXPECT_THAT(FailureOf([&] { CreateController("Платформа.Слои.ЛинкиКДокументу.НайтиЛинки")->Execute(params.Get()); }),
              HasSubstr("Неверный формат параметра \"Документ\""));
}

TEST_F(DocumentLinks, CaptionsWalkFromADetailToItsHeader) {
  Links(1);
  EXPECT_THAT(Captions(found_),
              ElementsAre("Документ: НомерЗаявки=З-1; Сумма=100; LayerRef=910; ", "Документ: НомерЗаявки=З-1; Сумма=200; LayerRef=910; ",
                          "Документ: Номер=З-1; LayerRef=900; \r\n-> Детализация: \"Строки заявки\" Документ: НомерЗаявки=З-1; Строка=1; LayerRef=920; "));
  EXPECT_THAT(Captions(found_, "Детализация"),
              ElementsAre("Документ: Номер=З-1; LayerRef=900; \r\n-> Детализация: \"Строки заявки\" Документ: НомерЗаявки=З-1; Строка=1; LayerRef=920; "));
  EXPECT_EQ(FailureOf([&] { Captions(LinkTo("Документы.Оплаты", 999)); }), "Невозможно найти запись ссылки в слое Документы.Оплаты");
}

TEST_F(DocumentLinks, ACircleOfHeadersStopsWithAnErrorNamingTheLayer) {
  EXPECT_THAT(FailureOf([&] { Captions(LinkTo("Документы.Цикл", 41)); }),
              HasSubstr("Зацикливание заголовков документов в слое Документы.Цикл"));
}

// The user-interface controllers the modal list runs, noting what they are given.
class TInterfaceDouble : public ComImplements<TBaseObject, IController> {
 public:
  explicit TInterfaceDouble(std::vector<std::string>& calls, std::string name) : calls_(calls), name_(std::move(name)) {}
  void Execute(IParamValues* params) override {
    std::string text = name_;
    for (const std::string& key : params->Names()) {
      const Variant value = params->Get_Value(key);
      if (auto inner = QueryAs<IParamValues>(value.IfUnknown()))
        text += " " + key + "=[" + std::to_string(QueryAs<IList>(inner->Get_Value("Линки").IfUnknown())->Size()) + " links]";
      else
        text += " " + key + "=" + (value.IfUnknown() ? std::string("<object>") : value.AsString());
    }
    calls_.push_back(text);
    if (name_ == "create") params->Set_Value("Представление", Variant(ComPtr<IUnknown>(view_)));
    if (name_ == "show") params->Set_AsInteger("МодальныйРезультат", 7);
  }

 private:
  std::vector<std::string>& calls_;
  std::string name_;
  ComPtr<TStringKeyMap> view_ = MakeCom<TStringKeyMap>();
};

TEST_F(DocumentLinks, TheModalListShowsTheKeptLinksThroughTheInterfaceControllersAndFinalisesTheView) {
  std::vector<std::string> calls;
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.Интерфейсы.СоздатьИнтерфейсПоИмени",
                                ComPtr<IController>(MakeCom<TInterfaceDouble>(calls, "create")));
  registrator->RegisterInstance("Платформа.Интерфейсы.МодальнаяФорма.ПоказатьПредставление",
                                ComPtr<IController>(MakeCom<TInterfaceDouble>(calls, "show")));
  registrator->RegisterInstance("Платформа.ФинализироватьОбъект", ComPtr<IController>(MakeCom<TInterfaceDouble>(calls, "finalize")));
  const auto show = [&](ComPtr<IList> links, bool rejectedToo) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("ИмяИнтерфейса", "Ссылки.Список");
    params->Set_AsString("ИмяФормы", "ФормаСсылок");
    params->Set_Value("Линки", Variant(ComPtr<IUnknown>(links)));
    params->Set_AsBoolean("ПоказатьОтклоненные", rejectedToo);
    CreateController("Платформа.Слои.ЛинкиКДокументу.ПоказМодальногоОкна")->Execute(params.Get());
    return params->HasValue("Результат") ? params->Get_AsString("Результат") : std::string("-");
  };
  Links(1);
  EXPECT_EQ(show(found_, false), "7");
  EXPECT_THAT(calls, ElementsAre("create ИмяИнтерфейса=Ссылки.Список Параметры=[2 links]",
                                 "show ЗаголовокФормы=Ссылки на документ ИмяФормы=ФормаСсылок ОбъектПредставления=<object> "
                                 "СписокАспектов=Платформа.Интерфейсы.МодальнаяФорма.Аспекты.ФинализироватьСвязьПриЗакрытии",
                                 "finalize Объект=<object>"))
      << "the rejected payment is left out";
  calls.clear();
  auto onlyRejected = MakeCom<TArrayList>();
  onlyRejected->Add(found_->Get(1));
  EXPECT_EQ(show(onlyRejected, false), "-");
  EXPECT_EQ(show(MakeCom<TArrayList>(), true), "-");
  EXPECT_TRUE(calls.empty());
}

TEST_F(DocumentLinks, LinksAreWrittenIntoALayerWithTheFiveFields) {
  Links(1);
  ComPtr<ILayer> target = manager_->CreateLayer(Variant("Документы.Ссылки"));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Линки", Variant(ComPtr<IUnknown>(found_)));
  params->Set_Value("Слой", Variant(target));
  CreateController("Платформа.Слои.ЛинкиКДокументу.ЗаписатьЛинкиВСлой")->Execute(params.Get());
  std::vector<std::string> rows;
  TStaticSet& data = *target->GetData();
  for (data.First(); !data.Eof(); data.Next())
    rows.push_back(data.FieldByName("ВидДокумента").AsString() + "|" + data.FieldByName("ПутьКДокументу").AsString() + "|" +
                   data.FieldByName("ВидСвязи").AsString() + "|" + data.FieldByName("КодВидСвязи").AsString() + "|" +
                   data.FieldByName("Версия").AsString());
  EXPECT_THAT(rows, ElementsAre("Оплаты|НомерЗаявки=З-1; Сумма=100; LayerRef=910;|Ссылка|0|-1",
                                "Оплаты|НомерЗаявки=З-1; Сумма=200; LayerRef=910;|Ссылка|0|-1",
                                "Строки заявок|НомерЗаявки=З-1; Строка=1; LayerRef=920;|Ссылка|1|-1"));
  params->Set_Value("Слой", Variant(requests_));
  EXPECT_THAT(FailureOf([&] { CreateController("Платформа.Слои.ЛинкиКДокументу.ЗаписатьЛинкиВСлой")->Execute(params.Get()); }),
              HasSubstr("ВидДокумента"));
}

TEST_F(DocumentLinks, ADocumentGivenAsAnEntityIsSearchedFromItsRecord) {
  auto entities = CreateObjectAs<ILayersEntityManager>("LayersEntityManager");
  ComPtr<ILayerEntityList> list = entities->GetEntityList("Документы.Заявки");
  ComPtr<IUnknown> third;
  for (int32_t i = 0; i < list->Size(); ++i)
    if (QueryAs<IEntity>(list->Get(i).Get())->Get_AttributeValue("ID").AsInt32() == 3) third = list->Get(i);
  ASSERT_TRUE(third);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Документ", Variant(third));
  CreateController("Платформа.Слои.ЛинкиКДокументу.НайтиЛинки")->Execute(params.Get());
  auto links = QueryAs<IList>(params->Get_Value("Линки").IfUnknown());
  ASSERT_EQ(links->Size(), 1);
  EXPECT_EQ(QueryAs<IDocLinkInfo>(links->Get(0).Get())->Get_RecordID(), 14);
}

}  // namespace
