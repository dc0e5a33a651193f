// Macros distributed to remote workplaces through "Платформа.Контроллеры.Макросы", as the product
// registers the importer, over a throw-away database and a script executor that records what it
// is asked: each kind of row is stored, run or handed on and marked, only trusted authors' rows
// are used, and a failing row does not stop the others.

#include <gmock/gmock.h>

#include "devtools/ide/uMacroImport.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The macros layer (700) over LayerData; "Бюджет" is the system's root branch here.
constexpr const char* kFixture = R"(
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (700, 'Макросы', 'LayerData', 'Платформа.Контроллеры.Макросы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7001, 700, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7002, 700, 'УРМ', 'STRFIELD00', 3, 2, 1, 1024);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7003, 700, 'Алиас', 'STRFIELD10', 3, 2, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7004, 700, 'ПолныйПуть', 'STRFIELD11', 3, 2, 3, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7005, 700, 'ТипЗапуска', 'INTFIELD00', 1, 2, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7006, 700, 'УРМВыполнен', 'INTFIELD01', 1, 2, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7007, 700, 'АвтозапускУРМ', 'INTFIELD02', 1, 2, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7008, 700, 'УРМЗапуск', 'INTFIELD03', 1, 2, 7);
)";

// The host's script executor and a project that takes registry streams, as one recorder.
class TRecordingProject : public ComImplements<TBaseObject, IABLScriptExecutor2, IRegistryExchange> {
 public:
  void SetParams(const Variant&) override {}
  Variant GetParams() override { return {}; }
  // Only keeps the text; nothing is logged until Run, which records whatever text was set last.
  void SetScriptText(const std::string& text) override { script_ = text; }
  void LoadMacro(const std::string&, const std::string&) override {}
  void SelectMacro(const std::string&) override {}
  void Run(int32_t mode) override { calls.push_back("текст(" + std::to_string(mode) + "): " + script_); }
  Variant GetResult() override { return {}; }
  void Reset() override {}
  void EditMacro(int32_t) override {}
  // Logs the full name alone and ignores the parameters and the last argument, so the expectations
  // pin which macro ran but not what it was given.
  Variant RunMacro(const std::string& fullName, const Variant&, int32_t) override {
    calls.push_back("макрос: " + fullName);
    return {};
  }
  // Reports success without a log entry, as does ImportFile, so a call to either would go unseen
  // by the tests.
  HRESULT ExportNode(const std::string&, const std::string&, const Variant&, int32_t) override { return S_OK; }
  HRESULT ImportFile(const std::string&, const std::string&, int32_t, int32_t) override { return S_OK; }
  void ImportStream(const std::string& stream, int32_t option1, int32_t option2) override {
    calls.push_back("поток(" + std::to_string(option1) + "," + std::to_string(option2) + "): " + stream);
  }
  // One log for macros, script texts and streams, so that a single comparison checks the order
  // between the kinds as well as the calls themselves.
  std::vector<std::string> calls;

 private:
  std::string script_;
};

class MacroImport : public ::testing::Test {
 protected:
  void SetUp() override {
    THostProjectOptions options;
    // The project reads the same database that Sql and Macro write to, which is how rows inserted
    // by a test reach the importer.
    options.connection = db_.Settings();
    options.login = "tester";
    options.scriptExecutor = recorder_;
    project_ = MakeCom<THostProject>(std::move(options));
    // The names matter, not just the ids: a macro row records its author by name in UpdaterUser,
    // and these two users are the authors the tests use.
    Sql("insert into DBUsers (ID, UserName) values (1, 'admin')");
    Sql("insert into DBUsers (ID, UserName) values (2, 'tester')");
    // Only "admin" may change the settings registry.
    Sql("insert into DBRights (ID, RightKindRef, ObjectKindRef) values (1, 7, 15000000)");
    // Ties user 1 to the right above, with IsReject 0 making it a grant. "tester" gets no such
    // row, and that is the only difference in rights between the two users.
    Sql("insert into UsersRights (ID, UserRef, RightRef, ObjectKindRef, ObjRef, IsReject) values (1, 1, 1, 15000000, 0, 0)");
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  // Drops the references to the manager and the project first, then clears the process-wide
  // variables and system properties, so that what one test set up does not carry over into the
  // next.
  void TearDown() override {
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
    SystemProperties().Clear();
  }

  void Sql(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }
  // Inserts a row of layer 700 directly into LayerData. The fixture's field table gives the
  // columns their meaning: STRFIELD00 is "УРМ" (the text), STRFIELD10 the alias, STRFIELD11 the
  // full path, and INTFIELD01 "УРМВыполнен", the done mark. Text comes before alias in the column
  // list but after it in the arguments, so keep the two orders in step when changing either.
  // "УРМЗапуск" is always written as 1.
  void Macro(int id, const std::string& alias, const std::string& text, const std::string& path, int kind, int autoRun,
             const std::string& author, int done = 0) {
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("insert into LayerData (ID, LayerRef, STRFIELD00, STRFIELD10, STRFIELD11, INTFIELD00, INTFIELD01, "
                  "INTFIELD02, INTFIELD03, UpdaterUser) values (?, 700, ?, ?, ?, ?, ?, ?, 1, ?)",
                  {Variant(id), Variant(text), Variant(alias), Variant(path), Variant(kind), Variant(done),
                   Variant(autoRun), Variant(author)});
  }
  // Reads the marks back from the database instead of asking the importer. Sorting by ID makes the
  // result independent of the order in which rows were handled.
  std::vector<int64_t> Done() {
    std::vector<int64_t> ids;
    TStaticSet rows;
    MakeCom<TQueryManager>(db_.Settings())
        ->FetchInto("select ID from LayerData where LayerRef = 700 and INTFIELD01 = 1 order by ID", {}, rows);
    for (rows.First(); !rows.Eof(); rows.Next()) ids.push_back(rows.FieldByName("ID").AsInteger());
    return ids;
  }
  // Runs the importer once and turns its outcome into text, so that a test can compare the message
  // and still look at the calls and marks left behind by a run that threw.
  std::string Import() {
    auto params = MakeCom<TParamValues>();
    // The recorder stands in as the project, so script runs and registry streams all end up in its
    // one log.
    params->Set_AsItf("Проект", ComPtr<IABLScriptExecutor>(recorder_));
    try {
      // Creates the importer through the factory by its registered name, so the registration is
      // tested along with the import.
      CreateController("Платформа.Контроллеры.ИмпортироватьМакросыНаУРМ")->Execute(params.Get());
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no failure";
  }

  // Declared first and therefore destroyed last: the database outlives the recorder, project and
  // manager pointers declared after it.
  TestDatabase db_{kFixture};
  ComPtr<TRecordingProject> recorder_ = MakeCom<TRecordingProject>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

}  // namespace

// Seven rows cover the combinations. Stored rows 1 and 2 differ only in autorun: 1 is stored and
// run, 2 just stored. Run rows 3 and 4 differ the same way, but 4 does nothing at all. Row 5 is
// handed on although its autorun is 0, row 6 starts out marked, and row 7 has no text.
TEST_F(MacroImport, EachKindIsStoredRunOrHandedOnAndMarked) {
  Macro(1, "Отчёт", "процедура Отчёт", "%root%\\Макросы\\Отчёт", MacroLaunch::Store, 1, "admin");
  Macro(2, "Тихий", "процедура Тихий", "%root%\\Макросы\\Тихий", MacroLaunch::Store, 0, "admin");
  Macro(3, "Скрипт", "Сообщить(1)", "", MacroLaunch::Run, 1, "admin");
  Macro(4, "БезЗапуска", "Сообщить(2)", "", MacroLaunch::Run, 0, "admin");
  Macro(5, "Поток", "<реестр/>", "", MacroLaunch::HandToProject, 0, "admin");
  Macro(6, "Готовый", "процедура Готовый", "%root%\\Макросы\\Готовый", MacroLaunch::Store, 1, "admin", 1);
  Macro(7, "Пустой", "", "%root%\\Макросы\\Пустой", MacroLaunch::Store, 1, "admin");
  EXPECT_EQ(Import(), "no failure");
  // "%root%" has been replaced by "Бюджет" in the macro's name. Rows 2, 4, 6 and 7 leave no call.
  EXPECT_THAT(recorder_->calls, ElementsAre("макрос: Бюджет\\Макросы\\Отчёт", "текст(-1): Сообщить(1)",
                                            "поток(1,0): <реестр/>"));
  EXPECT_THAT(Done(), ElementsAre(1, 2, 3, 5, 6)) << "a run kind without autorun and an empty row wait";
  // Row 2 made no call, so the registry is the only place that shows it was really stored. The
  // node must hold the text, not just exist.
  ComPtr<IRegistryNode> stored = QueryAs<IRegistry>(static_cast<IRegistry*>(project_.Get()))->Root()->FindNode("Бюджет\\Макросы\\Тихий");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Value().AsString(), "процедура Тихий");

  // Clearing the log separates the two runs. Rows 4 and 7 are still unmarked at this point, and
  // they too must produce no call the second time.
  recorder_->calls.clear();
  EXPECT_EQ(Import(), "no failure");
  EXPECT_TRUE(recorder_->calls.empty()) << "handled rows are not offered again";
}

// Row 1 comes from a user without the right, row 2 has a path that climbs out with "..", row 3 has
// an empty author, and row 4 is in order. Putting the good row last shows that the three before it
// did not end the run.
TEST_F(MacroImport, OnlyTrustedAuthorsRowsAreUsedAndAFailingRowStopsNoOther) {
  Macro(1, "Чужой", "процедура Чужой", "%root%\\Макросы\\Чужой", MacroLaunch::Store, 1, "tester");
  Macro(2, "Сломанный", "процедура Х", "%root%\\..\\Чужое\\Х", MacroLaunch::Store, 1, "admin");
  Macro(3, "Безымянный", "Сообщить(3)", "", MacroLaunch::Run, 1, "");
  Macro(4, "Следующий", "процедура Следующий", "%root%\\Макросы\\Следующий", MacroLaunch::Store, 1, "admin");
  // The failure is raised only after the remaining rows are done, since row 4's macro has been
  // called by then. It starts with the alias of the failed row. Rows 1 and 3 are passed over
  // without a message of their own.
  EXPECT_EQ(Import(), "Сломанный: Недопустимый путь макроса: \"%root%\\..\\Чужое\\Х\"");
  EXPECT_THAT(recorder_->calls, ElementsAre("макрос: Бюджет\\Макросы\\Следующий"))
      << "a non-administrator's row is neither stored nor run";
  // The empty call log alone would not show whether the text had been stored, so the registry is
  // checked too.
  EXPECT_FALSE(QueryAs<IRegistry>(static_cast<IRegistry*>(project_.Get()))->Root()->FindNode("Бюджет\\Макросы\\Чужой"));
  EXPECT_THAT(Done(), ElementsAre(4)) << "the refused and failed rows stay pending";
}
