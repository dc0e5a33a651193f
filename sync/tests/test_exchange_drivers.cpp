// Components exported into a folder tree and installed back through the folder import, the
// registry files met on the way, the export of chosen records, the import of a document set
// into an open layer, the exchange's catalogue and the cache reset.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <unistd.h>

#include "engine/manager/uLayersEntityManager.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uHostItf.h"
#include "sync/tests/uExchangeFixture.h"
#include "platform/com/uStream.h"
#include "sync/uBlobTextCodec.h"
#include "sync/uComponentFiles.h"
#include "sync/uExchangeDrivers.h"
#include "sync/uExportImportControllers.h"
#include "sync/uFilesIterator.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Runs the exchange's controllers by name against the database, the scripted dialogs and a scratch
// folder that the base fixture and SetUp prepare. A test queues the dialog answers first, then
// runs a controller over a bag of named parameters, then looks at the files, the layer rows or the
// values the controller left in the bag. The tests that need a synchronisation manager call
// Wired() before they pass sync_ on, and those that loop over cases finalise and drop it before
// the next round.
class ExchangeDrivers : public ExchangeFixture {
 protected:
  // The base set-up goes first, since the ALTER statements need its database and tables to exist
  // already.
  void SetUp() override {
    ExchangeFixture::SetUp();
    // The columns a save of the documents writes its control results into.
    Execute("ALTER TABLE EX_DOCS ADD ControlResult INTEGER, ADD ControlMessage VARCHAR(255)");
    Execute("ALTER TABLE EX_LINES ADD ControlResult INTEGER, ADD ControlMessage VARCHAR(255)");
    // Process id and test name together keep two test processes, or two tests of one process, out
    // of each other's folder.
    folder_ = fs::temp_directory_path() / ("mv-drivers-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by a run that broke off is cleared first.
    // FilesBelow would otherwise list its files too.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    fs::remove_all(folder_);
    // The properties are reached through a global function and outlive the fixture. ExportCodes
    // points this one at folder_, which has just been deleted, so it is emptied for the next test.
    SystemProperties().Set(kComponentExportPathProperty, "");
    ExchangeFixture::TearDown();
  }

  // Builds a parameter bag, executes the named controller over it and returns that same bag, so a
  // caller can read whatever the controller put there as its answer.
  static ComPtr<IParamValues> Run(const std::string& name, std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [key, value] : values) params->Set_Value(key, value);
    CreateController(name)->Execute(params.Get());
    return params;
  }
  // Gives the full name of a controller that lives under kSyncPrefix. Controllers registered
  // elsewhere, such as "Платформа.Слои.СброситьКэш", are written out in full in the tests.
  static std::string Sync(const char* name) { return std::string(kSyncPrefix) + name; }

  // The codes handbook as the database holds it: code → name.
  std::map<std::string, std::string> Codes() {
    // A code held by several rows keeps only the name read last, so the size counts distinct
    // codes. Where duplicates matter the tests use RowsOf instead.
    std::map<std::string, std::string> rows;
    // The layer is opened in each call and not kept, because tests change the table by plain SQL
    // between two calls.
    ComPtr<ILayer> codes = Opened(kCodes);
    TStaticSet& data = *codes->GetData();
    for (data.First(); !data.Eof(); data.Next())
      rows[data.FieldByName("Код").AsString()] = data.FieldByName("Наименование").AsString();
    return rows;
  }
  // Inserts past the layer, straight into its table: STRFIELD10 takes the code and STRFIELD11 the
  // name, the two fields Codes() reads back. The code is also the natural key. Values are bound as
  // parameters, so codes with quotes, bars or slashes arrive unchanged.
  void AddCode(int id, const std::string& code, const std::string& name) {
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, NaturalKey) values (?, 3100, ?, ?, ?)",
                  {Variant(id), Variant(code), Variant(name), Variant(code)});
  }
  // Gives user 1 the right to modify the settings registry. The first row defines right 501, the
  // second assigns it to the user, so the two 501s have to stay equal.
  void GrantRegistryChange() {
    auto db = MakeCom<TQueryManager>(db_.Settings());
    db->Execute("insert into DBRights (ID, RightKindRef, ObjectKindRef) values (501, ?, ?)",
                {Variant(kRightModify), Variant(kObjectKindSettingsRegistry)});
    db->Execute("insert into UsersRights (ID, UserRef, RightRef, ObjectKindRef, ObjRef, IsReject) values (1, 1, 501, ?, 0, 0)",
                {Variant(kObjectKindSettingsRegistry)});
  }
  // Creates the folders on the way and stores the text as a document file. The text is parsed
  // first, so a typing error in a test's XML fails here and not inside the import under test.
  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((folder_ / relative).parent_path());
    TXmlDocument::LoadFromText(text, relative).SaveToFile((folder_ / relative).string());
  }
  // Names come relative to the folder and in the iterator's own order. They are not sorted here,
  // so an ElementsAre over the result checks the walk order as well.
  std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> names;
    for (auto files = MakeCom<TFilesIterator>(folder, true); files->HasNext();)
      names.push_back(fs::path(files->Next()).lexically_relative(folder).string());
    return names;
  }
  // Exports the codes handbook as components below the developers' export path.
  void ExportCodes() {
    // The property has to be set before the run, as the export finds its target folder through it.
    // It stays set until TearDown. Reading the layer and saving a component are two controllers:
    // the second is handed to the first as a parameter.
    SystemProperties().Set(kComponentExportPathProperty, folder_.string());
    Run(Sync("ВнешнееЧтениеКомпонентов"), {{"Слой", Variant(Opened(kCodes))},
                                           {"ИспользоватьФайловуюСистему", Variant(true)},
                                           {"СохранениеКомпонента", Variant(CreateController(Sync("ЭкспортДокументаВФайл")))}});
  }

  fs::path folder_;
};

// Makes the full circle: codes are exported, the table is emptied, and the import has to rebuild
// the same map. The names come back from the file contents, not from the file names, so codes
// whose file names were altered still have to return letter for letter.
TEST_F(ExchangeDrivers, ComponentsExportedIntoATreeInstallIntoAnEmptiedDatabase) {
  // Dots part the key into folders, so this one becomes А/Б/В.xml.
  AddCode(31103, "А.Б.В", "Третий");
  // The colon and the bar turn into underscores while "<" stays, which gives к_л_м<н.xml.
  AddCode(31104, "к:л|м<н", "Четвёртый");
  // Slashes become underscores, giving ".._.._etc_x"; the dots then split it and the empty pieces
  // fall away, leaving _/_etc_x.xml. No ".." remains to climb out of the export folder.
  AddCode(31105, "../../etc/x", "Чужой");
  // The same rule with a leading name: "a_.._.._b" splits into "a_", "_" and "_b", hence
  // a_/_/_b.xml.
  AddCode(31106, "a/../../b", "Второй чужой");
  const std::map<std::string, std::string> before = Codes();
  // Four codes added above and the two the fixture stores, 01 and 02. The map counts distinct
  // codes, so a clash between them would show here.
  ASSERT_EQ(before.size(), 6u);

  ExportCodes();
  EXPECT_THAT(FilesBelow(folder_),
              ElementsAre("Компоненты/01.xml", "Компоненты/02.xml", "Компоненты/_/_etc_x.xml", "Компоненты/a_/_/_b.xml",
                          "Компоненты/А/Б/В.xml", "Компоненты/к_л_м<н.xml"))
      << "block folder, dotted keys as folders, sanitised names, nothing outside the root";
  const TXmlDocument component = TXmlDocument::LoadFromFile((folder_ / "Компоненты" / "А" / "Б" / "В.xml").string());
  std::vector<std::string> attributes;
  // Names are gathered in document order and compared as a whole, so an additional attribute or a
  // changed order fails too.
  for (const auto& [name, value] : component.DocumentElement().Attributes()) attributes.push_back(name);
  EXPECT_EQ(component.DocumentElement().Name(), "Компонент");
  EXPECT_THAT(attributes, ElementsAre("ВерсияСинхронизатора", "Владелец", "Класс", "Имя"));
  // The attribute keeps the dotted key in one piece, although the path of the file has split it.
  EXPECT_EQ(component.DocumentElement().Attribute("Имя"), "А.Б.В");

  Execute("delete from LayerData where LayerRef = 3100");
  ASSERT_TRUE(Codes().empty());
  // The answer is the block folder, one level below the export root. It has to be queued before
  // the import runs, because the import asks for its folder while executing.
  dialogs_->ExpectFolder((folder_ / "Компоненты").string());
  Run(Sync("Импорт"), {});
  EXPECT_EQ(Codes(), before);
  // Has to stop the test when the list is empty, since back() on an empty vector is undefined.
  ASSERT_FALSE(dialogs_->ShownMessages().empty());
  EXPECT_EQ(dialogs_->ShownMessages().back().text, "Импорт выполнен успешно.");
}

// Two folders hold the same registry file. The first import runs without the right and has to
// fail, the second runs after the grant and has to load the year, the document and the component
// it refers to. The Latin "A" in the document's name puts it before registry.xml, and the Cyrillic
// "Я" puts the component last.
TEST_F(ExchangeDrivers, AReferencedComponentIsImportedOnceAndRegistryFilesNeedTheRight) {
  // The branch path and the node name together give the registry path "Бюджет\Настройки\Год" that
  // registryYear looks up.
  const std::string registryFile =
      "<registry version=\"1\"><branch path=\"Бюджет\\Настройки\"><node name=\"Год\" type=\"1\" value=\"2027\"/>"
      "</branch></registry>";
  Write("без права/registry.xml", registryFile);
  // In walk order: the document, the registry file, then the component it references.
  Write("с правом/A_документ.xml",
        "<Выгрузка Класс=\"Тест.Обмен.Документы\" ВерсияСинхронизатора=\"100\"><Объект Номер=\"Д-9\" Код=\"Я3\"/></Выгрузка>");
  Write("с правом/registry.xml", registryFile);
  // The document's Код="Я3" leads to this file, so it is already loaded when the walk reaches it.
  // A second import would add "Тест.Обмен.Коды" to walked.
  Write("с правом/Я3.xml",
        "<Компонент Класс=\"Тест.Обмен.Коды\" ВерсияСинхронизатора=\"100\" Владелец=\"Marvesta\" Имя=\"Я3\">"
        "<Объект Код=\"Я3\" Наименование=\"Третий\"/></Компонент>");
  // The import's "Трансформация" sees every document the walk imports (not the ones a reference loads).
  std::vector<std::string> walked;
  // Registered by name because the import receives its transformation as a string. The lambda
  // refers to the local list walked, so this controller may run only while the test body does.
  ControllersFactory()->Registrator()->RegisterInstance(
      "Тест.ВидимыеДокументы", MakeController([&](IParamValues* params) {
        walked.push_back(ExchangeDocumentParam(params)->Document().DocumentElement().Attribute("Класс").value_or(""));
      }));
  // Looks the node up anew each time. Zero stands both for a node that does not exist and for a
  // value that is no number, so it can serve as "nothing loaded".
  auto registryYear = [&] {
    ComPtr<IRegistryNode> node = project_->Root()->FindNode("Бюджет\\Настройки\\Год");
    return node ? node->Value().AsInt32Or(0) : 0;
  };

  dialogs_->ExpectFolder((folder_ / "без права").string());
  EXPECT_EQ(FailureOf([&] { Run(Sync("Импорт"), {{"Трансформация", Variant("Тест.ВидимыеДокументы")}}); }),
            "Нет права на изменение реестра: загрузка файла реестра запрещена")
      << "the registry loader's own refusal ends the import";
  // The refusal must come before anything is written, not after.
  EXPECT_EQ(registryYear(), 0);

  GrantRegistryChange();
  // Drops whatever the refused import may have shown the transformation, so that only the second
  // walk is judged.
  walked.clear();
  dialogs_->ExpectFolder((folder_ / "с правом").string());
  Run(Sync("Импорт"), {{"Трансформация", Variant("Тест.ВидимыеДокументы")}});
  EXPECT_EQ(registryYear(), 2027);
  EXPECT_THAT(walked, ElementsAre("Тест.Обмен.Документы")) << "the component the document brought in is not read again";
  EXPECT_EQ(Codes().at("Я3"), "Третий");
}

// Each case runs the export on the same open layer with a list of record IDs as text. Blanks
// around an ID are accepted, while an empty item or anything that is not a number refuses the
// whole list. In both outcomes the layer's filter text, filter switch and record count have to be
// as before.
TEST_F(ExchangeDrivers, ExportOfChosenRecordsChecksTheIDsAndRestoresTheView) {
  ComPtr<ILayer> documents = Opened(kDocuments);
  TStaticSet& data = *documents->GetData();
  // Only the filter's text is set and the filter itself stays off, so an export that restores one
  // but not the other is noticed.
  data.SetFilter("ID > 0");
  // The keys are listed in sorted order, because the exported keys are sorted before the
  // comparison.
  struct Case {
    const char* ids;
    std::vector<std::string> keys;  // empty with `refused`
    bool refused = false;
  } const cases[] = {
      {"1,2", {"Д-1", "Д-2"}},
      {" 4 , 2 ", {"Д-2", "Д-4"}},
      {"1);drop", {}, true},
      {"1,,2", {}, true},
      {"1 or 1=1", {}, true},
  };
  for (const Case& c : cases) {
    // The list belongs to the fixture and is shared by the rounds, so documents of the previous
    // case have to go first.
    documents_.clear();
    Wired();
    auto run = [&] {
      Run(Sync("Экспорт"), {{"Менеджер", Variant(sync_)}, {"Слой", Variant(documents)}, {"ТипЭкспорта", Variant(0)},
                            {"IDЗаписей", Variant(c.ids)}});
    };
    if (c.refused) {
      EXPECT_THAT(FailureOf(run), HasSubstr("Неверный список идентификаторов записей")) << c.ids;
      // The list is checked as a whole before the first document is made: "1,,2" must not export
      // record 1 and then fail.
      EXPECT_TRUE(documents_.empty()) << c.ids;
    } else {
      run();
      std::vector<std::string> keys;
      // A document without a key shows up as an empty string and fails the comparison, where
      // reading the empty optional would be undefined.
      for (const TDocument& doc : documents_) keys.push_back(doc.key.value_or(""));
      // The order in which the records are exported is not part of what this test promises.
      std::sort(keys.begin(), keys.end());
      EXPECT_EQ(keys, c.keys) << c.ids;
    }
    EXPECT_EQ(data.Filter(), "ID > 0") << c.ids << ": the view comes back";
    EXPECT_FALSE(data.Filtered()) << c.ids;
    EXPECT_EQ(data.RecordCount(), 4) << c.ids;
    // The manager is finalised while the fixture still holds it, then released, so the next
    // round's Wired() starts from a new one.
    sync_->Finalize();
    sync_.Reset();
  }
}

// A document set with an element of another class first, then codes "01" (twice) and "05".
constexpr const char* kCodesSet =
    "<Документы><Компонент Класс=\"Тест.Обмен.Документы\" ВерсияСинхронизатора=\"100\"><Объект Номер=\"Д-7\"/>"
    "</Компонент><Компонент Класс=\"Тест.Обмен.Коды\" ВерсияСинхронизатора=\"100\"><Объект Код=\"01\" "
    "Наименование=\"Новый первый\"/><Объект Код=\"05\" Наименование=\"Пятый\"/><Объект Код=\"01\" "
    "Наименование=\"Ещё первый\"/></Компонент></Документы>";

// Returns one "first second" line per row and keeps duplicates, which Codes() would merge. The
// lines are sorted, so the order in which rows were added does not count. The layer's cursor is
// left behind the last row.
std::vector<std::string> RowsOf(ILayer& layer, const char* first, const char* second) {
  std::vector<std::string> rows;
  TStaticSet& data = *layer.GetData();
  for (data.First(); !data.Eof(); data.Next())
    rows.push_back(data.FieldByName(first).AsString() + " " + data.FieldByName(second).AsString());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The layer starts with 01 and 02, and the set brings 01, 05 and 01 again. Unchecked, all three
// are added, which makes five rows. With a check on "Код" and the answer No or Cancel only 05 is
// new, which makes three. Yes adds all three again, and with replacement the stored 01 goes, which
// leaves four.
TEST_F(ExchangeDrivers, ImportFromAnInterfaceCopiesNewRecordsAskingOncePerCheckValue) {
  struct Case {
    const char* what;
    std::optional<TDialogButton> answer;  // none: no check field
    bool replace;
    std::vector<std::string> rows;
  } const cases[] = {
      {"no check", std::nullopt, false, {"01 Ещё первый", "01 Новый первый", "01 Первый", "02 Второй", "05 Пятый"}},
      {"check, answered No", dbNo, false, {"01 Первый", "02 Второй", "05 Пятый"}},
      {"check, answered Cancel", dbCancel, false, {"01 Первый", "02 Второй", "05 Пятый"}},
      {"check, answered Yes", dbYes, false, {"01 Ещё первый", "01 Новый первый", "01 Первый", "02 Второй", "05 Пятый"}},
      // The stored 01 goes; the copies are new records of the one import and both stay.
      {"check, Yes, replaced by the new version", dbYes, true, {"01 Ещё первый", "01 Новый первый", "02 Второй", "05 Пятый"}},
  };
  const fs::path log = folder_ / "импорт.log";
  for (const Case& c : cases) {
    Wired();
    // Each case opens the layer anew and expects to start from the stored 01 and 02, whatever the
    // case before copied into its own layer.
    ComPtr<ILayer> target = Opened(kCodes);
    // One answer is queued although the set holds 01 twice: the first answer for a value has to
    // serve its later records too.
    if (c.answer) dialogs_->Expect(*c.answer, "Изменение данных", "Данные для поля \"Код\" 01 уже закачивались. Перезаписать?");
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("Объект", kCodesSet);
    params->Set_Value("Менеджер", Variant(sync_));
    params->Set_Value("Слой", Variant(target));
    params->Set_AsString("ЛогФайл", log.string());
    params->Set_AsBoolean("ЗаменятьДублированыеЗаписиНовойВерсией", c.replace);
    // Without this parameter no field is checked and no question comes up, which is why the first
    // case queues no answer.
    if (c.answer) params->Set_AsString("ПроверкаВставляемыхДанныхПоСпискуПолей", "Код");
    CreateController(Sync("ИмпортСИнтерфейса"))->Execute(params.Get());
    // Reads the layer object that was passed in, since the import copies into an open layer.
    EXPECT_EQ(RowsOf(*target, "Код", "Наименование"), c.rows) << c.what;
    EXPECT_EQ(dialogs_->PendingQuestions(), 0u) << c.what << ": the question comes once, the second 01 follows it";
    EXPECT_THAT(ReadFileBytes(log.string()), HasSubstr("отсутствует тег \"Компонент\" или \"Коллекция\""))
        << c.what << ": the element of another class is skipped and logged";
    sync_->Finalize();
    sync_.Reset();
  }
}

// Three kinds of input are told apart. Text that does not parse throws and is logged, a root other
// than "Документы" is logged without throwing, and a good set leaves the log file untouched. The
// last part copies a record together with its detail rows.
TEST_F(ExchangeDrivers, ImportFromAnInterfaceLogsBrokenSetsAndCopiesDetails) {
  const fs::path log = folder_ / "импорт.log";
  // Refers to sync_, so Wired() has to be called before the first use. The target comes as a raw
  // pointer and is wrapped again, because the parameter takes a ComPtr.
  auto import = [&](ILayer* target, const std::string& text) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("Объект", text);
    params->Set_Value("Менеджер", Variant(sync_));
    params->Set_Value("Слой", Variant(ComPtr<ILayer>(target)));
    params->Set_AsString("ЛогФайл", log.string());
    CreateController(Sync("ИмпортСИнтерфейса"))->Execute(params.Get());
  };
  Wired();
  ComPtr<ILayer> codes = Opened(kCodes);
  const std::string failure = FailureOf([&] { import(codes.Get(), "<Документы><Компонент Класс="); });
  EXPECT_THAT(failure, HasSubstr("отклонён")) << "a set that does not parse fails the call";
  EXPECT_THAT(ReadFileBytes(log.string()), HasSubstr("отклонён")) << "and its reason is in the log";

  // The stream is a temporary and closes at the end of this statement, so the text is on disk
  // before the import starts. It replaces the earlier error and makes any later write to the log
  // visible.
  std::ofstream(log) << "старое";
  import(codes.Get(), "<Документы><Компонент Класс=\"Тест.Обмен.Коды\" ВерсияСинхронизатора=\"100\">"
                      "<Объект Код=\"07\" Наименование=\"Седьмой\"/></Компонент></Документы>");
  EXPECT_EQ(ReadFileBytes(log.string()), "старое") << "no error: the log stays as it was";
  import(codes.Get(), "<Выгрузка/>");
  // This call is made outside FailureOf, so a wrong root must not throw; the log entry is the only
  // sign of it.
  EXPECT_THAT(ReadFileBytes(log.string()), HasSubstr("отсутствует тег \"Документы\""));

  ComPtr<ILayer> documents = Opened(kDocuments);
  import(documents.Get(),
         "<Документы><Компонент Класс=\"Тест.Обмен.Документы\" ВерсияСинхронизатора=\"100\"><Объект Номер=\"Д-7\" "
         "Сумма=\"7\"><Строки Класс=\"Тест.Обмен.Строки\"><Объект Документ=\"7\" Строка=\"01\" Текст=\"новая\"/>"
         "<Объект Документ=\"7\" Строка=\"02\" Текст=\"ещё\"/></Строки></Объект></Компонент></Документы>");
  TStaticSet& data = *documents->GetData();
  // Puts the cursor on the copied record before its detail is asked for below.
  ASSERT_TRUE(data.Locate("Номер", Variant("Д-7")));
  ComPtr<ILayer> lines = documents->GetDetail("Строки", false, false);
  ASSERT_TRUE(lines);
  // The parentheses around the vector are needed: the preprocessor would otherwise take the comma
  // inside the braces as one between macro arguments.
  EXPECT_EQ(RowsOf(*lines, "Строка", "Текст"), (std::vector<std::string>{"01 новая", "02 ещё"}))
      << "the detail of link kind 2 is copied with its record";
}

// The folder dialog answers a named parameter and can take the value from a property or store it
// there. The file dialog returns its choice as one string. They differ on cancelling: the folder
// dialog fails the call, the file dialog returns an empty result.
TEST_F(ExchangeDrivers, FolderAndFileDialogsAnswerThroughTheDialogService) {
  ComPtr<IController> folders = CreateController("Платформа.ФайловаяСистема.ДиалогВыбораКаталога");
  // An empty optional means the controller wrote no "Результат" at all, which is different from an
  // empty string as the answer.
  auto ask = [&](std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [key, value] : values) params->Set_Value(key, value);
    folders->Execute(params.Get());
    return params->HasValue("Результат") ? std::optional<std::string>(params->Get_AsString("Результат")) : std::nullopt;
  };
  EXPECT_EQ(ask({{"ИмяПараметра", Variant("ИмяКорневогоЭлемента")}}), std::nullopt) << "only Путь is answered";
  dialogs_->ExpectFolder("/данные/первая");
  // The lower-case spelling has to work as well: the parameter's name is compared without regard
  // to case.
  EXPECT_EQ(ask({{"ИмяПараметра", Variant("путь")}}), "/данные/первая");
  SystemProperties().Set("Тест.ПутьОбмена", "/данные/сохранённая");
  EXPECT_EQ(ask({{"ИмяПараметра", Variant("Путь")}, {"ПутьКПараметрам", Variant("Тест.ПутьОбмена")},
                 {"СпрашиватьПутьЕслиЗначениеОтсутсвует", Variant(false)}}),
            "/данные/сохранённая")
      << "a stored value is answered without the dialog";
  dialogs_->ExpectFolder("/данные/другая");
  // With the flag set to true the dialog is shown even though the property already holds a value,
  // and the new choice overwrites it.
  EXPECT_EQ(ask({{"ИмяПараметра", Variant("Путь")}, {"ПутьКПараметрам", Variant("Тест.ПутьОбмена")},
                 {"СпрашиватьПутьЕслиЗначениеОтсутсвует", Variant(true)}}),
            "/данные/другая");
  EXPECT_EQ(SystemProperties().Get("Тест.ПутьОбмена"), "/данные/другая") << "the choice goes back into the property";
  // TearDown resets the export path only, so this property is emptied here.
  SystemProperties().Set("Тест.ПутьОбмена", "");
  dialogs_->ExpectFolderCancelled();
  // Cancelling surfaces as an error and not as an empty path, so a caller cannot go on with no
  // folder.
  EXPECT_EQ(FailureOf([&] { ask({{"ИмяПараметра", Variant("Путь")}}); }), "Операция отменена");
  EXPECT_THAT(FailureOf([&] { ask({}); }), HasSubstr("ИмяПараметра"));

  ComPtr<IController> files = CreateController("Платформа.ФайловаяСистема.ДиалогВыбораФайла");
  // Traces the existence parameter into the two request flags: left out gives mustExist, 0 gives
  // neither, 1 gives confirmExisting and 2 gives mustExist again. The multi-select row also shows
  // the result format, where names are joined by commas and one with a blank is quoted.
  struct Case {
    bool multi;
    std::optional<int> existence;
    std::vector<std::string> chosen;  // empty: cancelled
    const char* result;
    bool mustExist;
    bool confirmExisting;
  } const cases[] = {
      {false, std::nullopt, {"/a/один.xml"}, "/a/один.xml", true, false},
      {true, 0, {"/a/с пробелом.xml", "/a/два.xml"}, "\"/a/с пробелом.xml\",/a/два.xml", false, false},
      {false, 1, {}, "", false, true},
      {true, 2, {}, "", true, false},
  };
  for (const Case& c : cases) {
    TOpenFileAnswer answer;
    answer.confirmed = !c.chosen.empty();
    answer.files = c.chosen;
    dialogs_->ExpectOpenFiles(answer);
    auto params = MakeCom<TParamValues>();
    params->Set_AsBoolean("Мультивыбор", c.multi);
    params->Set_AsString("Заголовок", "Выбор");
    params->Set_AsString("Фильтр", "XML|*.xml");
    // Passed only when the case has a value, so the first row tests the default and not an
    // explicit number.
    if (c.existence) params->Set_AsInteger("ПроверятьСуществование", *c.existence);
    files->Execute(params.Get());
    EXPECT_EQ(params->Get_AsString("Результат"), c.result) << c.result;
    // The reference points into the service's list of requests, so it is read before the next
    // dialog is opened.
    const TOpenFileRequest& request = dialogs_->OpenFileRequests().back();
    EXPECT_EQ(request.fileMustExist, c.mustExist) << c.result;
    EXPECT_EQ(request.confirmExisting, c.confirmExisting) << c.result;
    EXPECT_EQ(request.multiSelect, c.multi);
    EXPECT_EQ(request.title, "Выбор");
    EXPECT_EQ(request.filter, "XML|*.xml");
  }
}

// Covers two ways of gathering documents: into a set kept in a parameter bag, and into a file the
// user picks. A file that already holds a set can be extended or replaced, depending on the answer
// to a question.
TEST_F(ExchangeDrivers, DocumentSetsGatherDocumentsAndSaveIntoAChosenFile) {
  // Builds a document with a single record, so the code alone tells later which document landed
  // where.
  auto documentOf = [](const std::string& code) {
    auto document = MakeCom<TExchangeDocument>();
    document->Document() = TXmlDocument::LoadFromText(
        "<Компонент Класс=\"Тест.Обмен.Коды\"><Объект Код=\"" + code + "\"/></Компонент>", "тест");
    return ComPtr<IExchangeDocument>(document);
  };
  // The same bag goes through both runs. The first call has to create the set under "Документы" in
  // it, and the second has to find and extend that set.
  auto collection = MakeCom<TParamValues>();
  for (const char* code : {"01", "02"})
    Run(Sync("СформироватьНаборДокументов"), {{"ХМЛДокумент", Variant(documentOf(code))}, {"Коллекция", Variant(ComPtr<IParamValues>(collection))}});
  TXmlNode set = ExchangeDocumentParam(collection.Get(), "Документы")->Document().DocumentElement();
  ASSERT_TRUE(set.NameIs("Документы"));
  // Has to stop the test on a wrong count, since the next check indexes the second child.
  ASSERT_EQ(set.Children().size(), 2u);
  EXPECT_EQ(set.Children()[1].FirstChild().Attribute("Код"), "02") << "in the order they were added";

  const fs::path file = folder_ / "набор.xml";
  // Reads the file from disk on each call. Every component is expected to have a first child with
  // a "Код" attribute, because the optional is dereferenced unchecked.
  auto codesIn = [&] {
    std::vector<std::string> codes;
    const TXmlDocument saved = TXmlDocument::LoadFromFile(file.string());
    EXPECT_TRUE(saved.DocumentElement().NameIs("Документы"));
    for (TXmlNode component : saved.DocumentElement().Children()) codes.push_back(*component.FirstChild().Attribute("Код"));
    return codes;
  };
  auto save = [&](const std::string& code) {
    Run(Sync("СохранитьДокументВВыбранныйФайл"), {{"ХМЛДокумент", Variant(documentOf(code))}});
  };
  dialogs_->ExpectSaveFileCancelled();
  save("00");
  // A cancelled file dialog ends quietly: no error and no file.
  EXPECT_FALSE(fs::exists(file));
  dialogs_->ExpectSaveFile(file.string());
  // The file does not exist yet, so no question is queued for this save.
  save("01");
  EXPECT_THAT(codesIn(), ElementsAre("01"));
  constexpr const char* kQuestion = "Дописать выгружаемые документы?";
  dialogs_->ExpectSaveFile(file.string());
  // Two answers are needed from here on, one for the file dialog and one for the question about
  // the existing set.
  dialogs_->Expect(dbYes, "", kQuestion);
  save("02");
  EXPECT_THAT(codesIn(), ElementsAre("01", "02")) << "Yes appends";
  dialogs_->ExpectSaveFile(file.string());
  dialogs_->Expect(dbNo, "", kQuestion);
  save("03");
  EXPECT_THAT(codesIn(), ElementsAre("03")) << "No replaces";
  // Puts a well-formed file with a foreign root in place, which cannot be appended to.
  TXmlDocument::LoadFromText("<Другое/>", "тест").SaveToFile(file.string());
  dialogs_->ExpectSaveFile(file.string());
  save("04");
  EXPECT_THAT(codesIn(), ElementsAre("04")) << "a file of another root is replaced without a question";
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  EXPECT_EQ(dialogs_->SaveFileRequests().back().title, "Выбор папки и имени файла для сохранения документов");

  EXPECT_FALSE(Run("Платформа.Синхронизация.ОпределитьПутьВыгрузкиДляБлока", {{"ИмяБлока", Variant("Нет.Такого")}})->HasValue("результат"))
      << "an unknown block answers nothing";
}

// Goes through three inputs for the same element: a field that is no BLOB, a BLOB with bytes and a
// BLOB without a value. Only the first leaves the old text in place.
TEST_F(ExchangeDrivers, BlobValuesGoIntoAnElementAsCodecText) {
  ComPtr<ILayer> files = Opened("Тест.Обмен.Файлы");
  TStaticSet& data = *files->GetData();
  auto document = MakeCom<TExchangeDocument>();
  document->Document() = TXmlDocument::LoadFromText("<Данные>старое<Часть/></Данные>", "тест");
  // This handle points into the document, so what the controller writes through its own wrapper is
  // seen here without fetching the element again.
  TXmlNode element = document->Document().DocumentElement();
  auto write = [&](const char* code, const char* field) {
    // A failed ASSERT leaves only this lambda, not the test; the checks after the call still run.
    ASSERT_TRUE(data.Locate("Код", Variant(code)));
    Run(Sync("СохранитьБлобВХМЛЭлементИзСлоя"),
        {{"ХМЛЭлемент", Variant(ComPtr<IExchangeElement>(MakeCom<TExchangeElement>(element)))},
         {"Слой", Variant(files)},
         {"ИмяПоля", Variant(field)}});
  };
  write("ф-1", "Примечание");
  EXPECT_EQ(element.Text(), "старое") << "a field that is no BLOB leaves the element as it was";
  write("ф-1", "Данные");
  auto decoded = MakeCom<TMemoryStream>();
  // The element's text is UTF-8 in memory, while the codec works on windows-1251 bytes, hence the
  // conversion before decoding.
  TextToBlobStream(Utf8ToCp1251(element.Text()), decoded.Get());
  // The length is given because the value begins with a zero byte; built from the pointer alone
  // the string would be empty.
  EXPECT_EQ(decoded->Bytes(), std::string("\x00\x01\x7F\x80\xFF\x0D\x0A\x41", 8)) << "the codec text reads back";
  EXPECT_EQ(element.Children().size(), 1u);
  write("ф-2", "Данные");
  EXPECT_EQ(element.Text(), "") << "no value: an empty element";
  EXPECT_TRUE(element.Children().empty());
}

// The first half writes two descriptors through one controller instance, with the target path
// supplied by a controller connected to the manager. The second half installs a component without
// passing any manager.
TEST_F(ExchangeDrivers, BlockDescriptorsAreWrittenWhereTheUserSaysAndComponentsInstallThroughAnOwnManager) {
  Wired("");
  const std::string path = (folder_ / "дескрипторы").string();
  // Stands in for the parameter query and answers only for "Путь". The path is captured by value,
  // as the manager keeps the controller beyond this statement.
  sync_->ConnectController("ПолучениеПараметра", MakeController([path](IParamValues* params) {
                             if (params->Get_AsString("ИмяПараметра") == "Путь") params->Set_AsString("Результат", path);
                           }));
  // One instance serves both documents, because the answer about the standard path is remembered
  // per instance. A new controller for each document would ask twice.
  ComPtr<IController> descriptors = CreateController(Sync("ЭкспортДокументаВФайлДляДескрипторов"));
  // The answer No sends the export away from the standard path, to the one the connected
  // controller gives.
  dialogs_->Expect(dbNo, "Выгрузка", "Выгружать дескрипторы по стандартному пути экспорта?");
  for (const char* key : {"Блок:Один", "Блок.Два"}) {
    auto document = MakeCom<TExchangeDocument>();
    document->Document() = TXmlDocument::LoadFromText("<Компонент Класс=\"Платформа.ДескрипторыБлоков\"/>", "тест");
    auto params = MakeCom<TParamValues>();
    params->Set_Value("ХМЛДокумент", Variant(ComPtr<IExchangeDocument>(document)));
    params->Set_AsString("НатуральныйКлюч", key);
    params->Set_Value("Менеджер", Variant(sync_));
    descriptors->Execute(params.Get());
  }
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u) << "asked once for the instance";
  // The colon becomes an underscore but the dot stays in the name; component files differ here, as
  // their dots open folders. The dot sorts before the underscore, so Блок.Два comes first.
  EXPECT_THAT(FilesBelow(path), ElementsAre("Блок.Два.xml", "Блок_Один.xml"));
  // The source document had no "Имя". The export adds it, and with the sanitised name, not the
  // original key.
  EXPECT_EQ(TXmlDocument::LoadFromFile(path + "/Блок_Один.xml").DocumentElement().Attribute("Имя"), "Блок_Один");

  auto component = MakeCom<TExchangeDocument>();
  component->Document() = TXmlDocument::LoadFromText(
      "<Компонент Класс=\"Тест.Обмен.Коды\" ВерсияСинхронизатора=\"100\"><Объект Код=\"09\" Наименование=\"Девятый\"/>"
      "</Компонент>",
      "тест");
  Run(Sync("ВнешняяУстановкаКомпонентов"), {{"ХМЛДокумент", Variant(ComPtr<IExchangeDocument>(component))}});
  // Codes() opens the layer from the database, so the installed record has to be saved and not
  // merely held in some open layer.
  EXPECT_EQ(Codes().at("09"), "Девятый");
}

// Every catalogue row has to be creatable by its name. The test also pins down which kind of
// controller is shared and which is made per request, then checks that the reset drops cached
// layers.
TEST_F(ExchangeDrivers, CatalogueNamesResolveAndTheCacheResetEmptiesTheCaches) {
  for (const TSyncControllerRow& row : SynchronizationControllerCatalogue())
    EXPECT_TRUE(CreateController(row.name)) << row.name;
  // The export controller is one shared instance, so a caller must not expect private state in it.
  EXPECT_EQ(CreateController(Sync("Экспорт")).Get(), CreateController(Sync("Экспорт")).Get());
  // This one is new for each request. Both temporaries live until the end of the full expression,
  // so the second cannot reuse the address of the first and look equal by chance.
  EXPECT_NE(CreateController(Sync("ОпределитьСвойства")).Get(), CreateController(Sync("ОпределитьСвойства")).Get());

  auto entities = CreateObjectAs<ILayersEntityManager>("LayersEntityManager");
  ASSERT_TRUE(entities);
  ComPtr<ILayer> codes = Opened(kCodes);
  entities->PutCachedLayer(kCodes, nullptr, codes.Get());
  // Shows that the entry is really there; without it the check after the reset would pass on a
  // cache that was never filled.
  ASSERT_TRUE(entities->FindCachedLayer(kCodes, nullptr));
  // This host has no automation layers manager: that part fails, and the failure stays inside.
  EXPECT_NO_THROW(Run("Платформа.Слои.СброситьКэш", {}));
  EXPECT_FALSE(entities->FindCachedLayer(kCodes, nullptr)) << "the metadata entity cache is emptied";
}

}  // namespace
