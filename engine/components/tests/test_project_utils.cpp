// The engine's access to the host project: system type and root branch, per-user settings,
// registry values and their macros, the shared generator, script macros, the macro iterator,
// contextual macros, the initialisation file and the user's side.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uCommandLine.h"
#include "platform/host/uDialogService.h"
#include "platform/host/uHostProject.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Stands in for the layers manager through which the utilities find the current project. It also
// notes the last budget announced to it, so a test can see that the call arrived.
class TManagerStub : public ComImplements<TBaseObject, ILayersManagerProject> {
 public:
  explicit TManagerStub(ComPtr<IUnknown> project) : project_(std::move(project)) {}
  ComPtr<IUnknown> GetProject() override { return project_; }
  void SetCurrentBudget(int32_t budgetID) override { markedBudget = budgetID; }
  int32_t markedBudget = 0;

 private:
  ComPtr<IUnknown> project_;
};

// Records how the engine drives the script executor.
class TRecordingExecutor : public ComImplements<TBaseObject, IABLScriptExecutor2> {
 public:
  struct MacroRun {
    std::string fullName;
    std::vector<Variant> params;
    int32_t flags;
  };
  std::vector<MacroRun> runs;
  std::vector<std::string> edits;
  // When not empty, LoadMacro throws with this text. The executor is shared by the whole suite, so
  // TearDown has to clear it.
  std::string failure;

  void SetParams(const Variant&) override {}
  Variant GetParams() override { return {}; }
  void SetScriptText(const std::string&) override {}
  void LoadMacro(const std::string& modulePath, const std::string& macroName) override {
    if (!failure.empty()) throw EBaseException("TRecordingExecutor", failure, "LoadMacro");
    // EditMacro has no path of its own and reports what was loaded last, so an entry in edits also
    // shows that the load came first.
    loaded_ = modulePath + "|" + macroName;
  }
  void SelectMacro(const std::string&) override {}
  void Run(int32_t) override {}
  Variant GetResult() override { return {}; }
  void Reset() override {}
  void EditMacro(int32_t mode) override { edits.push_back(loaded_ + "|" + std::to_string(mode)); }
  Variant RunMacro(const std::string& fullName, const Variant& params, int32_t flags) override {
    // The parameters must arrive as an array. Copies of them stay in runs and hold their
    // references until TearDown clears the list.
    runs.push_back({fullName, params.Array().Items(), flags});
    return {};
  }

 private:
  std::string loaded_;
};

// Only the older executor interface.
class TOldExecutor : public ComImplements<TBaseObject, IABLScriptExecutor> {
 public:
  void SetParams(const Variant&) override {}
  Variant GetParams() override { return {}; }
  void SetScriptText(const std::string&) override {}
  void LoadMacro(const std::string&, const std::string&) override {}
  void SelectMacro(const std::string&) override {}
  void Run(int32_t) override {}
  Variant GetResult() override { return {}; }
  void Reset() override {}
  void EditMacro(int32_t) override {}
};

// Offers the generator interface alone, so code that needs a host query must fail on it. It
// returns two different numbers whatever count is asked for, which shows which element the caller
// picks.
class TGeneratorsOnly : public ComImplements<TBaseObject, IGEN> {
 public:
  Variant GetGenValues(const std::string&, int32_t count) override {
    return Variant::MakeArray({Variant(int32_t{41}), Variant(int32_t{42})});
  }
};

// Supports stream import and the application type, each through its own interface, so one object
// serves both kinds of query. Import arguments are joined into one string to be compared at once.
class TStreamImporter : public ComImplements<TBaseObject, IRegistryExchange, IDBServ> {
 public:
  explicit TStreamImporter(int32_t applicationType) : applicationType_(applicationType) {}
  HRESULT ExportNode(const std::string&, const std::string&, const Variant&, int32_t) override { return E_NOTIMPL; }
  HRESULT ImportFile(const std::string&, const std::string&, int32_t, int32_t) override { return E_NOTIMPL; }
  void ImportStream(const std::string& stream, int32_t option1, int32_t option2) override {
    imported = stream + "|" + std::to_string(option1) + "|" + std::to_string(option2);
  }
  int32_t GetApplicationType() override { return applicationType_; }
  std::string imported;

 private:
  int32_t applicationType_;
};

class TCommonProperties : public ComImplements<TBaseObject, IContextualPropertiesSource> {
 public:
  // The map has two levels, contexts outside and property names inside, and is built anew on each
  // call.
  ComPtr<IStringKeyMap> GetProperties() override {
    auto common = MakeCom<TStringKeyMap>();
    common->Put("Год", MakeCom<TStringValue>("2025"));
    auto contexts = MakeCom<TStringKeyMap>();
    contexts->Put("", common);
    return contexts;
  }
};

// The database, executor, dialog service and main project are made once for the suite; the manager
// binding is renewed for each test. Registry nodes and generator values are not reset in between,
// so tests work in branches or under users of their own where earlier data would matter.
class ProjectUtils : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = std::make_unique<TestDatabase>();
    executor_ = MakeCom<TRecordingExecutor>();
    dialogs_ = MakeCom<THeadlessDialogService>();
    THostProjectOptions options;
    options.connection = db_->Settings();
    options.login = "tester";
    options.dialogs = dialogs_;
    options.scriptExecutor = executor_;
    project_ = MakeCom<THostProject>(std::move(options));
  }
  static void TearDownTestSuite() {
    // The project is released first because it was built on the executor, the dialogs and the
    // database connection; the database goes last.
    project_.Reset();
    executor_.Reset();
    dialogs_.Reset();
    db_.reset();
  }

  void SetUp() override { BindProject(ComPtr<IUnknown>(static_cast<IRegistry*>(project_.Get()))); }
  void TearDown() override {
    // Unbinds the project and then resets what tests change on the shared objects: the command
    // line, recorded calls, the prepared failure and held keys. Anything left here would leak into
    // the next test.
    ObjectFactory()->UnregisterObject("TLayersManager");
    SetHostCommandLine({});
    executor_->runs.clear();
    executor_->edits.clear();
    executor_->failure.clear();
    dialogs_->SetKeyDown(THostKey::Shift, false);
    dialogs_->SetKeyDown(THostKey::Control, false);
  }

  // Replaces the binding made in SetUp when a test calls it again. The manager is new as well, so
  // its recorded budget starts from zero.
  void BindProject(ComPtr<IUnknown> project) {
    manager_ = MakeCom<TManagerStub>(std::move(project));
    ObjectFactory()->RegisterObject("TLayersManager", manager_);
  }
  // A project of its own for another user (or with another executor) on the same database.
  void BindProjectFor(const std::string& login, ComPtr<IABLScriptExecutor> executor = {}) {
    // No dialog service is set, and the new project is kept only by the manager, so the next
    // binding lets go of it.
    THostProjectOptions options;
    options.connection = db_->Settings();
    options.login = login;
    options.scriptExecutor = std::move(executor);
    BindProject(ComPtr<IUnknown>(static_cast<IRegistry*>(MakeCom<THostProject>(std::move(options)).Get())));
  }
  // Always reads through the suite's project, even when another one is bound. That works because
  // both use the same database, so nodes written by one are found by the other.
  static ComPtr<IRegistryNode> Root() { return project_->Root(); }
  // Turns a failure into its message text. If nothing is thrown the answer is "no failure", which
  // makes a substring check fail with a readable result; exceptions of other kinds pass through.
  static std::string FailureOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const EBaseException& e) {
      return e.Message();
    }
    return "no failure";
  }

  static inline std::unique_ptr<TestDatabase> db_;
  static inline ComPtr<THostProject> project_;
  static inline ComPtr<TRecordingExecutor> executor_;
  static inline ComPtr<THeadlessDialogService> dialogs_;
  ComPtr<TManagerStub> manager_;
};

TEST_F(ProjectUtils, TheHostProgramDecidesTheSystemRootBranch) {
  // The program's file name decides, not its folder: duvrel.exe in any letter case and after
  // either kind of slash gives "УРМ", while duvrel without the extension gives "Бюджет".
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"/opt/budget/workplace"}, "Бюджет"},
      {{"C:\\Program Files\\duvrel.exe", "/debug", "/user=ivanov"}, "УРМ"},
      {{"/opt/urm/DuVrel.Exe"}, "УРМ"},
      {{"/opt/budget/duvrel"}, "Бюджет"},
  };
  for (const auto& [commandLine, branch] : cases) {
    SetHostCommandLine(commandLine);
    EXPECT_EQ(GetSystemRootBranch(), branch) << commandLine[0];
    // For the second command line, "%ROOT%\Объекты\%root%" becomes "УРМ\Объекты\%root%": the first
    // macro is replaced despite its capitals and the second stays as text.
    EXPECT_EQ(ExpandRootMacro("%ROOT%\\Объекты\\%root%"), std::string(branch) + "\\Объекты\\%root%")
        << "only the first %root% is replaced, in any letter case";
  }
  EXPECT_EQ(ExpandRootMacro("Без макроса"), "Без макроса");
}

TEST_F(ProjectUtils, SystemTypeCodeAndTheRemoteWorkplaceServer) {
  SetSystemTypeCode(2);
  EXPECT_EQ(GetSystemTypeCode(), 2);
  SetSystemTypeCode(0);
  EXPECT_FALSE(IsRemoteWorkplaceServer());
  // The answer comes from this system property: "СерверУРМ" means the server, and plain "УРМ" does
  // not.
  SystemProperties().Set("ТипСистемы", "СерверУРМ");
  EXPECT_TRUE(IsRemoteWorkplaceServer());
  SystemProperties().Set("ТипСистемы", "УРМ");
  EXPECT_FALSE(IsRemoteWorkplaceServer());
}

TEST_F(ProjectUtils, PerUserSettingsReadTheirDefaultsUntilWritten) {
  // A user of its own is needed because the shared tester may already have settings from other
  // tests, and the defaults show only where nothing was ever written. For the same reason all
  // reads of defaults come before the first write.
  BindProjectFor("novice");
  EXPECT_EQ(GetWindowsUserName(), "novice");
  EXPECT_EQ(GetUserSettingsPath(), "Бюджет\\Пользователи\\novice");
  EXPECT_FALSE(Root()->FindNode(GetUserSettingsPath())) << "a new user has no settings node yet";
  // Starts as true so that the false below proves that GetLogLevel sets the flag and does not
  // merely leave it alone.
  bool showParams = true;
  EXPECT_EQ(GetLogLevel(showParams), 0);
  EXPECT_FALSE(showParams);
  EXPECT_EQ(GetContextSetting(), "");
  EXPECT_EQ(GetCurrentBudget(), -1);
  EXPECT_FALSE(IsDBCompatibilityMode());
  EXPECT_FALSE(AreLockHintsEnabled());
  // With false as the last argument a missing node is not created, so the lookup comes back empty;
  // further down, true makes the node.
  EXPECT_FALSE(GetUserSettingNode("Контекст", "", false));

  SetContextSetting("Районы");
  SetUserBoolSetting("SuppressCommitProgress", true);
  SetUserBoolSetting("Видимость", true, "Гриды\\Доходы");
  EXPECT_EQ(GetContextSetting(), "Районы");
  EXPECT_TRUE(GetUserBoolSetting("SuppressCommitProgress"));
  EXPECT_TRUE(GetUserBoolSetting("Видимость", "Гриды\\Доходы"));
  EXPECT_FALSE(GetUserBoolSetting("Видимость")) << "the sub-branch is part of the setting's place";
  // The path is spelled out in full, so the place of the setting is checked independently of
  // GetUserSettingsPath.
  ComPtr<IRegistryNode> context = Root()->FindNode("Бюджет\\Пользователи\\novice\\Контекст");
  ASSERT_TRUE(context) << "writing a setting makes the user's node";
  EXPECT_EQ(context->ValueType(), rvtString);
  EXPECT_EQ(Root()->FindNode("Бюджет\\Пользователи\\novice\\SuppressCommitProgress")->ValueType(), rvtBoolean);

  ComPtr<IRegistryNode> logLevel = GetUserSettingNode("УровеньЛога", "", true);
  // A node from GetUserSettingNode is typed by the caller, here before the value is stored.
  logLevel->SetValueType(rvtInteger);
  logLevel->SetValue(Variant(int32_t{3}));
  GetUserSettingNode("УровеньЛогаПоказатьПараметры", "", true)->SetValue(Variant(true));
  EXPECT_EQ(GetLogLevel(showParams), 3);
  EXPECT_TRUE(showParams);
}

TEST_F(ProjectUtils, SettingTheCurrentBudgetStoresAndAnnouncesIt) {
  // The first number is stored as the user's setting and passed to the manager; the second appears
  // only as a system property. Both properties hold text, so 17 is compared as "17".
  SetCurrentBudget(17, 1700);
  EXPECT_EQ(GetCurrentBudget(), 17);
  EXPECT_EQ(Root()->FindNode(GetUserSettingsPath() + "\\ТекущийБюджет")->ValueType(), rvtInteger);
  EXPECT_EQ(SystemProperties().Get("Платформа.ТекущийБюджет"), "17");
  EXPECT_EQ(SystemProperties().Get("Платформа.ТекущийБюджетВнешнийИД"), "1700");
  EXPECT_EQ(manager_->markedBudget, 17);
}

TEST_F(ProjectUtils, WithoutABoundProjectReadersFallBackAndServicesAreMissing) {
  // Undoes the binding from SetUp. TearDown will unregister the same name again, so
  // UnregisterObject has to accept a name that is no longer there.
  ObjectFactory()->UnregisterObject("TLayersManager");
  EXPECT_FALSE(GetProjectServer());
  EXPECT_EQ(GetWindowsUserName(), OperatingSystemLogin());
  EXPECT_EQ(GetCurrentBudget(), -1);
  EXPECT_EQ(GetContextSetting(), "");
  EXPECT_FALSE(GetUserSettingNode("Контекст", "", true));
  // Without a project there is nowhere to store the setting, and the call must return quietly
  // instead of throwing.
  SetContextSetting("ничего не пишется");
  EXPECT_TRUE(ReadRegistryValue("%ПРОЕКТ%", "Что-нибудь").IsNull());
  EXPECT_FALSE(GetServerService());
  EXPECT_FALSE(IsControlKeyDown());
  EXPECT_EQ(TAblScriptIterator("%root%\\Объекты").HasNext(), false);
  // From here on the functions cannot do their work without a service, so they throw and name the
  // interface they lack, while the readers above answer with a default.
  EXPECT_THAT(FailureOf([] { ExecABL("%root%", "М", {}, false); }),
              HasSubstr("uProjectUtils.ExecABL: Не могу получить интерфейс IABLScriptExecutor"));
  EXPECT_THAT(FailureOf([] { EditABLMacros("%root%", "М", nullptr, false); }),
              HasSubstr("uProjectUtils.EditABLMacros: Не могу получить интерфейс IABLScriptExecutor"));
  EXPECT_THAT(FailureOf([] { SaveStreamToRegistry("Ветка", "М", "текст"); }),
              HasSubstr("uProjectUtils.EditABLMacros: Не могу получить интерфейс IRegistry"));
  EXPECT_THAT(FailureOf([] { GenerateIdentifier(); }),
              HasSubstr("uProjectUtils.GenerateIdentifier: ошибка получения значения генератора G_Shared. Не могу "
                        "получить интерфейс IGEN"));
  EXPECT_THAT(FailureOf([] { GetDialogService(); }), HasSubstr("Не могу получить интерфейс IDialogService"));
}

TEST_F(ProjectUtils, RegistryValuesAreReadByTheirTypeAndPathMacros) {
  // Creates a node, sets its type and then its value, so each case below reads a value of a known
  // type.
  auto put = [](const std::string& path, int32_t type, const Variant& value) {
    ComPtr<IRegistryNode> node = Root()->CreateNode(path);
    node->SetValueType(type);
    node->SetValue(value);
  };
  // "%ОПЦИИ%" stands for the branch of the current user, here tester, so "%опции%\Окна" with
  // "Ширина" reads this node.
  put("Бюджет\\Пользователи\\tester\\Окна\\Ширина", rvtInteger, Variant(int32_t{800}));
  put("Бюджет\\Общие\\Ставка", rvtFloat, Variant(0.13));
  put("Бюджет\\Настройки\\Сервер", rvtText, Variant("budget-db"));
  put("Бюджет\\Общие\\Включено", rvtBoolean, Variant(true));
  put("Бюджет\\Общие\\Макрос", rvtMacro, Variant("П(); начало конец."));
  put("Бюджет\\Общие\\Картинка", rvtBytes, Variant("BM"));
  // This node really is named like a macro. Reading it as "%ПРОЕКТ%\%ОПЦИИ%" shows that only a
  // macro at the start of the path is expanded.
  put("Бюджет\\%ОПЦИИ%\\Буквально", rvtString, Variant("найдено"));

  // Names and branches match in any letter case. Macro and byte nodes read as Null although they
  // hold a value, just like a missing name or a missing branch.
  const std::tuple<const char*, const char*, Variant> cases[] = {
      {"%опции%\\Окна", "Ширина", Variant(int32_t{800})},     {"%ПРОЕКТ%\\Общие", "ставка", Variant(0.13)},
      {"%НАСТРОЙКИ%", "Сервер", Variant("budget-db")},        {"бюджет\\общие", "Включено", Variant(true)},
      {"%ПРОЕКТ%\\%ОПЦИИ%", "Буквально", Variant("найдено")}, {"%ПРОЕКТ%\\Общие", "Макрос", Variant::Null()},
      {"%ПРОЕКТ%\\Общие", "Картинка", Variant::Null()},       {"%ПРОЕКТ%\\Общие", "Нет", Variant::Null()},
      {"%ПРОЕКТ%\\Нет", "Ставка", Variant::Null()},
  };
  for (const auto& [path, name, expected] : cases)
    EXPECT_TRUE(ReadRegistryValue(path, name).Identical(expected)) << path << " " << name;
}

TEST_F(ProjectUtils, GenerateIdentifierDrawsFromTheSharedGenerator) {
  const int32_t first = GenerateIdentifier();
  // A step of 0 reads the generator without advancing it, so the query returns the very number
  // that was just drawn.
  EXPECT_EQ(first, QueryValue(db_->Connection(), "select Gen_Id(G_Shared, 0) from Single").AsInt32());
  // This program name makes the host the remote workplace, which sends the draw along the other
  // route.
  SetHostCommandLine({"/opt/urm/duvrel.exe"});
  const int32_t second = GenerateIdentifier();
  EXPECT_GT(second, first) << "the remote workplace draws through the database access";
  EXPECT_EQ(second, QueryValue(db_->Connection(), "select Gen_Id(G_Shared, 0) from Single").AsInt32());

  BindProject(MakeCom<TGeneratorsOnly>());
  // The command line still names the remote workplace, so the host query is wanted and the
  // generator interface on offer is not enough.
  EXPECT_THAT(FailureOf([] { GenerateIdentifier(); }), HasSubstr("Не могу получить интерфейс IHostQuery"));
  // Back on the ordinary route, the bound object's own interface is enough and it answers with 41
  // and 42.
  SetHostCommandLine({});
  EXPECT_EQ(GenerateIdentifier(), 42) << "the last element of the generator's answer";
}

TEST_F(ProjectUtils, ExecABLRunsTheMacroWithALeadingResultSlotAndTheDebugFlags) {
  ExecABL("%root%\\Объекты\\Контроллеры", "Пересчет", {Variant("Параметры"), Variant(int32_t{5})}, false);
  ASSERT_EQ(executor_->runs.size(), 1u);
  EXPECT_EQ(executor_->runs[0].fullName, "Бюджет\\Объекты\\Контроллеры\\Пересчет");
  // The caller's arguments are shifted by one: a 0 is put in front as the slot for the result, so
  // two arguments arrive as three.
  EXPECT_THAT(executor_->runs[0].params, ElementsAre(Variant(int32_t{0}), Variant("Параметры"), Variant(int32_t{5})));
  EXPECT_EQ(executor_->runs[0].flags, 4096);

  ExecABL("Ветка", "М", {}, true);
  dialogs_->SetKeyDown(THostKey::Shift, true);
  ExecABL("Ветка", "М", {}, false);
  // Shift is still down from the step before, so both keys are held during this run.
  dialogs_->SetKeyDown(THostKey::Control, true);
  ExecABL("Ветка", "М", {}, false);
  ASSERT_EQ(executor_->runs.size(), 4u);
  // Debugging adds to the usual flags and does not replace them: 4864 is 4096 plus 768.
  EXPECT_EQ(executor_->runs[1].flags, 4864) << "asked for debugging";
  EXPECT_EQ(executor_->runs[2].flags, 4096) << "Shift alone";
  EXPECT_EQ(executor_->runs[3].flags, 4864) << "Shift and Ctrl held";
  // Even without arguments the macro receives an array, holding just the result slot.
  EXPECT_THAT(executor_->runs[1].params, ElementsAre(Variant(int32_t{0})));
  EXPECT_TRUE(IsControlKeyDown());
}

// A script controller's parameters hold the caller's layers, which hold the project that owns the
// executor: kept by the executor past the run, they would keep the project and its connection open.
TEST_F(ProjectUtils, ExecABLKeepsNoneOfItsArgumentsOnceTheRunIsOver) {
  // No executor is passed, so the project runs the macro with its own; the recording one would
  // keep the arguments in its list and spoil the count.
  BindProjectFor("tester");
  ComPtr<IRegistryNode> macro = Root()->CreateNode("Бюджет\\Объекты\\Контроллеры\\Проба");
  macro->SetValueType(rvtMacro);
  macro->SetValue(Variant("Проба(П: вариант);\nначало\nконец."));
  auto argument = MakeCom<TStringKeyMap>();
  // Release returns the number of references left, so adding one and releasing it reads the count
  // without changing it.
  const auto references = [&] {
    argument->AddRef();
    return argument->Release();
  };
  const uint32_t before = references();
  ExecABL("%root%\\Объекты\\Контроллеры", "Проба", {Variant(ComPtr<IUnknown>(argument))}, false);
  EXPECT_EQ(references(), before);
  // The text now lacks its closing word, which makes the run fail; the argument has to be let go
  // on this path too.
  macro->SetValue(Variant("Проба(П: вариант);\nначало"));
  EXPECT_ANY_THROW(ExecABL("%root%\\Объекты\\Контроллеры", "Проба", {Variant(ComPtr<IUnknown>(argument))}, false));
  EXPECT_EQ(references(), before) << "nor after a failed run";
}

TEST_F(ProjectUtils, ExecABLNeedsTheNewerExecutorInterface) {
  // This project does have an executor, so the message must name the newer interface and not the
  // general one.
  BindProjectFor("tester", MakeCom<TOldExecutor>());
  EXPECT_THAT(FailureOf([] { ExecABL("Ветка", "М", {}, false); }),
              HasSubstr("uProjectUtils.ExecABL: Не могу получить интерфейс IABLScriptExecutor2"));
}

TEST_F(ProjectUtils, MacroNodesAreMadeOnceAndOpenedInTheEditor) {
  std::vector<ComPtr<IUnknown>> announced;
  auto listener =
      mv::testing::MakeController([&](IParamValues* p) { announced.push_back(p->Get_AsItf("АБЛЭлемент")); });

  // A name of spaces counts as blank and the call ends early. The listener stays silent too, since
  // the first announcement is counted only after the next call.
  EditABLMacros("%root%\\Объекты\\Контроллеры\\Платформа", "  ", listener.Get(), true);
  EXPECT_TRUE(executor_->edits.empty()) << "a blank name does nothing";

  EditABLMacros("%root%\\Объекты\\Контроллеры\\Платформа", "Проверка", listener.Get(), true);
  ComPtr<IRegistryNode> macro = Root()->FindNode("Бюджет\\Объекты\\Контроллеры\\Платформа\\Проверка");
  ASSERT_TRUE(macro);
  EXPECT_EQ(macro->ValueType(), rvtMacro);
  ASSERT_EQ(announced.size(), 1u);
  // Compares paths and not pointers, because the announced node and the one found here may be
  // separate objects for the same place.
  EXPECT_EQ(QueryAs<IRegistryNode>(announced[0].Get())->Path(), macro->Path());
  // The executor receives the branch with its macro already expanded, and the name as a separate
  // value.
  EXPECT_THAT(executor_->edits, ElementsAre("Бюджет\\Объекты\\Контроллеры\\Платформа|Проверка|1"));

  EnsureABLMacroNode("Бюджет\\Объекты\\Контроллеры\\Платформа", "Проверка", listener.Get());
  EXPECT_EQ(announced.size(), 1u) << "an existing macro is not announced again";

  // Makes the next load fail, so that the wrapping can be checked: the new message gives the full
  // expanded path and keeps the original text in brackets.
  executor_->failure = "нет такого";
  EXPECT_THAT(FailureOf([] { EditABLMacros("%root%\\Ветка", "Нет", nullptr, false); }),
              HasSubstr("Не найден указанный макрос: \"Бюджет\\Ветка\\Нет\": [нет такого]"));
}

TEST_F(ProjectUtils, StreamsAreStoredAsMacrosAndHandedToImporters) {
  SaveStreamToRegistry("Бюджет\\Потоки", "Импорт", "П(); начало конец.");
  ComPtr<IRegistryNode> node = Root()->FindNode("Бюджет\\Потоки\\Импорт");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->ValueType(), rvtMacro);
  EXPECT_EQ(node->Value().AsString(), "П(); начало конец.");

  auto importer = MakeCom<TStreamImporter>(1);
  // The importer implements two interfaces, each with its own IUnknown base, so the cast has to
  // pick one; the function then asks that object for the interface it needs.
  EXPECT_TRUE(PassStreamToObject(static_cast<IRegistryExchange*>(importer.Get()), "данные", 1, 0));
  EXPECT_EQ(importer->imported, "данные|1|0");
  EXPECT_FALSE(PassStreamToObject(MakeCom<TBaseObject>().Get(), "данные", 1, 0)) << "an object that imports nothing";
  // Only an application type of 1 gives true. Type 2 gives false, and so does an object that
  // cannot report a type, without an exception.
  EXPECT_TRUE(IsApplicationTypeOne(static_cast<IDBServ*>(importer.Get())));
  EXPECT_FALSE(IsApplicationTypeOne(static_cast<IDBServ*>(MakeCom<TStreamImporter>(2).Get())));
  EXPECT_FALSE(IsApplicationTypeOne(static_cast<IRegistry*>(project_.Get())));
}

TEST_F(ProjectUtils, TheScriptIteratorNamesOnlyTheMacrosOfABranch) {
  ComPtr<IRegistryNode> branch = Root()->CreateNode("Бюджет\\Итератор");
  // Other types stand between the macros and after them, so the iterator has to skip in the middle
  // and also notice that nothing useful is left at the end.
  const std::pair<const char*, int32_t> children[] = {
      {"а", rvtMacro}, {"б", rvtString}, {"в", rvtMacro}, {"г", rvtInteger}, {"д", rvtNone}};
  for (const auto& [name, type] : children) branch->CreateNode(name)->SetValueType(type);

  TAblScriptIterator iterator("%ROOT%\\Итератор");
  // HasNext is what finds the next macro, so calling Next first has nothing to return and throws.
  EXPECT_THROW(iterator.Next(), EIndexOutOfBoundsException) << "Next comes after HasNext";
  std::vector<std::string> names;
  while (iterator.HasNext()) names.push_back(QueryAs<IValueBox>(iterator.Next().Get())->Value().AsString());
  EXPECT_THAT(names, ElementsAre("а", "в")) << "the last children are no macros and end the walk";
  EXPECT_THROW(iterator.Remove(), ENotImplemented);
  // A branch that does not exist counts as empty, so a caller needs no check of its own before the
  // loop.
  EXPECT_FALSE(TAblScriptIterator("%root%\\НетТакой").HasNext());
}

TEST_F(ProjectUtils, ContextMacrosReplaceBracketedNamesThatHaveAProperty) {
  ContextualProperties().AddSource(MakeCom<TCommonProperties>());
  // The flag tells whether an opening bracket was met, not whether something was replaced: "a < b"
  // stays as it is and still gives true. An unknown name keeps its brackets and the search goes on
  // behind it, so "<Год>" after "<Нет>" is still expanded.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"Отчет за <Год> год", "Отчет за 2025 год", true},
      {"<Нет> и <Год>", "<Нет> и 2025", true},
      {"a < b", "a < b", true},
      {"<Год", "<Год", true},
      {"без скобок", "без скобок", false},
      {"", "", false},
  };
  for (const auto& [text, expected, met] : cases) {
    // The function changes its argument in place, so each case works on a copy.
    std::string expanded = text;
    EXPECT_EQ(ExpandContextMacros(expanded, nullptr), met) << text;
    EXPECT_EQ(expanded, expected) << text;
  }
  // The sources are global and TearDown does not clear them, so this test must remove its own.
  ContextualProperties().ClearSources();
}

TEST_F(ProjectUtils, TheInitialisationFileSitsBesideTheHostProgram) {
  const auto folder = MakeUniqueTempFolder("mv-hostini-");
  // The file's folder and name come from the first element of the command line: workplace leads to
  // workplace.ini in the same folder, and the later arguments play no part.
  SetHostCommandLine({(folder / "workplace").string(), "/debug"});
  // Opened before the file is written, since a missing file must still give an object that can be
  // read from.
  auto missing = OpenHostIniFile();
  ASSERT_TRUE(missing) << "without a file every key reads as its default";
  EXPECT_TRUE(missing->ReadBool("Layers", "LayerCommitProgress", true));

  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is opened for reading.
  std::ofstream(folder / "workplace.ini") << "[Layers]\nShowDocStateRef=1\nSenderSaveXML=/tmp/xml\n";
  auto ini = OpenHostIniFile();
  EXPECT_TRUE(ini->ReadBool("Layers", "ShowDocStateRef", false));
  EXPECT_EQ(ini->ReadString("Layers", "SenderSaveXML", ""), "/tmp/xml");
  std::filesystem::remove_all(folder);
}

TEST_F(ProjectUtils, MessagesViaTheHostAreNotifiedElseRaisedOrShownInABox) {
  // The last argument asks for an exception, but it matters only when the project cannot notify;
  // here the message is delivered and nothing is thrown.
  ShowMessageViaHost("Схема блокировки нарушена", "Схема блокировки", 5000, true);
  ASSERT_FALSE(dialogs_->Notifications().empty());
  EXPECT_EQ(dialogs_->Notifications().back(), "Схема блокировки нарушена");
  // A project without notifications: the dialog service alone.
  BindProject(ComPtr<IUnknown>(static_cast<IDialogService*>(dialogs_.Get())));
  EXPECT_EQ(FailureOf([] { ShowMessageViaHost("Нельзя", "Схема блокировки", 5000, true); }), "Нельзя");
  // The dialog service is shared by the suite and may already hold messages, so the test counts
  // from the present number instead of expecting exactly one.
  const size_t shown = dialogs_->ShownMessages().size();
  ShowMessageViaHost("Можно", "Схема блокировки", 5000, false);
  ASSERT_EQ(dialogs_->ShownMessages().size(), shown + 1);
  EXPECT_EQ(dialogs_->ShownMessages().back().text, "Можно");
  EXPECT_EQ(dialogs_->ShownMessages().back().caption, "Схема блокировки");
}

TEST_F(ProjectUtils, QuestionsAndKeysComeFromTheProjectsDialogService) {
  // Compares pointers, because the project must hand out the very service it was given; otherwise
  // the keys set below would not be seen.
  EXPECT_EQ(GetDialogService().Get(), static_cast<IDialogService*>(dialogs_.Get()));
  EXPECT_FALSE(IsControlKeyDown());
  dialogs_->SetKeyDown(THostKey::Control, true);
  EXPECT_TRUE(IsControlKeyDown());
  // No answer has been prepared, so the headless service throws instead of waiting for a user.
  EXPECT_THROW(GetDialogService()->Ask({"Подтверждение", "Удалить?", TDialogIcon::Question, dbYes | dbNo}),
               EUnexpectedDialog);
}

}  // namespace
