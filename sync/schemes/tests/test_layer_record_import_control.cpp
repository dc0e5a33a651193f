// The natural-key control of imported records through its registered controllers, over the
// exchange's documents and lines (a detail with its header) and a layer of long keys.

#include <gmock/gmock.h>

#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/tarvel5/uVariables.h"
#include "sync/schemes/tests/uImportSchemesFixture.h"
#include "sync/schemes/uLayerRecordImportControl.h"

namespace mv::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Controllers are looked up by this name alone (the count) or by this name, a dot and a suffix, as
// Run builds it.
constexpr const char* kPrefix = "Платформа.КонтрольИмпортаЗаписейСлоев";

// A layer whose natural key is one long text.
constexpr const char* kLongKeys = R"(
CREATE TABLE LONG_KEYS (ID INTEGER NOT NULL PRIMARY KEY, KEY_ VARCHAR(300));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (790, 'Длинные ключи', 'LONG_KEYS', 'Тест.ДлинныеКлючи');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7901, 790, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (7902, 790, 'Ключ', 'KEY_', 3, 1, 1, 300, 1);
)";

// Every test gets its own database and cache, since gtest builds a new fixture object per test.
// The helpers are the only route to the controllers, so the tests judge registered names and
// parameters instead of calling the class directly.
class LayerRecordImportControl : public ImportSchemesFixture {
 protected:
  void SetUp() override {
    // Both scripts run before the base SetUp, so the layer metadata they insert is in the database
    // before the layers manager is obtained. kLongKeys inserts into Layers and LayerFields, so
    // those tables must exist by the time it runs.
    RunSqlScript(db_.Connection(), ReadFileBytes(MV_EXCHANGE_FIXTURE));
    RunSqlScript(db_.Connection(), kLongKeys);
    ImportSchemesFixture::SetUp();
  }

  // Runs the controller `suffix` names (none: the count) with the cache and, when given, a layer.
  ComPtr<IParamValues> Run(const std::string& suffix, ILayer* layer = nullptr) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Кэш", Variant(cache_));
    if (layer) params->Set_Value("Слой", Variant(ComPtr<ILayer>(layer)));
    CreateController(suffix.empty() ? kPrefix : std::string(kPrefix) + "." + suffix)->Execute(params.Get());
    // The same params object comes back, so a caller can read what the controller wrote into it;
    // Table does this.
    return params;
  }
  // Counts the record the layer's data stands on, so position the layer first.
  void Count(ILayer& layer) { Run("", &layer); }
  // Yields nullptr once the table is deleted. The raw pointer holds no reference, and Counts uses
  // it unchecked, so call Counts only while a table exists.
  TStaticSet* Table() { return DataSetOfValue(Run("ПолучитьДанныеНатКлючей")->Get_Value("ДанныеНатКлючей")); }
  std::vector<std::string> Counts() {
    std::vector<std::string> rows;
    TStaticSet* table = Table();
    for (table->First(); !table->Eof(); table->Next())
      rows.push_back(table->FieldByName("NAT_KEY").AsString() + "=" + table->FieldByName("COUNT").AsString());
    return rows;
  }
  // Hold the returned pointer for as long as the data set from GetData is used.
  ComPtr<ILayer> Opened(const char* alias) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    layer->Open(nullptr, false);
    return layer;
  }

  // Shared by every Run of a test: this is how the count finds the table an earlier creation left
  // behind.
  ComPtr<IVariables> cache_ = CoVariables::Create();
};

TEST_F(LayerRecordImportControl, CountsEachKeyAndADetailsKeyAfterItsHeaders) {
  Run("СоздатьДанныеНатКлючей");
  ComPtr<ILayer> documents = Opened(kDocuments);
  TStaticSet& docs = *documents->GetData();
  ASSERT_TRUE(docs.Locate("ID", Variant(1)));
  // Three counts of one record must give one row with 3, not three rows.
  for (int i = 0; i < 3; ++i) Count(*documents);
  ComPtr<ILayer> lines = documents->GetDetail("Строки", false, false);
  ASSERT_TRUE(lines);
  ASSERT_TRUE(lines->GetData()->Locate("Строка", Variant("02")));
  // The header stands elsewhere while the line is counted, and is put back.
  ASSERT_TRUE(docs.Locate("ID", Variant(2)));
  // The line belongs to document 1 while the header stands on 2. The key must still start with
  // "Д-1(Номер);", and the following count must find the header on 2 again, giving
  // "Д-2(Номер);=1".
  Count(*lines);
  EXPECT_EQ(docs.FieldByName("ID").AsInteger(), 2);
  Count(*documents);
  EXPECT_THAT(Counts(), ElementsAre("Д-1(Номер);=3", "Д-1(Номер);02(Строка);=1", "Д-2(Номер);=1"));
}

TEST_F(LayerRecordImportControl, TheTableIsCreatedAfreshHandedOutAndDeleted) {
  // Deleting without a table does nothing; getting it then yields nil.
  EXPECT_NO_THROW(Run("УничтожитьДанныеНатКлючей"));
  EXPECT_EQ(Table(), nullptr);
  Run("СоздатьДанныеНатКлючей");
  ComPtr<ILayer> documents = Opened(kDocuments);
  Count(*documents);
  Run("СоздатьДанныеНатКлючей");
  EXPECT_TRUE(Counts().empty()) << "a second creation starts the counts again";
  Count(*documents);
  EXPECT_EQ(Counts().size(), 1u);
  Run("УничтожитьДанныеНатКлючей");
  EXPECT_EQ(Table(), nullptr);
  // Deletion has to clear the cache entry itself, not merely empty the table.
  EXPECT_TRUE(cache_->Get(kNatKeysCachePath).IsNull());
  try {
    Count(*documents);
    FAIL() << "counted without a table";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "TLayerRecordImportControl.Perform: В кэше отсутвуют данные натуральных ключей!");
  }
}

TEST_F(LayerRecordImportControl, KeysThatCannotBeKeptAreRefusedByRecord) {
  Run("СоздатьДанныеНатКлючей");
  try {
    Count(*Opened("Платформа.Импорт.СхемыИмпорта"));
    // ADD_FAILURE records the failure and lets the remaining checks run, whereas FAIL would leave
    // the test here.
    ADD_FAILURE() << "a layer without natural key was counted";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(),
              "TLayerRecordImportControl.GetNatKey: в слое Платформа.Импорт.СхемыИмпорта не указан натуральный ключ!");
  }
  // 244 characters and "(Ключ);" make a key one character longer than the table keeps.
  std::string longValue;
  for (int i = 0; i < 244; ++i) longValue += "я";
  auto queries = MakeCom<TQueryManager>(db_.Settings());
  queries->Execute("insert into LONG_KEYS values (1, ?)", {Variant(longValue)});
  // "я" takes two bytes in UTF-8, so 2 * 243 bytes keep 243 characters; with the seven of
  // "(Ключ);" the key is exactly 250.
  queries->Execute("insert into LONG_KEYS values (2, ?)", {Variant(longValue.substr(0, 2 * 243))});
  ComPtr<ILayer> keys = Opened("Тест.ДлинныеКлючи");
  keys->GetData()->Locate("ID", Variant(1));
  try {
    Count(*keys);
    ADD_FAILURE() << "a 251-character key was kept";
  } catch (const EBaseException& e) {
    // The message must carry the layer's alias and the refused key in full.
    EXPECT_THAT(e.Message(), HasSubstr("Тест.ДлинныеКлючи " + longValue + "(Ключ);"));
  }
  EXPECT_TRUE(Counts().empty()) << "nothing of the refused key stays";
  // The same open layer goes on being used, so a refusal must not spoil later counts.
  keys->GetData()->Locate("ID", Variant(2));
  Count(*keys);
  EXPECT_EQ(Counts().size(), 1u) << "250 characters fit";
  // With neither cache nor layer given, the count must raise.
  EXPECT_THROW(CreateController(kPrefix)->Execute(MakeCom<TParamValues>().Get()), EBaseException);
}

}  // namespace
}  // namespace mv::testing
