// Where the developers' controllers look for macros: splitting a registry path, the folder of an
// ABL controller's script, the paths refused, and the controllers' own refusals that need no
// project.

#include <gmock/gmock.h>

#include "devtools/ide/uIDEControllers.h"
#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uParamValues.h"

using namespace mv;

namespace {

// Returns the message of a std::exception, or "no failure" when the call returns normally.
// Anything thrown that is not a std::exception passes through and fails the test.
std::string FailureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

}  // namespace

// The separating backslash goes to neither side. Without one, the whole text is the node and the
// folder is empty, so "Отчёт" and "\Отчёт" split alike; a trailing backslash leaves the node
// empty. Splitting itself refuses nothing.
TEST(MacroPaths, APathSplitsAtItsLastBackslash) {
  struct Case {
    const char* path;
    const char* folder;
    const char* node;
  } cases[] = {
      {"%root%\\Макросы\\Отчёт", "%root%\\Макросы", "Отчёт"},
      {"Отчёт", "", "Отчёт"},
      {"\\Отчёт", "", "Отчёт"},
      {"Бюджет\\Макросы\\", "Бюджет\\Макросы", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const TMacroLocation location = SplitMacroPath(c.path);
    EXPECT_EQ(location.folder, c.folder) << c.path;
    EXPECT_EQ(location.node, c.node) << c.path;
  }
}

// Dots become folder levels and the last part becomes the node: "Слои.Проверка" gives the folder
// "Слои" under "Контроллеры" and the node "Проверка". A name without dots sits directly in the
// controllers' folder.
TEST(MacroPaths, AControllersScriptLivesUnderTheControllersFolder) {
  struct Case {
    const char* name;
    const char* folder;
    const char* node;
  } cases[] = {
      {"Платформа.Слои.Проверка", "%root%\\Объекты\\Контроллеры\\Платформа\\Слои", "Проверка"},
      {"Проверка", "%root%\\Объекты\\Контроллеры", "Проверка"},
      {"Слои.Проверка", "%root%\\Объекты\\Контроллеры\\Слои", "Проверка"},
  };
  for (const Case& c : cases) {
    const TMacroLocation location = ControllerMacroLocation(c.name);
    EXPECT_EQ(location.folder, c.folder) << c.name;
    EXPECT_EQ(location.node, c.node) << c.name;
  }
}

TEST(MacroPaths, PathsOutsideTheSystemsBranchAreRefused) {
  // Sets process-wide state on which the check depends: with code 1 the branch "Бюджет" is
  // accepted and "УРМ" is refused.
  SetSystemTypeCode(1);
  // The root may be given as "%root%" or by name, and "бюджет" shows that the name is compared
  // without regard to case.
  for (const char* path : {"%root%\\Макросы\\Отчёт", "Бюджет\\Макросы\\Отчёт", "бюджет\\Отчёт"})
    EXPECT_NO_THROW(CheckMacroPath(path)) << path;
  // Besides a foreign root, a path is refused when it has no folder, when a part is "." or "..",
  // or when a part is empty, whether from a doubled or a trailing backslash. The message quotes
  // the path as given, with "%root%" left in place.
  for (const char* path : {"%root%\\..\\Чужой\\Отчёт", "УРМ\\Макросы\\Отчёт", "Отчёт", "\\Отчёт", "%root%\\\\Отчёт",
                           "%root%\\Макросы\\.", "%root%\\Макросы\\..", "%root%\\Макросы\\"})
    EXPECT_EQ(FailureOf([&] { CheckMacroPath(path); }), std::string("Недопустимый путь макроса: \"") + path + "\"")
        << path;
}

TEST(MacroPaths, ControllersRefuseWhatTheyCannotUseBeforeReachingTheProject) {
  SetSystemTypeCode(1);
  // Each call gets fresh parameters holding only the listed values, so a parameter left out is
  // truly absent and not empty.
  auto run = [](ComPtr<IController> controller, std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [name, value] : values) params->Set_Value(name, value);
    return FailureOf([&] { controller->Execute(params.Get()); });
  };
  // An empty name ends the call quietly, before the missing controller type could matter.
  EXPECT_EQ(run(MakeCom<TEditABLController>(), {{"ИмяКонтроллера", Variant("")}}), "no failure");
  // Type 1 is refused for a usable name. The next case passes type 2 and gets as far as the path
  // check, so the type is tested first.
  EXPECT_EQ(run(MakeCom<TEditABLController>(), {{"ИмяКонтроллера", Variant("А.Б")}, {"ТипКонтроллера", Variant(1)}}),
            "Неверный тип контроллера");
  // The run of dots leaves an empty part between "А" and "Б" once dots turn into backslashes, and
  // the path check refuses it.
  EXPECT_EQ(run(MakeCom<TEditABLController>(), {{"ИмяКонтроллера", Variant("А...Б")}, {"ТипКонтроллера", Variant(2)}}),
            "Недопустимый путь макроса: \"%root%\\Объекты\\Контроллеры\\А\\\\Б\"");
  EXPECT_EQ(run(MakeCom<TEditABLMacro>(), {{"Путь", Variant("")}}), "no failure");
  EXPECT_EQ(run(MakeCom<TRunABLMacro>(), {{"Путь", Variant("")}}), "no failure");
  EXPECT_EQ(run(MakeCom<TRunABLMacro>(), {{"Путь", Variant("%root%\\..\\Отчёт")}}),
            "Недопустимый путь макроса: \"%root%\\..\\Отчёт\"");
  EXPECT_EQ(run(MakeCom<TEditABLMacro>(), {{"Путь", Variant("Чужой\\Отчёт")}}),
            "Недопустимый путь макроса: \"Чужой\\Отчёт\"");
  // A missing path is an error that names the parameter, unlike the empty path above, which is
  // quietly accepted.
  EXPECT_THAT(run(MakeCom<TRunABLMacro>(), {}), ::testing::HasSubstr("Путь"));
}
