// The header context of history rows: header keys read through references and enumerations, a
// history detail that follows its header's stored record, and the key rewrite of a handbook kept
// per budget, which looks for records in the handbook's budget.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "refdata/history/tests/uHistoryFixture.h"
#include "refdata/history/uHistoryHeaderContext.h"
#include "refdata/history/uHistoryParams.h"
#include "refdata/history/uNaturalKeyRewrite.h"
#include "refdata/uRequestKeys.h"

using namespace mv;
using namespace mv::requests;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

constexpr const char* kOwners = "Тест.ИсторияВладелец";
constexpr const char* kLines = "Тест.ИсторияСтрока";
constexpr const char* kBudgetHandbook = "Тест.БюджетныйСправочник";

class HistoryHeaders : public mv::testing::HistoryDatabase {
 protected:
  void SetUp() override {
    HistoryDatabase::SetUp();
    // The grid colours of a history detail belong to the windows; no grid here.
    ControllersFactory()->Registrator()->RegisterInstance(
        "НСИ.История.ОпределитьЦветаЗаписей", MakeCom<mv::testing::TLambdaController>([](IParamValues*) {}));
    std::ifstream in(MV_HISTORY_HEADERS_FIXTURE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    RunSqlScript(db_.Connection(), text.str());
    // The layers were written after the manager started: it learns of them.
    for (const char* alias : {"Тест.ИсторияРаздел", kOwners, kLines, "Тест.ИсторияВладелецБезСвязей", kBudgetHandbook})
      manager_->GetLayerID(alias, true);
    Execute("insert into LayerData (ID, LayerRef, STRFIELD00) values (901, 2961, 'Р1')");
    Execute("insert into LayerData (ID, LayerRef, INTFIELD00, STRFIELD01, STRFIELD00, INTFIELD01, NaturalKey) "
           "values (801, 2962, 901, 'Р1', 'К1', 7, 'Р1,К1,Основной')");
    // Four lines under the same key "S": only the first lies under the header (Р1, К1, Основной).
    Line(701, "Р1", "К1", 7, "Первая");
    Line(702, "Р2", "К1", 7, "Вторая");
    Line(703, "Р1", "К1", 9, "Третья");
    Line(704, "Р1", "К2", 7, "Чужая");
    // Pending request 8 renames the header record's code to К2 and changes line "S" under it.
    AddChange(31, Variant::Null(), 8, kOwners, Variant::Null(), "Р1,К1,Основной", Variant::Null(), kModified);
    AddFieldChange(131, Variant::Null(), 8, kOwners, Variant::Null(), "Р1,К1,Основной", Variant::Null(), "Код", "К2");
    AddChange(32, Variant::Null(), 8, kLines, Variant("Р1,К1,Основной"), "S", Variant::Null(), kModified);
    Execute("update NSI_CHANGES set HEADER_ALIAS = '" + std::string(kOwners) + "' where ID = 32");
    AddFieldChange(132, Variant::Null(), 8, kLines, Variant("Р1,К1,Основной"), "S", Variant::Null(), "Наименование", "Новая");
  }
  // Gives the header's change row and the line's row (with their field changes) another header key.
  void HeaderKey(const std::string& key) {
    for (const char* sql : {"update NSI_CHANGES set NATURAL_KEY = ? where ID = 31",
                            "update NSI_CHANGES set HEADER_KEY = ? where ID = 32",
                            "update NSI_FIELD_CHANGES set NATURAL_KEY = ? where ID = 131",
                            "update NSI_FIELD_CHANGES set HEADER_KEY = ? where ID = 132"})
      MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {Variant(key)});
  }
  void Line(int id, const char* section, const char* owner, int kind, const char* name) {
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("insert into LayerData (ID, LayerRef, STRFIELD00, STRFIELD01, STRFIELD02, STRFIELD03, INTFIELD01, "
                  "NaturalKey) values (?, 2963, 'S', ?, ?, ?, ?, 'S')",
                  {Variant(id), Variant(name), Variant(section), Variant(owner), Variant(kind)});
  }
  ComPtr<IVariables> PendingRequestEight() {
    ComPtr<IVariables> context = CoVariables::Create();
    context->Set(kHistoryVar, Variant(int32_t{1}));
    context->Set(kHistoryRequests, Variant("'',8"));
    return context;
  }
  // "name/status" of every record shown.
  static std::vector<std::string> NamesAndStatuses(ILayer& layer) {
    std::vector<std::string> shown;
    TStaticSet& data = *layer.GetData();
    for (data.First(); !data.Eof(); data.Next())
      shown.push_back(data.FieldByName("Наименование").AsString() + "/" +
                      std::to_string(data.FieldByName("СтатусИД").AsInteger()));
    return shown;
  }
};

TEST_F(HistoryHeaders, KeyFieldNamesFollowReferencesToTheFieldsCarryingThem) {
  struct Case {
    const char* alias;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {kOwners, {"КодРаздела", "Код", "Вид"}},
      // A linked field under another name is reported as missing; a reference no field links to
      // stands for itself.
      {"Тест.ИсторияВладелецБезСвязей", {"[Раздел_не_найдено]", "ВтораяСсылка"}},
      {kLines, {"Шифр"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NaturalKeyFieldNames(*manager_, *Layer(c.alias)->GetDescription()), c.names) << c.alias;
}

TEST_F(HistoryHeaders, ARowIsLaidOverTheRecordOfItsHeaderReadThroughReferenceAndEnumeration) {
  ComPtr<ILayer> lines = Layer(kLines);
  lines->Open(PendingRequestEight().Get(), true);
  EXPECT_THAT(NamesAndStatuses(*lines), UnorderedElementsAre("Новая/2", "Вторая/0", "Третья/0", "Чужая/0"));
  EXPECT_TRUE(warnings_.empty());
  EXPECT_FALSE(lines->GetData()->Filtered());
}

TEST_F(HistoryHeaders, AHeaderKeyShorterThanItsFieldsWarnsOrFails) {
  // The kind is missing from the key: the last field takes an empty value after a warning, and no
  // record of the header is found.
  HeaderKey("Р1,К1");
  ComPtr<ILayer> lines = Layer(kLines);
  lines->Open(PendingRequestEight().Get(), true);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0].first,
            "Пустой натуральный ключ заголовка в записи истории НСИ по слою Тест.ИсторияВладелец!\r\nЗаявка НСИ: 8()\r\n"
            "Код записи: \r\nРекомендуется задать обязательность для поля Вид");
  EXPECT_THAT(NamesAndStatuses(*lines), UnorderedElementsAre("Первая/0", "Вторая/0", "Третья/0", "Чужая/0", "Новая/6"));

  // Only the section left: the key cannot have lost two values to an empty one.
  HeaderKey("Р1");
  lines = Layer(kLines);
  try {
    lines->Open(PendingRequestEight().Get(), true);
    ADD_FAILURE() << "a header key two values short is refused";
  } catch (const EBaseException& error) {
    EXPECT_THAT(std::string(error.what()), ::testing::HasSubstr("Ошибка при восстановлении контекста в слое Тест.ИсторияВладелец"
                                                                "\r\nЗаявка НСИ: 8()\r\nКод записи: \r\nВозможно, в слое "
                                                                "менялся натуральный ключ"));
  }
  EXPECT_FALSE(lines->GetContextParams()->Has(kLockHeaderUpdateVar)) << "the build's guard cleaned up";
}

TEST_F(HistoryHeaders, ADetailOfAHistoryHeaderShowsTheRecordsOfTheStoredHeaderRecord) {
  ComPtr<ILayer> owners = Layer(kOwners);
  owners->Open(PendingRequestEight().Get(), true);
  TStaticSet& header = *owners->GetData();
  ASSERT_TRUE(header.Locate("ID", Variant(801)));
  ASSERT_EQ(header.FieldByName("Код").AsString(), "К2") << "the header shows the pending code";

  // The header's shown code would select the lines of К2; they are those of the stored К1.
  ComPtr<ILayer> lines = owners->GetDetail("Строки", false, false);
  ASSERT_TRUE(lines);
  EXPECT_THAT(NamesAndStatuses(*lines), UnorderedElementsAre("Новая/2", "Вторая/0", "Третья/0"));
  EXPECT_EQ(lines->GetContextParams()->Get("$Layer.Код"), Variant("К1"));
  ComPtr<ILayer> storedLines = lines->GetContextParams()->Get(kHistoryStoredCopyVar).AsInterface<ILayer>();
  ASSERT_TRUE(storedLines);
  EXPECT_EQ(storedLines->GetData()->RecordCount(), 3) << "the stored copy the colours compare with holds the same lines";
  // A later calculation reads the same lines.
  lines->CalculateSimple();
  EXPECT_EQ(lines->GetData()->RecordCount(), 3);
  EXPECT_FALSE(lines->GetData()->UpdatesPending());
}

class BudgetKeyRewrite : public HistoryHeaders {
 protected:
  void Record(int id, int budget, const char* name) {
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("insert into LayerData (ID, LayerRef, BudgetRef, STRFIELD00, STRFIELD01, NaturalKey) "
                  "values (?, 2965, ?, 'A', ?, 'A')",
                  {Variant(id), Variant(budget), Variant(name)});
  }
};

TEST_F(BudgetKeyRewrite, TheRewriteLooksForTheRecordInTheHandbooksBudget) {
  // Two budgets each keep a record "A"; the handbook works in budget 1, whose record is recoded.
  Record(511, 2, "Второго бюджета");
  Record(512, 1, "Первого бюджета");
  AddChange(41, Variant::Null(), 9, kBudgetHandbook, Variant::Null(), "A", Variant::Null(), kModified);
  AddFieldChange(141, Variant::Null(), 9, kBudgetHandbook, Variant::Null(), "A", Variant::Null(), "Наименование", "x");
  ComPtr<ILayer> handbook = Layer(kBudgetHandbook);
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$BudgetRef", Variant(int32_t{1}));
  handbook->Open(context.Get(), false);
  TStaticSet& data = *handbook->GetData();
  ASSERT_TRUE(data.Locate("ID", Variant(511))) << "the handbook's data hold the other budget's record too";
  ASSERT_TRUE(data.Locate("ID", Variant(512)));
  data.Edit();
  data.FieldByName("Шифр").SetAsString("Z");
  SetSystemValue(data, "NaturalKey", Variant("Z"));
  data.Post();

  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(handbook));
  CreateController(kUpdateNaturalKeyController)->Execute(params.Get());
  EXPECT_EQ(QueryValue(db_.Connection(), "select NATURAL_KEY from NSI_CHANGES where ID = 41").AsString(), "Z");
  EXPECT_EQ(QueryValue(db_.Connection(), "select NATURAL_KEY from NSI_FIELD_CHANGES where ID = 141").AsString(), "Z");
}

}  // namespace
