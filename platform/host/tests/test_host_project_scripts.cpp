// The project's script executor: where the modules scripts name come from (native libraries,
// registry macros, the modules shipped with the host), the routines its composer adds, and
// opening a macro for editing.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "platform/host/tests/uAblTestSupport.h"
#include "platform/host/tests/uHostTestSupport.h"
#include "platform/host/uAblErrors.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uDialogService.h"

using namespace mv;
using namespace mv::hosttest;
using mv::abltest::Caught;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

class HostProjectScripts : public HostDatabaseTest {
 protected:
  // The node is typed as a macro before its text is stored; such nodes are what scripts include
  // and executors run by path.
  static void StoreMacro(const std::string& path, const std::string& text) {
    ComPtr<IRegistryNode> node = Project().Root()->CreateNode(path);
    node->SetValueType(rvtMacro);
    node->SetValue(Variant(text));
  }
  static ComPtr<IABLScriptExecutor2> ExecutorOf(IRegistry* project) { return QueryAs<IABLScriptExecutor2>(project); }
  // Hides the base class's function of the same name, so calls here always pass options, if only
  // {}. The connection and the login are overwritten, and a test sets just the rest.
  static ComPtr<THostProject> OpenProject(THostProjectOptions options) {
    options.connection = Db().Settings();
    options.login = "tester";
    return MakeCom<THostProject>(std::move(options));
  }
  // The reset lets one executor run several texts in turn. The result can be read only after the
  // run, and a text that does not compile throws before there is one.
  static Variant RunText(IABLScriptExecutor2& executor, const std::string& text) {
    executor.Reset();
    executor.SetScriptText(text);
    executor.Run(armNormal);
    return executor.GetResult();
  }
};

// A modules folder of its own, beside a file scripts must not reach.
class ModulesFolder {
 public:
  // The modules root lies one level below the temporary folder, which leaves room for a file that
  // is outside the root and still removed with it.
  ModulesFolder() : base_(MakeUniqueTempFolder("host-modules")) { fs::create_directories(Root() / "Библиотеки"); }
  ~ModulesFolder() { fs::remove_all(base_); }
  fs::path Root() const { return base_ / "модули"; }
  // Binary mode writes line ends as given, and the temporary stream closes with the statement, so
  // a script can include the file at once. The folder must already exist.
  void Write(const fs::path& file, const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }

 private:
  fs::path base_;
};

}  // namespace

TEST_P(HostProjectScripts, MacrosIncludeTheShippedLibraryAndOtherMacros) {
  // Stops here if the shipped library is not on disk, which would otherwise show up as a less
  // clear include error.
  ASSERT_TRUE(fs::is_regular_file(HostModulesFolder() / "Библиотеки" / "LibRu.lib"));
  StoreMacro("Макросы\\Общие\\Удвоить", "Удвоить(Х: целое): целое;\nначало\n  Результат := Х * 2;\nконец.");
  // The library is included in lower case although its file is LibRu.lib, so module paths are
  // found without regard to case.
  StoreMacro("Сценарии\\Включения\\Главный",
             "включить \"\\библиотеки\\libru.lib\";\n"
             "включить \"\\Макросы\\Общие\\Удвоить\";\n"
             "Главный(А: целое): целое;\n"
             "начало\n  Результат := Удвоить(А);\nконец.");
  // The result 8 is 4 doubled, so the second element reaches А; the leading 0 is not passed as the
  // argument.
  const Variant args = Variant::MakeArray({Variant(int32_t{0}), Variant(int32_t{4})});
  EXPECT_EQ(ExecutorOf(&Project())->RunMacro("Сценарии\\Включения\\Главный", args, kAblRunMacro).AsInt32(), 8);
}

TEST_P(HostProjectScripts, TheProjectsOwnModulesComeBeforeTheShippedOnesAndNothingLeavesTheFolder) {
  // Declared before the project that reads from it, so the folder is removed only after the
  // project is released.
  ModulesFolder folder;
  folder.Write(folder.Root() / "Библиотеки" / "Общая.lib",
               "Версия(): строка;\nначало\n  Результат := \"поставка\";\nконец;");
  folder.Write(folder.Root() / "Библиотеки" / "Своя.lib", "Своя(): строка;\nначало\n  Результат := \"своя\";\nконец;");
  folder.Write(folder.Root().parent_path() / "секрет.txt", "Секрет();\nначало\nконец;");
  // The same path as the file written above but with another answer, so the result tells which of
  // the two was used. Своя.lib exists only as a file and shows that the folder is still searched.
  StoreMacro("Библиотеки\\Общая.lib", "Версия(): строка;\nначало\n  Результат := \"проект\";\nконец;");
  THostProjectOptions options;
  options.modulesFolder = folder.Root();
  ComPtr<THostProject> project = OpenProject(std::move(options));
  ComPtr<IABLScriptExecutor2> executor = ExecutorOf(project.Get());

  EXPECT_EQ(RunText(*executor,
                    "включить \"\\Библиотеки\\Общая.lib\";\nвключить \"\\Библиотеки\\Своя.lib\";\n"
                    "П(): строка;\nначало\n  Результат := Версия + \"/\" + Своя;\nконец.")
                .AsString(),
            "проект/своя");
  // Both paths lead to the file that really exists beside the root: one climbs a level from it,
  // the other goes into Библиотеки and climbs two. The error must therefore be about the path and
  // not about a missing file.
  for (const char* path : {"\\..\\секрет.txt", "\\Библиотеки\\..\\..\\секрет.txt"}) {
    const std::string text = std::string("включить \"") + path + "\";\nП();\nначало\nконец.";
    EXPECT_THAT(Caught<EAblSyntaxError>([&] { RunText(*executor, text); }).Detail(),
                HasSubstr("Недопустимый путь модуля"))
        << path;
  }
}

TEST_P(HostProjectScripts, TheComposerMapsNativeLibrariesAndAddsRoutines) {
  THostProjectOptions options;
  // The path is mapped to a library name that nobody registered. The error naming that library
  // shows that the mapping was consulted and the macro stored under the same path was not.
  options.nativeModules = {{"\\Библиотеки\\Внешняя.lib", "НеЗарегистрированная"}};
  options.scriptRoutines = {{"Ответ", 0, 0, [](std::span<Variant>) { return Variant(int32_t{42}); }}};
  StoreMacro("Библиотеки\\Внешняя.lib", "// текст, который заслонён");
  ComPtr<THostProject> project = OpenProject(std::move(options));
  ComPtr<IABLScriptExecutor2> executor = ExecutorOf(project.Get());

  EXPECT_EQ(RunText(*executor, "П(): целое;\nначало\n  Результат := Ответ;\nконец.").AsInt32(), 42);
  const EAblSyntaxError e = Caught<EAblSyntaxError>(
      [&] { RunText(*executor, "включить \"\\библиотеки\\внешняя.lib\";\nП();\nначало\nконец."); });
  EXPECT_THAT(e.Detail(), HasSubstr("Библиотека \"НеЗарегистрированная\" не зарегистрирована"))
      << "a path that stands for a native library is that library, whatever else holds the path";
}

TEST_P(HostProjectScripts, ALibraryStartedLaterHandsItsRoutinesToTheProjectsScripts) {
  ComPtr<THostProject> project = OpenProject({});
  ComPtr<IABLScriptExecutor2> executor = ExecutorOf(project.Get());
  const std::string text = "П(): целое;\nначало\n  Результат := Позже;\nконец.";
  // The unknown name is already an error when the text is compiled, so the routine has to be added
  // before a script using it is set.
  EXPECT_THROW(RunText(*executor, text), EAblSyntaxError);
  auto routines = QueryAs<IABLRoutineHost>(static_cast<IRegistry*>(project.Get()));
  ASSERT_TRUE(routines);
  // Added to a project that is already open and whose executor has already refused this text; the
  // same executor must accept it on the next run.
  routines->AddRoutine({"Позже", 0, 0, [](std::span<Variant>) { return Variant(int32_t{7}); }});
  EXPECT_EQ(RunText(*executor, text).AsInt32(), 7) << "scripts compiled before do not keep the old routines";
}

TEST_P(HostProjectScripts, OpeningAMacroForEditingShowsItsTextThroughTheDialogService) {
  const std::string text = "Показать();\nначало\nконец.";
  StoreMacro("Сценарии\\Редактор\\Показать", text);
  auto dialogs = MakeCom<THeadlessDialogService>();
  THostProjectOptions options;
  options.dialogs = dialogs;
  ComPtr<THostProject> project = OpenProject(std::move(options));
  ComPtr<IABLScriptExecutor2> executor = ExecutorOf(project.Get());

  // The folder and the name are given apart and joined with a backslash in the caption of the
  // shown message.
  executor->LoadMacro("Сценарии\\Редактор", "Показать");
  executor->EditMacro(kAblEditMacro);
  ASSERT_EQ(dialogs->ShownMessages().size(), 1u);
  EXPECT_EQ(dialogs->ShownMessages()[0].caption, "Сценарии\\Редактор\\Показать");
  EXPECT_EQ(dialogs->ShownMessages()[0].text, text);
}

TEST_P(HostProjectScripts, ScriptsCreateOnlyClassesOfTheHostsClassRegistry) {
  ComPtr<THostProject> project = OpenProject({});
  auto executor = ExecutorOf(project.Get());
  // The class registry belongs to the host and not to one project, so it is cleared at the end to
  // keep this node from later tests.
  SetHostClassRegistry(project->Root()->CreateNode("РеестрКлассов"));
  const EAblRuntimeError e = Caught<EAblRuntimeError>(
      [&] { RunText(*executor, "П(): вариант;\nначало\n  Результат := СоздатьОбъект(\"Нет.Такого\");\nконец."); });
  EXPECT_THAT(e.Detail(), HasSubstr("Нет.Такого"));
  // The script error carries COM's own code for a class that is not registered, so callers can
  // tell it from other failures.
  EXPECT_EQ(e.Code(), REGDB_E_CLASSNOTREG);
  SetHostClassRegistry({});
}

TEST_P(HostProjectScripts, TheProjectSettingsSetTheScriptLimitsAndZeroLiftsOne) {
  // Two bytes doubled 21 times make 4194304 bytes, which is 4 MB and twice the 2 MB limit. With
  // the limit lifted the script ends, and the length of its result is checked.
  const std::string doubling =
      "П(): строка;\nпеременные Н: целое;\nначало\n  Результат := \"ab\";\n"
      "  пока Н < 21 цикл Результат := Результат + Результат; Н := Н + 1; конец;\nконец.";
  const std::string endless = "П();\nначало\n  пока 1 = 1 цикл\n  конец;\nконец.";
  // Plain recursion needs trillions of calls for 60, so the time limit strikes long before an
  // answer. The setting is in seconds: 0.1 is reported as 100 ms.
  const std::string recursive =
      "Фиб(Н: целое): целое;\nначало\n  если Н < 2 тогда Результат := Н\n"
      "  иначе Результат := Фиб(Н - 1) + Фиб(Н - 2);\nконец;\nП(): целое;\nначало\n  Результат := Фиб(60);\nконец.";
  struct Case {
    const char* setting;
    Variant value;
    // A reference, so the script texts must outlive the table; they are locals declared above it.
    const std::string& script;
    const char* stopped;  // empty: the script ends
  };
  // A memory limit of 0 and one that is no number both let the 4 MB script end, the first by
  // lifting the limit and the second without an error for the bad setting.
  const Case cases[] = {
      {"ПределШагов", int32_t{5000}, endless, "исчерпан предел шагов"},
      {"ПределВремени", 0.1, recursive, "превышен предел времени выполнения (100 мс)"},
      {"ПределПамяти", int32_t{2}, doubling, "превышен предел памяти (2 МБ)"},
      {"ПределПамяти", int32_t{0}, doubling, ""},
      {"ПределПамяти", "много", doubling, ""},
  };
  for (const Case& c : cases) {
    // The setting is stored through the shared project and then read by a new one.
    ComPtr<IRegistryNode> limits = Project().Root()->CreateNode("Платформа\\Сценарии");
    limits->CreateNode(c.setting)->SetValue(c.value);
    ComPtr<THostProject> project = OpenProject({});
    // Removed before the script runs, so the limits must have been read when the project was
    // opened. This also keeps one case's setting from the next.
    limits->Remove();
    const std::string what = std::string(c.setting) + " = " + c.value.AsString();
    if (!*c.stopped) {
      EXPECT_EQ(RunText(*ExecutorOf(project.Get()), c.script).AsString().size(), 2u << 21) << what;
      continue;
    }
    const EAblRunStopped e = Caught<EAblRunStopped>([&] { RunText(*ExecutorOf(project.Get()), c.script); });
    EXPECT_THAT(e.Detail(), HasSubstr(c.stopped)) << what;
  }
}

TEST_P(HostProjectScripts, TheStopOfTheWorkplacesProgressIndicatorStopsARunningScript) {
  // The progress indicator of a workplace: its stop button is pressed by the script itself.
  class TStopButton : public ComImplements<ComObjectRoot, IServerProgress> {
   public:
    void Begin(int32_t) override {}
    void Close() override {}
    void SetPosition(int32_t, int32_t) override {}
    void SetText(const std::string&) override {}
    // Only this answer matters to the test: the running script learns of the stop by asking for
    // it.
    bool Cancelled() override { return pressed; }
    bool pressed = false;
  };
  auto button = MakeCom<TStopButton>();
  THostProjectOptions options;
  // The routine holds the button by reference, so the button has to outlive the project that keeps
  // the routine; it is declared first for that.
  options.scriptRoutines.push_back({"НажатьСтоп", 0, 0, [&](std::span<Variant>) {
                                      button->pressed = true;
                                      return Variant();
                                    }});
  ComPtr<THostProject> project = OpenProject(std::move(options));
  // The project answers no progress indicator of its own, so the script can see this one only once
  // it is published.
  project->PublishInterface(IServerProgress::IID, static_cast<IServerProgress*>(button.Get()));
  // The endless loop stands inside the script's own error handler with an empty failure branch. A
  // stop raised as an ordinary script error would be swallowed there and the script would end
  // normally.
  const std::string script =
      "П();\nначало\n  НажатьСтоп;\n"
      "  попытка\n    пока 1 = 1 цикл\n    конец;\n  неудача\n  конец;\nконец.";
  const EAblRunStopped e = Caught<EAblRunStopped>([&] { RunText(*ExecutorOf(project.Get()), script); });
  EXPECT_THAT(e.Detail(), HasSubstr("прервано по запросу"));
  project->WithdrawInterface(IServerProgress::IID, static_cast<IServerProgress*>(button.Get()));
}

INSTANTIATE_TEST_SUITE_P(Reach, HostProjectScripts, ::testing::ValuesIn(kEveryReach), ReachInstanceName());
