// The exchange through an FTP-mirrored folder against a private FTP server (pyftpdlib on a free
// local port; the tests that need it skip when it cannot start): documents saved, uploaded,
// listed, downloaded and imported back; the download's status over folders; a hostile server's
// listings and endless files; refused uploads; the download folder's clean-up; the password
// kept out of every log line and message.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "sync/tests/uExchangeFixture.h"
#include "sync/tests/uFtpTestServer.h"
#include "sync/uFtpExchangeControllers.h"
#include "sync/uFtpFileTransfer.h"

using namespace mv;
using namespace mv::testing;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;
namespace fs = std::filesystem;

namespace {

// Checks the file exchange over FTP from its name helpers up to full round trips. The helpers for
// masks, remote names and export names are tested alone; the rest runs controllers against a local
// server and a temporary folder tree. A layer is exported into out/, uploaded to server/in,
// fetched into download/ and imported from there. The controllers take host, folders and switches
// from a settings row, so a test normally calls AddSettings first and changes single columns
// between runs. Log lines and dialog messages are collected along the way and searched for
// passwords.
constexpr const char* kRegions = "Тест.Обмен.Районы";
constexpr const char* kSave = "Платформа.Синхронизация.ЭкспортИмпорт.СохранитьДокументНаСерверЧерезFTP";
constexpr const char* kUpload = "Платформа.Синхронизация.ЭкспортИмпорт.ЗакачатьФайлНаСерверЧерезFTP";
constexpr const char* kDownload = "Платформа.Синхронизация.ЭкспортИмпорт.СкачатьФайлFTPСервера";
constexpr const char* kNames = "Платформа.Интерфейсы.РедакторДокументов.ПолучитьИменаФайловДляИмпортаFTP";

// A mask must cover the whole name, so "a.xml.bak" fails "*.xml". A star may stand for nothing,
// while "?" takes exactly one character, not one byte, which is why "ж.xml" matches "?.xml". The
// mask "a*a*a" needs three letters, so "aaa" passes and "aa" does not.
TEST(FtpNames, MasksMatchWholeNamesIgnoringCase) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  } const cases[] = {
      {"a.xml", "*.xml", true},       {"A.XML", "*.xml", true},         {"Обмен.XML", "обмен.*", true},
      {"a.xml.bak", "*.xml", false},  {"a.xm", "*.xml", false},         {"ab.xml", "?b.xml", true},
      {"b.xml", "?b.xml", false},     {"ж.xml", "?.xml", true},         {"x", "*", true},
      {"", "*", true},                {"a", "", false},                 {"aaa", "a*a*a", true},
      {"aa", "a*a*a", false},         {"in-77-2026.xml", "in-*-*.xml", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
  // Many stars over a long name stay quick: no backtracking blow-up.
  EXPECT_FALSE(MatchesFileMask(std::string(5000, 'a'), std::string(50, '*') + "b"));
}

TEST(FtpNames, OnlyPlainBaseNamesComeFromAListing) {
  struct Case {
    // This is a std::string rather than a char pointer because one row holds a NUL inside the
    // name; it is built with an explicit length of 3, as a plain literal would end at the NUL.
    std::string name;
    bool plain;
  } const cases[] = {
      {"a.xml", true},           {"Обмен-77.xml", true},    {"..", false},           {"../x.xml", false},
      {"a..b.xml", false},       {"/etc/passwd", false},    {"a/b.xml", false},      {"a\\..\\b.xml", false},
      {"a\\b.xml", false},       {std::string("a\0b", 3), false}, {"a\tb.xml", false}, {"a\rb", false},
      {"", false},               {std::string(255, 'x'), true},   {std::string(256, 'x'), false},
  };
  // Two dots in a row are refused anywhere, even in "a..b.xml", and so are both kinds of slash and
  // control characters. The length limit is inclusive: 255 characters pass and 256 do not.
  for (const Case& c : cases) EXPECT_EQ(IsPlainRemoteName(c.name), c.plain) << c.name;
}

TEST(FtpNames, StemsReplaceEveryPlaceholderInAnyLetterCase) {
  struct Case {
    const char* pattern;
    const char* stem;
  } const cases[] = {
      {"Обмен_%date%_%region%", "Обмен_2026-12-15_77"},
      {"%DATE%-%Region%", "2026-12-15-77"},
      {"%date%%date%", "2026-12-152026-12-15"},
      {"без_замен", "без_замен"},
      {"%dat%", "%dat%"},
  };
  // Letter case in a placeholder does not matter and a repeated one is replaced each time. An
  // unknown one such as "%dat%" stays in the name as it is.
  for (const Case& c : cases) EXPECT_EQ(ExportFileStem(c.pattern, "2026-12-15", "77"), c.stem) << c.pattern;
}

// Gives the local calendar date, not the UTC one, because the exported file names are expected to
// carry it. The text is 10 characters plus the terminator, so it fits the 16-byte buffer.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Lists direct entries only, subfolders included. directory_iterator promises no order, so callers
// compare without regard to order.
std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

class FtpExchange : public ExchangeFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first because the statements below already use its database.
    ExchangeFixture::SetUp();
    RunSqlScript(db_.Connection(), ReadFileBytes(MV_FTP_SETTINGS_SQL));
    // A third small handbook; its code also serves as the parameter the extra-parameters form picks.
    Execute("INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3400, 'Районы', 'LayerData', 'Тест.Обмен.Районы')");
    Execute("INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, "
            "NaturalKey) VALUES (34001, 3400, 'КодПараметра', 'STRFIELD10', 3, 1, 1, 20, 1)");
    Execute("INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) "
            "VALUES (34002, 3400, 'Наименование', 'STRFIELD11', 3, 2, 2, 100)");
    Execute("INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, NaturalKey) VALUES (34101, 3400, '77', 'Центр', '77')");
    // The code of this region contains a parent step and slashes on purpose: the extra-parameters
    // test uses it as part of a file name and expects it to stay inside the export folder.
    Execute("INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, NaturalKey) VALUES (34102, 3400, '../в/сторону', "
            "'Чужой', '../в/сторону')");
    // The process id and the test name together keep tests running at the same time in separate
    // processes out of each other's folders.
    folder_ = fs::temp_directory_path() / ("mv-ftp-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an interrupted run could bear the same name; it
    // is emptied before the tree is built.
    fs::remove_all(folder_);
    for (const char* sub : {"out", "download", "server/in"}) fs::create_directories(folder_ / sub);
    previousLevel_ = Log::Level();
    // The most detailed level is switched on so that the password search covers trace lines too,
    // not just errors. The previous level is saved first for TearDown.
    Log::SetLevel(static_cast<int>(LogLevel::Trace));
    Log::SetSink([this](LogLevel, std::string_view, std::string_view message) { logLines_.emplace_back(message); });
  }
  // The sink captures this fixture, so it is removed before anything else is taken down. The log
  // level and transfer limits outlive a single test, hence both are put back, the limits to their
  // default-constructed values.
  void TearDown() override {
    Log::SetSink({});
    Log::SetLevel(static_cast<int>(previousLevel_));
    SetFtpTransferLimits(TTransferLimits{});
    fs::remove_all(folder_);
    ExchangeFixture::TearDown();
  }

  // The settings set "ZoruduzeDIV" for the server on `port`, exporting into out/ and /in/ and
  // downloading /in/ into download/.
  void AddSettings(int port, const std::string& user = kFtpUser, const std::string& password = kFtpPassword) {
    // The question marks take port, user, password, export folder and import folder, in that
    // order. The row has a fixed ID and name, so a test calling this repeatedly clears the table
    // beforehand. By default fetched files are deleted on the server and local ones are kept.
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("insert into FTP_EXCHANGE_SETTINGS (ID, NAME_, HOST_, PORT_, USER_, PASSWORD_, REGION_, EXPORT_NAMES, "
                  "EXPORT_LOCAL, EXPORT_REMOTE, ASK_EXTRA, IMPORT_REMOTE, IMPORT_LOCAL, IMPORT_MASK, IMPORT_ALL, "
                  "DELETE_LOCAL, DELETE_REMOTE) values (1, 'ZoruduzeDIV', '127.0.0.1', ?, ?, ?, '77', "
                  "'Обмен_%DATE%_%region%', ?, '/in/', 0, '/in/', ?, '*.xml', 0, 0, 1)",
                  {Variant(port), Variant(user), Variant(password), Variant((folder_ / "out").string() + "/"),
                   Variant((folder_ / "download").string() + "/")});
  }
  // The column name is pasted into the statement and only the value is bound, so pass literal
  // column names. There is no where clause, so every settings row changes.
  void SetSetting(const std::string& column, const Variant& value) {
    MakeCom<TQueryManager>(db_.Settings())->Execute("update FTP_EXCHANGE_SETTINGS set " + column + " = ?", {value});
  }

  // Takes the full controller name, because the FTP controllers used here do not all share one
  // prefix. The returned bag is the one the controller wrote its answers into.
  static ComPtr<IParamValues> Run(const std::string& name, std::initializer_list<std::pair<const char*, Variant>> values) {
    ComPtr<IParamValues> params = Params(values);
    CreateController(name)->Execute(params.Get());
    return params;
  }

  // The layer exported by the manager into one document whose root is a collection, then saved
  // under the FTP settings for that layer.
  void ExportAndSave(const std::string& alias) {
    // Each call starts with a new manager and drops it at the end, so layers or handlers from one
    // alias cannot carry over into the export of the next.
    sync_ = CreateObjectAs<ISynchronizationManager>(kSynchronizationManagerName);
    sync_->ConnectController("ПолучитьСписокПолей", CreateController(std::string(kSyncPrefix) + "ОпределитьСвойства"));
    sync_->ConnectController("ОбработатьСсылку", CreateController(std::string(kSyncPrefix) + "ПолучитьДанныеПоСсылке"));
    ComPtr<IController> rootName = CreateController(std::string(kSyncPrefix) + "ОпределитьИмяКорневогоЭлемента");
    // The root name controller answers only when asked for its own parameter, so the wrapper
    // supplies the value and forwards every question. The lambda captures the ComPtr by value,
    // which keeps that controller alive as long as the handler.
    sync_->ConnectController("ПолучениеПараметра", MakeController([rootName](IParamValues* params) {
                               params->Set_AsString("ИмяКорневогоЭлемента", "Коллекция");
                               rootName->Execute(params);
                             }));
    ComPtr<ILayer> layer = Opened(alias);
    // Saving takes place inside Export, when the manager hands over the finished document. The
    // handler adds the layer to the bag first, since the save controller uses it to find out which
    // layer the document belongs to.
    sync_->ConnectController("ЭкспортХМЛДокумента", MakeController([layer](IParamValues* params) {
                               params->Set_Value("Слой", Variant(layer));
                               CreateController(kSave)->Execute(params);
                             }));
    Export(layer.Get(), true);
    sync_->Finalize();
    sync_.Reset();
  }

  // Opens the layer anew on every call, so rows deleted by SQL in between are noticed. Each row
  // becomes "key name", and sorting lets results from before and after an import be compared
  // whatever order the rows come back in.
  std::vector<std::string> Rows(const std::string& alias, const char* key) {
    std::vector<std::string> rows;
    ComPtr<ILayer> layer = Opened(alias);
    TStaticSet& data = *layer->GetData();
    for (data.First(); !data.Eof(); data.Next())
      rows.push_back(data.FieldByName(key).AsString() + " " + data.FieldByName("Наименование").AsString());
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  std::string LastMessage() const {
    return dialogs_->ShownMessages().empty() ? std::string() : dialogs_->ShownMessages().back().text;
  }

  // Looks at everything collected up to the moment of the call, so it belongs at the end of a
  // test. Both accounts' passwords are searched for, whichever one the test used.
  void ExpectNoSecretAnywhere() {
    for (const std::string& line : logLines_) {
      EXPECT_THAT(line, Not(HasSubstr(kFtpPassword)));
      EXPECT_THAT(line, Not(HasSubstr(kFtpReaderPassword)));
    }
    for (const TDialogRequest& message : dialogs_->ShownMessages()) {
      EXPECT_THAT(message.text, Not(HasSubstr(kFtpPassword)));
      EXPECT_THAT(message.text, Not(HasSubstr(kFtpReaderPassword)));
    }
  }

  fs::path folder_;
  std::vector<std::string> logLines_;
  LogLevel previousLevel_ = LogLevel::Error;
};

TEST_F(FtpExchange, DocumentsTravelThroughTheServerAndImportBack) {
  TFtpTestServer server(folder_ / "server");
  if (!server.Started()) GTEST_SKIP() << "no private FTP server (python3 with pyftpdlib) could start";
  AddSettings(server.Port());
  // Both lists are taken before anything is deleted or imported; they are what the tables must
  // equal at the end.
  const std::vector<std::string> codes = Rows(kCodes, "Код");
  const std::vector<std::string> regions = Rows(kRegions, "КодПараметра");
  ASSERT_EQ(regions.size(), 2u);

  // The pattern from the settings gives "Обмен_", the date and "_77". A hyphen and the layer alias
  // are then added, which keeps the three exports of one day apart.
  const std::string stem = "Обмен_" + Today() + "_77-";
  for (const char* alias : {kCodes, kDocuments, kRegions}) {
    ExportAndSave(alias);
    const TXmlDocument saved = TXmlDocument::LoadFromFile((folder_ / "out" / (stem + alias + ".xml")).string());
    EXPECT_EQ(saved.DocumentElement().Name(), "Документы") << alias;
    EXPECT_EQ(saved.DocumentElement().FirstChild().Attribute("Класс"), alias) << "the exported root moved inside";
    Run(kUpload, {{"Слой", Variant(Opened(alias))}});
    EXPECT_EQ(LastMessage(), "Файл закачали на сервер") << alias;
  }
  EXPECT_THAT(FileNames(folder_ / "server" / "in"),
              UnorderedElementsAre(stem + kCodes + ".xml", stem + kDocuments + ".xml", stem + kRegions + ".xml"));

  // Removing the regions makes the import prove itself: without this the final comparison would
  // hold even if nothing had been imported.
  Execute("delete from LayerData where LayerRef = 3400");
  ASSERT_TRUE(Rows(kRegions, "КодПараметра").empty());
  ComPtr<IParamValues> download = Run(kDownload, {});
  EXPECT_EQ(download->Get_AsInteger("Статус"), 1);
  const std::string local = (folder_ / "download").string() + "/";
  std::vector<std::string> lines;
  // Every line of the answer ends with the two characters "\n\r", so the search skips 2 past each
  // hit. After the last line the remainder is empty and the loop stops; text without a terminator
  // would be taken whole.
  for (std::string text = download->Get_AsString("Результат"); !text.empty();) {
    const size_t end = text.find("\n\r");
    lines.push_back(text.substr(0, end));
    text = end == std::string::npos ? std::string() : text.substr(end + 2);
  }
  EXPECT_THAT(lines, UnorderedElementsAre("Файл " + local + stem + kCodes + ".xml успешно закачан",
                                          "Файл " + local + stem + kDocuments + ".xml успешно закачан",
                                          "Файл " + local + stem + kRegions + ".xml успешно закачан"));
  // AddSettings turns on deletion at the server, so a successful download empties the folder
  // there.
  EXPECT_TRUE(FileNames(folder_ / "server" / "in").empty()) << "each fetched file is deleted on the server";

  // By name: Д, К, Р.
  EXPECT_EQ(Run(kNames, {})->Get_AsString("ФайлыДляЗагрузки"),
            local + stem + kDocuments + ".xml," + local + stem + kCodes + ".xml," + local + stem + kRegions + ".xml");

  // The import is given no folder in its parameters, so the dialog double has to be told the
  // answer before the controller runs.
  dialogs_->ExpectFolder((folder_ / "download").string());
  Run(std::string(kSyncPrefix) + "Импорт", {});
  EXPECT_EQ(Rows(kRegions, "КодПараметра"), regions) << "the deleted rows come back";
  EXPECT_EQ(Rows(kCodes, "Код"), codes);
  EXPECT_EQ(LastMessage(), "Импорт выполнен успешно.");
  ExpectNoSecretAnywhere();
}

TEST_F(FtpExchange, StatusSummarisesTheFilesOfEveryFolder) {
  TFtpTestServer server(folder_ / "server");
  if (!server.Started()) GTEST_SKIP() << "no private FTP server (python3 with pyftpdlib) could start";
  AddSettings(server.Port());
  // A folder standing where a file is listed cannot be fetched: that file fails.
  struct Case {
    const char* what;
    std::vector<std::vector<std::pair<std::string, bool>>> folders;  // per folder: name, fetchable
    int downloadAll;
    // An absent status and status 0 mean different things: 0 reports failures, while no value
    // means that no file was tried.
    std::optional<int> status;
    std::string result;  // "" : not checked beyond its presence
    bool resultSet;
  } const cases[] = {
      {"a failed file, then a good first file of the next folder", {{{"1.xml", false}}, {{"2.xml", true}}}, 0, 1, "", true},
      {"a good first file, then a failure", {{{"1.xml", true}, {"2.xml", false}}}, 0, 2, "", true},
      {"failures only", {{{"1.xml", false}}}, 0, 0, "", true},
      {"a failure before a good second file", {{{"1.xml", false}, {"2.xml", true}}}, 0, 0, "", true},
      {"nothing found anywhere", {{}, {}}, 0, std::nullopt, "Не найдены файлы на сервере", true},
      {"a good file, then an empty folder", {{{"1.xml", true}}, {}}, 0, 1, "Не найдены файлы на сервере", true},
      {"downloading all files skips every folder", {{{"1.xml", true}}}, 1, std::nullopt, "", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::vector<std::string> folders;
    for (const auto& files : c.folders) {
      // Case and folder numbers make the names unique, for example "/c0-1/" for the second folder
      // of the first case, so files of one case never show up in another.
      const std::string folder = "/c" + std::to_string(n) + "-" + std::to_string(folders.size()) + "/";
      // The leading slash is cut off because joining a filesystem path with an absolute one
      // discards the left side, and the folder would then be created at the root of the disk.
      fs::create_directories(folder_ / "server" / folder.substr(1));
      for (const auto& [name, fetchable] : files) {
        const fs::path file = folder_ / "server" / folder.substr(1) / name;
        if (fetchable)
          std::ofstream(file) << "<Документы/>";
        else
          fs::create_directories(file);
      }
      folders.push_back(folder);
    }
    ++n;
    SetSetting("IMPORT_REMOTE", Variant(JoinText(folders, ",")));
    SetSetting("IMPORT_ALL", Variant(c.downloadAll));
    // Files stay on the server so that the folder of the fourth case can be downloaded again after
    // the loop.
    SetSetting("DELETE_REMOTE", Variant(0));
    ComPtr<IParamValues> answer = Run(kDownload, {});
    EXPECT_EQ(answer->HasValue("Статус") ? std::optional<int>(answer->Get_AsInteger("Статус")) : std::nullopt, c.status)
        << c.what;
    EXPECT_EQ(answer->HasValue("Результат"), c.resultSet) << c.what;
    if (!c.result.empty()) {
      EXPECT_EQ(answer->Get_AsString("Результат"), c.result) << c.what;
    }
  }
  // The lines as the user reads them, a failure naming the server file, a success the local one.
  SetSetting("IMPORT_REMOTE", Variant("/c3-0/"));
  SetSetting("IMPORT_ALL", Variant(0));
  // Folder "/c3-0/" belongs to the case with a failure before a good second file. One answer
  // therefore shows both kinds of line, in listing order.
  EXPECT_EQ(Run(kDownload, {})->Get_AsString("Результат"),
            "Не удалось скачать файл /c3-0/1.xml\n\rФайл " + (folder_ / "download" / "2.xml").string() +
                " успешно закачан\n\r");
}

TEST_F(FtpExchange, AHostileServerCannotWriteOutsideTheDownloadFolder) {
  TFtpTestServer server(folder_ / "server", true);
  if (!server.Started()) GTEST_SKIP() << "no private FTP server (python3 with pyftpdlib) could start";
  std::ofstream(folder_ / "server" / "in" / "good.xml") << "<Документы/>";
  AddSettings(server.Port());
  TTransferLimits limits;
  // The limit of 1,048,576 bytes lets the endless file hit the cut-off quickly; TearDown restores
  // the default for the tests that follow.
  limits.maxFileBytes = 1 << 20;
  SetFtpTransferLimits(limits);
  // An earlier file of the same name is put in place first, so that the test can tell whether a
  // cut-off download overwrites it.
  std::ofstream(folder_ / "download" / "endless.xml") << "прежний";

  ComPtr<IParamValues> answer = Run(kDownload, {});
  const std::string result = answer->Get_AsString("Результат");
  EXPECT_THAT(result, HasSubstr("Не удалось скачать файл /in/endless.xml\n\r")) << "the endless file is cut and failed";
  EXPECT_THAT(result, HasSubstr("good.xml успешно закачан")) << "the real file still arrives";
  EXPECT_THAT(result, Not(HasSubstr("x.xml")));
  EXPECT_THAT(result, Not(HasSubstr("passwd")));
  // The exact set of names also shows that no partly fetched file remains in the folder under
  // another name.
  EXPECT_THAT(FileNames(folder_ / "download"), UnorderedElementsAre("good.xml", "endless.xml"));
  std::ifstream kept(folder_ / "download" / "endless.xml");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "прежний") << "a failed fetch leaves the old file";
  for (const fs::path& outside : {folder_ / "x.xml", folder_ / "b.xml", fs::path("/etc/passwd.part")})
    EXPECT_FALSE(fs::exists(outside)) << outside;
  int skipped = 0;
  // The comparison yields true or false, which adds 1 or 0, so this counts lines rather than
  // occurrences within a line.
  for (const std::string& line : logLines_) skipped += line.find("Пропущено недопустимое имя") != std::string::npos;
  EXPECT_EQ(skipped, 3) << "../x.xml, /etc/passwd and a\\..\\b.xml are logged";
  ExpectNoSecretAnywhere();
}

TEST_F(FtpExchange, AFailedUploadShowsTheServersResponseNeverSuccess) {
  TFtpTestServer server(folder_ / "server");
  if (!server.Started()) GTEST_SKIP() << "no private FTP server (python3 with pyftpdlib) could start";
  struct Case {
    const char* what;
    std::string user, password;
    bool serverUp;
    const char* response;
  } const cases[] = {
      {"a user who may not write", kFtpReader, kFtpReaderPassword, true, "550"},
      {"a wrong password", kFtpUser, "неверный", true, "530"},
      {"no server on the port", kFtpUser, kFtpPassword, false, ""},
  };
  for (const Case& c : cases) {
    // AddSettings inserts a row under the same ID and name each time, so the row of the previous
    // case has to go first.
    Execute("delete from FTP_EXCHANGE_SETTINGS");
    AddSettings(c.serverUp ? server.Port() : 1, c.user, c.password);
    ExportAndSave(kCodes);
    Run(kUpload, {{"Слой", Variant(Opened(kCodes))}});
    // The fixed heading must be followed by something, so a bare heading without a cause fails the
    // size check. For the two cases with a running server the cause must also contain the server's
    // reply code.
    EXPECT_THAT(LastMessage(), StartsWith("Ошибка при закачке файла \r\n")) << c.what;
    EXPECT_GT(LastMessage().size(), std::string("Ошибка при закачке файла \r\n").size()) << c.what << ": the cause follows";
    EXPECT_THAT(LastMessage(), HasSubstr(c.response)) << c.what;
  }
  EXPECT_TRUE(FileNames(folder_ / "server" / "in").empty());
  ExpectNoSecretAnywhere();
}

TEST_F(FtpExchange, DeletingLocalFilesNeedsAnExistingAbsoluteFolder) {
  // Port 1 is just a filler here, because with IMPORT_ALL set the controller does not contact a
  // server and only the clean-up step is left to observe.
  AddSettings(1);
  SetSetting("DELETE_LOCAL", Variant(1));
  SetSetting("IMPORT_ALL", Variant(1));  // no server is asked
  const fs::path work = folder_ / "work";
  fs::create_directories(work);
  std::ofstream(work / "keep.xml") << "x";
  const fs::path previous = fs::current_path();
  // The process moves into a folder holding keep.xml, so an empty or relative setting, if resolved
  // against the current directory, would hit that file and the test would notice.
  fs::current_path(work);
  for (const std::string& setting : {std::string(), std::string("relative/"), (folder_ / "missing").string() + "/"}) {
    SetSetting("IMPORT_LOCAL", Variant(setting));
    ComPtr<IParamValues> answer = Run(kDownload, {});
    EXPECT_THAT(answer->Get_AsString("Результат"), StartsWith("Папка загрузки")) << "«" << setting << "»";
    EXPECT_FALSE(answer->HasValue("Статус"));
    EXPECT_TRUE(fs::exists(work / "keep.xml")) << "«" << setting << "»: nothing deleted";
  }
  // The current directory belongs to the whole process, so it is put back before later tests run
  // and before TearDown removes the folder it pointed into.
  fs::current_path(previous);

  const fs::path download = folder_ / "download";
  std::ofstream(download / "old.xml") << "x";
  fs::create_directories(download / "sub");
  std::ofstream(download / "sub" / "inner.xml") << "x";
  SetSetting("IMPORT_LOCAL", Variant(download.string() + "/"));
  // With a usable folder the clean-up adds no text, and skipping the download adds none either, so
  // the answer stays without a result.
  EXPECT_FALSE(Run(kDownload, {})->HasValue("Результат"));
  EXPECT_FALSE(fs::exists(download / "old.xml")) << "the files directly inside go";
  EXPECT_TRUE(fs::exists(download / "sub" / "inner.xml")) << "folders stay with what they hold";
}

TEST_F(FtpExchange, WithoutSettingsSavingRaisesAndTheRestIsQuiet) {
  ExchangeFixture::Wired();
  Export(Opened(kCodes).Get(), true);
  ASSERT_EQ(documents_.size(), 1u);
  // The exported text is parsed again and wrapped by hand, so the save controller receives a
  // complete document and the missing settings are the only reason left for it to raise.
  auto document = MakeCom<TExchangeDocument>();
  document->Document() = TXmlDocument::LoadFromText(documents_.front().text, "выгрузка");
  EXPECT_EQ(FailureOf([&] { Run(kSave, {{"ХМЛДокумент", Variant(ComPtr<IExchangeDocument>(document))}}); }),
            "Не заданы настройки FTP-сервера ZoruduzeDIV");
  EXPECT_NO_THROW(Run(kUpload, {}));
  EXPECT_TRUE(dialogs_->ShownMessages().empty());
  // Asks for a settings set by a name that does not exist; the download then leaves the bag
  // without result and status instead of raising.
  ComPtr<IParamValues> download = Run(kDownload, {{"НаименованиеНастроек", Variant("Другие")}});
  EXPECT_FALSE(download->HasValue("Результат"));
  EXPECT_FALSE(download->HasValue("Статус"));
  EXPECT_EQ(Run(kNames, {})->Get_AsString("ФайлыДляЗагрузки"), "");
}

// The extra-parameters form, its model and the post-processing controller stand in as doubles.
class FtpExtraParameters : public FtpExchange {
 protected:
  // The order matters: SetUp registers the doubles by index, 0 for creating the view, 1 for
  // showing it, 2 for fetching the model and 3 for finalising.
  static constexpr const char* kReplaced[] = {"Платформа.Интерфейсы.СоздатьИнтерфейсПоИмени",
                                              "Платформа.Интерфейсы.МодальнаяФорма.ПоказатьПредставление",
                                              "Платформа.ПолучитьОбъект", "Платформа.ФинализироватьОбъект"};
  void SetUp() override {
    FtpExchange::SetUp();
    for (const char* name : kReplaced) {
      // The lookup may throw for a name that is not registered. The pair is then stored with a
      // null controller, and TearDown has to check for that before registering it again.
      ComPtr<IController> original;
      try {
        original = CreateController(name);
      } catch (const std::exception&) {
      }
      originals_.emplace_back(name, original);
    }
    ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
    registrator->RegisterInstance(kReplaced[0], MakeController([this](IParamValues* params) {
                                    calls_.push_back("create " + params->Get_AsString("ИмяИнтерфейса"));
                                    // The view is only passed along, so a plain parameter bag
                                    // serves as the object behind the IUnknown pointer.
                                    params->Set_Value("Представление", Variant(ComPtr<IUnknown>(view_.Get())));
                                  }));
    registrator->RegisterInstance(kReplaced[1], MakeController([this](IParamValues* params) {
                                    calls_.push_back("show " + params->Get_AsString("ЗаголовокФормы") + " | " +
                                                     params->Get_AsString("СписокАспектов"));
                                    // With this modal result the save goes on to read the model,
                                    // as the call order expected in the first test shows.
                                    params->Set_AsInteger("МодальныйРезультат", 1);
                                  }));
    registrator->RegisterInstance(kReplaced[2], MakeController([this](IParamValues* params) {
                                    calls_.push_back("model " + params->Get_AsString("Маршрут"));
                                    // A test chooses the outcome through `model_`: left null,
                                    // fetching the model fails with an exception; set, that layer
                                    // is handed out.
                                    if (!model_) throw EBaseException("test", "модель не найдена");
                                    params->Set_Value("Значение", Variant(model_));
                                  }));
    registrator->RegisterInstance(kReplaced[3], MakeController([this](IParamValues*) { calls_.push_back("finalize"); }));
    registrator->RegisterInstance("Тест.ПослеВыгрузки", MakeController([this](IParamValues* params) {
                                    calls_.push_back("post " + params->Get_AsString("ЛокальныйПутьФайла"));
                                  }));
  }
  void TearDown() override {
    // The doubles capture this fixture, so the real controllers are registered again before the
    // base class tears down and the object goes away.
    ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
    for (const auto& [name, original] : originals_)
      if (original) registrator->RegisterInstance(name, original);
    FtpExchange::TearDown();
  }
  std::string StoredCurrentFile() {
    ComPtr<ILayer> settings = Opened(kFtpSettingsLayer);
    return settings->GetData()->FieldByName("ТекущийФайлВыгрузки").AsString();
  }

  ComPtr<IParamValues> view_ = MakeCom<TParamValues>();
  ComPtr<ILayer> model_;
  // One shared list for all doubles, in order of arrival, so a test can check the sequence of
  // calls as well as their arguments.
  std::vector<std::string> calls_;
  std::vector<std::pair<std::string, ComPtr<IController>>> originals_;
};

TEST_F(FtpExtraParameters, TheChosenCodeNamesTheFileAndIsStoredForTheUpload) {
  TFtpTestServer server(folder_ / "server");
  if (!server.Started()) GTEST_SKIP() << "no private FTP server (python3 with pyftpdlib) could start";
  AddSettings(server.Port());
  SetSetting("ASK_EXTRA", Variant(1));
  // Links the settings name and a layer alias to the handler registered in SetUp, which is how the
  // save comes to call the post-processing double.
  Execute("insert into FTP_EXCHANGE_POSTPROCESSING (ID, NAME_, LAYER_ALIAS, HANDLER) values "
          "(1, 'ZoruduzeDIV', 'Тест.Обмен.Коды', 'Тест.ПослеВыгрузки')");
  model_ = Opened(kRegions);
  // The model's current record supplies the code, so the layer must stand on this row before the
  // export starts.
  ASSERT_TRUE(model_->GetData()->Locate("КодПараметра", Variant("../в/сторону")));

  ExportAndSave(kCodes);
  // The chosen code takes the place of the hyphen and alias, and its slashes turn into
  // underscores: "../в/сторону" becomes ".._в_сторону" right after "_77".
  const std::string name = "Обмен_" + Today() + "_77.._в_сторону.xml";
  const std::string local = (folder_ / "out").string() + "/" + name;
  EXPECT_THAT(calls_, ::testing::ElementsAre(
                          "create Платформа.Интерфейсы.Синхронизация.ИнтерфейсЭкспортаИмпортаДокументовЧерезFTPДопПараметры",
                          "show Ссылки на документ | Платформа.Интерфейсы.МодальнаяФорма.Аспекты.ФинализироватьСвязьПриЗакрытии,"
                          "Платформа.Интерфейсы.МодальнаяФорма.Аспекты.ОбновитьИнтерфейсПриОткрытии",
                          "model Модель", "post " + local));
  EXPECT_TRUE(fs::exists(local)) << "the code names a file inside the export folder, its separators made harmless";
  EXPECT_EQ(StoredCurrentFile(), name);
  // The upload is given only the layer, yet the server receives the file named after the code; the
  // name stored by the save is what connects the two steps.
  Run(kUpload, {{"Слой", Variant(Opened(kCodes))}});
  EXPECT_EQ(LastMessage(), "Файл закачали на сервер");
  EXPECT_THAT(FileNames(folder_ / "server" / "in"), UnorderedElementsAre(name));
}

TEST_F(FtpExtraParameters, AModelThatCannotBeReadFinalisesTheViewAndKeepsTheUsualName) {
  // No server is needed, because the test ends with the local file. `model_` stays null, so
  // fetching the model throws.
  AddSettings(1);
  SetSetting("ASK_EXTRA", Variant(1));
  SetSetting("CURRENT_FILE", Variant("прежний.xml"));
  // The call is not wrapped, so an exception from the model that got out of the save would fail
  // the test here.
  ExportAndSave(kCodes);
  EXPECT_EQ(calls_.back(), "finalize");
  EXPECT_TRUE(fs::exists(folder_ / "out" / ("Обмен_" + Today() + "_77-" + kCodes + ".xml")));
  // The name stored earlier must survive, since a new one is written only when a code was actually
  // chosen.
  EXPECT_EQ(StoredCurrentFile(), "прежний.xml");
}

}  // namespace
