// The synchronization manager taken by its name and wired by name: documents written in both
// modes byte for byte, records skipped or left out whole, the report after every export, the
// root element's name, parameter answers and the layer cache.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "sync/tests/uExchangeFixture.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Tests drive the manager through the fixture: Wired creates it and connects its controllers,
// Opened supplies a layer, and Export runs it. The connected controllers record the outcome in
// documents_, status_ and errors_, which the tests then check. Documents pile up over successive
// exports, while the status and error text are overwritten by each report, so a test that exports
// twice clears documents_ in between.
class SynchronizationManager : public ExchangeFixture {
 protected:
  // The text equals the golden file byte for byte; a differing text is left beside the test's
  // temporary files for a look.
  void ExpectGolden(const std::string& text, const std::string& name) {
    // ReadFileBytes gives an empty string for a file it can't open, so a missing golden file shows
    // up here as a difference.
    const std::string expected = ReadFileBytes(std::string(MV_TEST_FIXTURE_DIR) + "/golden/" + name);
    if (text == expected) return;
    const std::string actual = ::testing::TempDir() + name;
    std::ofstream(actual, std::ios::binary) << text;
    // This failure doesn't end the test, so the documents after this one are still compared.
    ADD_FAILURE() << name << " differs from the golden file; written: " << actual;
  }

  // The "Номер" attributes of the root's Объект elements.
  static std::vector<std::string> Numbers(const std::string& text) {
    const TXmlDocument doc = TXmlDocument::LoadFromText(text, "тест");
    std::vector<std::string> numbers;
    // An element without the attribute yields "?", so it appears in the comparison instead of
    // dropping out of the list.
    for (TXmlNode object : doc.DocumentElement().Children())
      if (object.IsElement()) numbers.push_back(object.Attribute("Номер").value_or("?"));
    return numbers;
  }
};

TEST_F(SynchronizationManager, WritesGoldenDocumentsInBothModes) {
  Wired();
  ComPtr<ILayer> documents = Opened(kDocuments);
  Export(documents.Get(), true);
  ASSERT_EQ(documents_.size(), 1u) << "one document for all records";
  EXPECT_FALSE(documents_[0].key) << "the single document carries no natural key";
  ExpectGolden(documents_[0].text, "documents_one_file.xml");
  // status_ is an optional, and an empty one doesn't equal false, so this also proves that the
  // report was delivered.
  EXPECT_EQ(status_, false);

  // The export handler only appends; without this the next count would be 1 + 3 = 4.
  documents_.clear();
  Export(documents.Get(), false);
  ASSERT_EQ(documents_.size(), 3u) << "one per record; the second Д-1 is not written";
  EXPECT_EQ(documents_[0].key, "Д-1");
  EXPECT_EQ(documents_[1].key, "Д-2");
  EXPECT_EQ(documents_[2].key, "Д-4");
  // Golden files are named after the record's number, not the index: documents_[2] holds Д-4.
  ExpectGolden(documents_[0].text, "document_1.xml");
  ExpectGolden(documents_[1].text, "document_2.xml");
  ExpectGolden(documents_[2].text, "document_4.xml");
}

TEST_F(SynchronizationManager, DetailRecordsComeInAscendingKeyOrder) {
  Wired();
  Export(Opened(kDocuments).Get(), false);
  ASSERT_FALSE(documents_.empty());
  const TXmlDocument doc = TXmlDocument::LoadFromText(documents_[0].text, "тест");
  // The path starts with Выгрузка, the root name Wired answers by default.
  TXmlNode lines = doc.SelectSingleNode("/Выгрузка/Объект/Строки");
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines.Attribute("Класс"), kLines);
  std::vector<std::string> keys;
  for (TXmlNode line : lines.Children()) keys.push_back(line.Attribute("Строка").value_or("?"));
  EXPECT_THAT(keys, ElementsAre("01", "02", "03")) << "stored as 03, 01, 02";
}

TEST_F(SynchronizationManager, MissingReferenceTargetIsAnIntegrityError) {
  // Breaks the reference of one record, Д-2, before any layer is opened; the code 99 then turns up
  // in the message as "Код = 99".
  Execute("update EX_DOCS set CODE_ = '99', CODE_REF = 999 where ID = 2");
  const std::string message =
      "Нарушение ссылочной целостности: не найдена запись в слое [Тест.Обмен.Коды]:\r\nКод = 99";
  Wired();
  ComPtr<ILayer> documents = Opened(kDocuments);
  EXPECT_EQ(FailureOf([&] { Export(documents.Get(), true, true); }), message) << "stop on error";
  EXPECT_TRUE(documents_.empty());
  EXPECT_EQ(status_, false) << "the report comes also after a failed export; the failure ended it, nothing gathered";

  Export(documents.Get(), true, false);
  EXPECT_EQ(status_, true);
  EXPECT_EQ(errors_, message + "\r\n") << "one line per failed record";
  ASSERT_EQ(documents_.size(), 1u);
  // Д-2 is missing because it failed, and the repeated Д-1 is left out of the single document too.
  EXPECT_THAT(Numbers(documents_[0].text), ElementsAre("Д-1", "Д-4"));
}

TEST_F(SynchronizationManager, RecordFailingHalfWayLeavesNoElementBehind) {
  Wired();
  // The third field written of Д-2 fails; the first two are on its element by then.
  sync_->ConnectController("ОбработатьСсылку", MakeController([](IParamValues* params) {
                             ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
                             // Both conditions must hold, so Примечание is still written for the
                             // other records and only Д-2 fails.
                             if (params->Get_AsString("Поле") == "Примечание" &&
                                 layer->GetData()->FieldByName("Номер").AsString() == "Д-2")
                               throw EBaseException("Тест", "Поле не записано");
                           }));
  ComPtr<ILayer> documents = Opened(kDocuments);
  // stopOnError is left at false, so the exception is gathered into errors_ and the export goes
  // on.
  Export(documents.Get(), true);
  ASSERT_EQ(documents_.size(), 1u);
  EXPECT_THAT(Numbers(documents_[0].text), ElementsAre("Д-1", "Д-4"));
  EXPECT_EQ(status_, true);
  EXPECT_EQ(errors_, "Поле не записано\r\n");

  documents_.clear();
  Export(documents.Get(), false);
  ASSERT_EQ(documents_.size(), 2u) << "the failed record's document is dropped";
  EXPECT_EQ(documents_[0].key, "Д-1");
  EXPECT_EQ(documents_[1].key, "Д-4");
}

TEST_F(SynchronizationManager, MissingRootNameFailsBeforeAnythingIsWritten) {
  // An empty name leaves ПолучениеПараметра without a controller, so the manager's question gets
  // no answer.
  Wired("");
  // Export throws although stopOnError is false: a missing root name ends the whole export and
  // isn't gathered like a record's error.
  EXPECT_THAT(FailureOf([&] { Export(Opened(kDocuments).Get(), true); }),
              HasSubstr("имя корневого элемента документа обмена"));
  EXPECT_TRUE(documents_.empty());
  EXPECT_EQ(status_, false);
}

TEST_F(SynchronizationManager, LayerWithoutRecordsYieldsNoDocument) {
  Wired();
  // Detail rows are deleted before their documents, the order a foreign key between them would
  // require.
  Execute("delete from EX_LINES");
  Execute("delete from EX_DOCS");
  Export(Opened(kDocuments).Get(), true);
  EXPECT_TRUE(documents_.empty());
  EXPECT_EQ(status_, false);
}

TEST_F(SynchronizationManager, ParameterIsAskedOncePerExportAndUnansweredOnesAgain) {
  Wired();
  std::map<std::string, int> asked;
  // This controller counts without answering and works beside the one from Wired: the exports
  // below still get their root name, so connecting a second controller doesn't displace the first.
  sync_->ConnectController("ПолучениеПараметра", MakeController([&](IParamValues* params) {
                             ++asked[params->Get_AsString("ИмяПараметра")];
                           }));
  EXPECT_TRUE(sync_->GetParameter("Путь").IsNull());
  EXPECT_TRUE(sync_->GetParameter("Путь").IsNull());
  EXPECT_EQ(asked["Путь"], 2) << "an unanswered name is asked again";
  EXPECT_EQ(sync_->GetParameterDef("Путь", Variant("/tmp")).AsString(), "/tmp");

  // Exports one file per record, so the root name is needed for three documents within one run.
  Export(Opened(kDocuments).Get(), false);
  EXPECT_EQ(asked["ИмяКорневогоЭлемента"], 1) << "three documents, one question";
  EXPECT_EQ(documents_.size(), 3u);
  auto props = QueryAs<IObjectPropsAccessor>(sync_.Get());
  EXPECT_EQ(props->GetPropValue("СохраненныеПараметры").AsString(), "") << "the cache is emptied after the export";
  Export(Opened(kDocuments).Get(), false);
  EXPECT_EQ(asked["ИмяКорневогоЭлемента"], 2) << "asked again by the next export";
}

TEST_F(SynchronizationManager, LayerCacheComparesContextsByValue) {
  Wired();
  // Builds a new variables object on each call, so a cache hit can't come from comparing pointers.
  auto context = [](Variant year) {
    ComPtr<IVariables> vars = CoVariables::Create();
    vars->Set("$Layer.Номер", Variant("Д-1"));
    vars->Set("$Год", year);
    return vars;
  };
  ComPtr<ILayer> first = sync_->GetLayer(kDocuments, context(Variant(2026)).Get());
  // The $Layer.Номер value narrows the layer to the two records numbered Д-1; $Год serves to tell
  // the contexts apart.
  EXPECT_EQ(first->GetData()->RecordCount(), 2) << "opened with the context";
  EXPECT_EQ(sync_->GetLayer(kDocuments, context(Variant(int64_t{2026})).Get()).Get(), first.Get())
      << "equal values of another integer kind";
  EXPECT_NE(sync_->GetLayer(kDocuments, context(Variant(2027)).Get()).Get(), first.Get());
  EXPECT_NE(sync_->GetLayer(kCodes, context(Variant(2026)).Get()).Get(), first.Get()) << "another alias";
  // Both temporaries live until the comparison ends, so the second layer can't reuse the first
  // one's address.
  EXPECT_NE(sync_->GetLayer("Тест.Обмен.Расчет", nullptr).Get(), sync_->GetLayer("Тест.Обмен.Расчет", nullptr).Get())
      << "a calculation-table layer is made anew every time";
  EXPECT_NE(first->GetData()->FindField("$FieldProcessed"), nullptr);
  EXPECT_THAT(FailureOf([&] { sync_->GetLayer("Нет.ТакогоСлоя", nullptr); }), HasSubstr("Слой не найден: Нет.ТакогоСлоя"));
}

TEST_F(SynchronizationManager, EveryLookupByNameGivesAFreshManager) {
  auto first = CreateObjectAs<ISynchronizationManager>(kSynchronizationManagerName);
  auto second = CreateObjectAs<ISynchronizationManager>(kSynchronizationManagerName);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.Get(), second.Get());
  // These managers aren't held in sync_, so TearDown doesn't finalize them and the test must.
  first->Finalize();
  second->Finalize();
}

}  // namespace
