// The language at run time: operators, routines, variables, loops, failures.

#include <gmock/gmock.h>

#include "platform/host/tests/uAblTestSupport.h"

using namespace mv;
using namespace mv::abltest;
using ::testing::HasSubstr;

namespace {

// Adds a host routine that notes its argument, so a test can see which statements ran even when
// the script ends in a failure. It takes exactly one argument, which the argument-count test
// relies on.
class AblLanguage : public TAblTest {
 protected:
  AblLanguage() {
    executor->AddRoutine("Отметить", 1, 1, [this](std::span<Variant> a) {
      marks.push_back(a[0].AsString());
      return Variant();
    });
  }
  // Gathers the marks of all runs within one test, in the order they were made.
  std::vector<std::string> marks;
};

// A routine that always fails, for the scripts below.
const char* const kFailing = "Ошибка(): вариант;\nначало\n  Результат := 1 / 0;\nконец;\n";

}  // namespace

TEST_F(AblLanguage, OperatorsFollowTheirPrecedenceAndValueRules) {
  struct Case {
    const char* expression;
    Variant expected;
  };
  // The expected values fix the type as well: 6 / 3 is the floating 2.0, and 2147483647 + 1 moves
  // on to 64 bits instead of wrapping. Subtraction groups from the left, so 7 - 2 - 1 is 4 and not
  // 6. A text on either side of + joins, so 1 + "2" is "12", while "2" = 2 compares as equal.
  const std::vector<Case> cases = {
      {"1 + 2 * 3", int32_t{7}},
      {"(1 + 2) * 3", int32_t{9}},
      {"7 - 2 - 1", int32_t{4}},
      {"7 / 2", 3.5},
      {"6 / 3", 2.0},
      {"2147483647 + 1", int64_t{2147483648}},
      {"1.5 + 1", 2.5},
      {"-3 + 1", int32_t{-2}},
      {"-(2 * 3)", int32_t{-6}},
      {"\"Итого: \" + 5", "Итого: 5"},
      {"1 + \"2\"", "12"},
      {"1 < 2", true},
      {"2 >= 2", true},
      {"1 > 2", false},
      {"3 <> 4", true},
      {"\"а\" = \"а\"", true},
      {"\"а\" = \"А\"", false},
      {"\"2\" = 2", true},
      {"не (1 = 2)", true},
      {"не 1 = 2", true},
      {"1 = 1 и 2 = 2", true},
      {"1 = 2 или 2 = 2", true},
      {"1 = 2 или 2 = 3 и 1 = 1", false},
      {"nil = nil", true},
      {"nil = 0", false},
      {"nil <> \"\"", true},
  };
  for (const auto& c : cases) {
    const Variant result = Eval(c.expression);
    EXPECT_TRUE(result.Identical(c.expected))
        << c.expression << " gave " << result.AsString() << " (" << VarTypeName(result.Type()) << ")";
  }
}

TEST_F(AblLanguage, AndOrEvaluateTheirRightSideOnlyWhenNeeded) {
  // Ошибка divides by zero when called, so a plain answer proves that the right side was not
  // evaluated. The third script needs its right side and must fail, which shows that the probe
  // works.
  EXPECT_FALSE(
      Run(std::string(kFailing) + "П(): вариант;\nначало\n  Результат := (1 = 2) и (Ошибка = 1);\nконец.").AsBool());
  EXPECT_TRUE(
      Run(std::string(kFailing) + "П(): вариант;\nначало\n  Результат := (1 = 1) или (Ошибка = 1);\nконец.").AsBool());
  EXPECT_THAT(Caught<EAblRuntimeError>([&] {
                Run(std::string(kFailing) + "П(): вариант;\nначало\n  Результат := (1 = 1) и (Ошибка = 1);\nконец.");
              }).Detail(),
              HasSubstr("Деление на ноль"));
}

TEST_F(AblLanguage, LoopsBranchesAndFunctions) {
  const char* script =
      "Факториал(Н: целое): целое;\n"
      "начало\n"
      "  если Н <= 1 тогда Результат := 1 иначе Результат := Н * Факториал(Н - 1);\n"
      "конец;\n"
      "Проба(): строка;\n"
      "переменные Н, Сумма, Больших, Средних: целое;\n"
      "начало\n"
      "  Н := 0; Сумма := 0;\n"
      "  пока Н < 100 цикл\n"
      "    Н := Н + 1;\n"
      "    Сумма := Сумма + Н;\n"
      "    если Н > 50 тогда\n"
      "      если Н > 90 тогда Больших := Больших + 1 иначе Средних := Средних + 1;\n"  // иначе of the inner если
      "  конец;\n"
      "  Результат := Сумма + \"/\" + Факториал(10) + \"/\" + Больших + \"/\" + Средних;\n"
      "конец.";
  // The numbers from 1 to 100 add up to 5050, and 10! is 3628800. Above 90 lie 10 numbers, and 51
  // to 90 are the other 40; had "иначе" belonged to the outer condition, the last count would be
  // 50, from 1 to 50. The two counters are never set, so they also rely on starting at zero.
  EXPECT_EQ(Run(script).AsString(), "5050/3628800/10/40");
}

TEST_F(AblLanguage, ParametersPassByValueResult) {
  // Two values for two parameters, so no element is taken as a result slot. А starts at 10 and
  // becomes 11 in the first call; the call with А + 0 changes nothing. The call with Вход raises
  // that parameter to 11, which then returns to args[0].
  std::vector<Variant> args{int32_t{10}, "не тронуто"};
  const Variant result =
      Run("Увеличить(Х: целое);\n"
          "начало\n"
          "  Х := Х + 1;\n"
          "конец;\n"
          "Проба(Вход: целое; Выход: строка): целое;\n"
          "переменные А: целое;\n"
          "начало\n"
          "  А := Вход;\n"
          "  Увеличить(А);\n"
          "  Увеличить(А + 0);\n"  // an expression has nowhere to go back to
          "  Увеличить(Вход);\n"
          "  Выход := \"изменено\";\n"
          "  Результат := А;\n"
          "конец.",
          args);
  EXPECT_EQ(result.AsInt32(), 11);
  EXPECT_EQ(args[0].AsInt32(), 11) << "the caller's array sees the entry routine's parameters";
  EXPECT_EQ(args[1].AsString(), "изменено");
}

TEST_F(AblLanguage, HostRoutinesPassChangedArgumentsBack) {
  // The routine writes into its argument span, and the interpreter copies the value back when the
  // argument is a variable. Here А goes from 3 to 6, and the 14 made from А + 1 is dropped.
  executor->AddRoutine("Удвоить", 1, 1, [](std::span<Variant> a) {
    a[0] = Variant(a[0].AsInt32() * 2);
    return Variant();
  });
  EXPECT_EQ(Run("П(): вариант;\nпеременные А: целое;\nначало\n  А := 3;\n  Удвоить(А);\n  Удвоить(А + 1);\n"
                "  Результат := А;\nконец.")
                .AsInt32(),
            6);
}

// With one parameter and two values, index 0 receives the result and index 1 holds the parameter:
// 5 * 2 = 10 goes back to it, and 10 + 1 = 11 is the result. With exactly one value the parameter
// is at index 0 and the result comes only from the run.
TEST_F(AblLanguage, TheFirstElementIsTheResultSlotWhenTheArrayIsOneLonger) {
  const char* script = "Проба(А: целое): целое;\nначало\n  А := А * 2;\n  Результат := А + 1;\nконец.";
  std::vector<Variant> withSlot{int32_t{0}, int32_t{5}};
  EXPECT_EQ(Run(script, withSlot).AsInt32(), 11);
  EXPECT_EQ(withSlot[0].AsInt32(), 11);
  EXPECT_EQ(withSlot[1].AsInt32(), 10);

  std::vector<Variant> exact{int32_t{5}};
  EXPECT_EQ(Run(script, exact).AsInt32(), 11);
  EXPECT_EQ(exact[0].AsInt32(), 10);
}

// Conversion happens on assignment: 5 becomes the text "5", so adding 1 gives "51", while "12"
// becomes a number and gives 13. A text that is no number fails on the line of the assignment.
TEST_F(AblLanguage, TypedVariablesConvertWhatIsAssigned) {
  EXPECT_EQ(Run("П(): вариант;\nпеременные С: строка;\nначало\n  С := 5;\n  Результат := С + 1;\nконец.").AsString(),
            "51");
  EXPECT_EQ(Run("П(): вариант;\nпеременные Ц: целое;\nначало\n  Ц := \"12\";\n  Результат := Ц + 1;\nконец.").AsInt32(),
            13);
  EXPECT_TRUE(Run("П(): вариант;\nпеременные Л: логическое;\nначало\n  Л := 7;\n  Результат := Л;\nконец.").AsBool());
  EXPECT_TRUE(Run("П(): вариант;\nпеременные В: вещественное;\nначало\n  Результат := В = 0;\nконец.").AsBool())
      << "typed variables start at their type's zero";
  EXPECT_THAT(Caught<EAblRuntimeError>([&] {
                Run("П();\nпеременные Ц: целое;\nначало\n  Ц := \"двенадцать\";\nконец.");
              }).Line(),
              4);
}

// The library's total goes from 0 to 2 to 5 within one run. If it were kept between runs, the
// second one would return 10.
TEST_F(AblLanguage, ModuleVariablesLiveForOneRun) {
  modules.Add("\\Библиотеки\\Счёт.lib",
              "переменные Всего: целое;\n"
              "Добавить(Н: целое): целое;\n"
              "начало\n"
              "  Всего := Всего + Н;\n"
              "  Результат := Всего;\n"
              "конец;");
  const char* script =
      "включить \"\\Библиотеки\\Счёт.lib\";\nП(): вариант;\nначало\n  Добавить(2);\n  Результат := "
      "Добавить(3);\nконец.";
  EXPECT_EQ(Run(script).AsInt32(), 5);
  EXPECT_EQ(Run(script).AsInt32(), 5) << "a new run starts from the declared values";
}

TEST_F(AblLanguage, TryRunsItsHandlerOnFailureAndFinallyAlways) {
  const std::string script =
      std::string(kFailing) +
      "П(): строка;\n"
      "начало\n"
      "  попытка\n"
      "    Результат := Результат + \"а\";\n"
      "    Результат := Результат + Ошибка;\n"
      "    Результат := Результат + \"б\";\n"
      "  неудача\n"
      "    Результат := Результат + \"в\";\n"
      "  конец;\n"
      "  попытка\n"
      "    попытка\n"
      "      Результат := Результат + \"г\";\n"
      "      Ошибка;\n"
      "    обязательно\n"
      "      Результат := Результат + \"д\";\n"
      "    конец;\n"
      "  неудача\n"
      "    Результат := Результат + \"е\";\n"
      "  конец;\n"
      "  попытка Результат := Результат + \"ж\" обязательно Результат := Результат + \"з\" конец;\n"
      "конец.";
  // The first block adds "а", fails before "б" and adds "в"; the failed assignment leaves the
  // result as it was. The nested block adds "г", its finally part "д", and the outer handler "е".
  // The last block does not fail and adds "ж" and "з".
  EXPECT_EQ(Run(script).AsString(), "авгдежз");

  const EAblRuntimeError e = Caught<EAblRuntimeError>([&] {
    Run(std::string(kFailing) +
        "П();\nначало\n  попытка\n    Ошибка;\n  обязательно\n    Отметить(\"закрыто\");\n  конец;\n  "
        "Отметить(\"дальше\");\nконец.");
  });
  EXPECT_EQ(marks, std::vector<std::string>{"закрыто"}) << "the failure goes on after the finally part";
  EXPECT_EQ(e.Routine(), "Ошибка");
}

TEST_F(AblLanguage, RunTimeErrorsNameTheInnermostRoutineAndLine) {
  modules.Add("\\Библиотеки\\Расчёт.lib", "Делить(А, Б: целое): вещественное;\nначало\n  Результат := А / Б;\nконец;");
  for (const char* lineEnd : {"\r", "\n", "\r\n"}) {
    const std::string script = std::string("включить \"\\Библиотеки\\Расчёт.lib\";") + lineEnd + "П();" + lineEnd +
                               "переменные Х: вещественное;" + lineEnd + "начало" + lineEnd + "  Х := Делить(1, 0);" +
                               lineEnd + "конец.";
    const EAblRuntimeError e = Caught<EAblRuntimeError>([&] { Run(script); });
    EXPECT_EQ(e.Routine(), "Делить");
    EXPECT_EQ(e.Module(), "\\Библиотеки\\Расчёт.lib");
    EXPECT_EQ(e.Line(), 3);
    EXPECT_EQ(e.Detail(), "Деление на ноль");
    EXPECT_THAT(std::string(e.what()), HasSubstr("процедура \"Делить\""));
    EXPECT_THAT(std::string(e.what()), HasSubstr("строка 3"));
  }
  const EAblRuntimeError inIf = Caught<EAblRuntimeError>(
      [&] { Run("П();\nпеременные Х: целое;\nначало\n  если 1 = 1 тогда\n    Х := 1 / 0;\nконец."); });
  EXPECT_EQ(inIf.Line(), 5) << "a branch reports its own line";
}

TEST_F(AblLanguage, TrailingArgumentsMayBeLeftOutButExtraOnesFailWhenTheCallRuns) {
  // As the formula compile script does: try a newer form of a routine, fall back to the older.
  const char* script =
      "Установить(А: строка; Б: целое; В: вариант);\n"
      "начало\n"
      "  Отметить(А + \"/\" + Б + \"/\" + (В = nil));\n"
      "конец;\n"
      "П();\n"
      "начало\n"
      "  попытка Установить(\"а\", 1, 2, 3); \n"
      "  неудача Установить(\"а\"); конец;\n"
      "  Отметить();\n"
      "конец.";
  const EAblRuntimeError e = Caught<EAblRuntimeError>([&] { Run(script); });
  EXPECT_EQ(marks, std::vector<std::string>{"а/0/True"}) << "left-out parameters start at their type's zero";
  EXPECT_EQ(e.Line(), 9);
  EXPECT_THAT(e.Detail(), HasSubstr("Неверное число аргументов при вызове \"Отметить\""));
}

// The depth limit raises an ordinary script error, which is why "неудача" can catch it and the
// script goes on to set its result. Without the limit the recursion would have no end, as Вниз has
// no stopping condition.
TEST_F(AblLanguage, EndlessRecursionIsStoppedAndCanBeHandled) {
  const char* script =
      "Вниз(Н: целое): целое;\nначало\n  Результат := Вниз(Н + 1);\nконец;\n"
      "П(): строка;\nначало\n  попытка Вниз(0); неудача Результат := \"остановлено\"; конец;\nконец.";
  EXPECT_EQ(Run(script).AsString(), "остановлено");
  EXPECT_THAT(Caught<EAblRuntimeError>([&] {
                Run("Вниз(Н: целое): целое;\nначало\n  Результат := Вниз(Н + 1);\nконец.");
              }).Detail(),
              HasSubstr("Слишком глубокая вложенность вызовов"));
}

TEST_F(AblLanguage, TheRoutineToStartIsChosenByName) {
  executor->SetScriptText(
      "Первая(): строка;\nначало\n  Результат := \"1\";\nконец;\nВторая(): строка;\nначало\n  Результат := "
      "\"2\";\nконец.");
  // Nothing is selected yet, so the last routine starts. The selection then ignores case and holds
  // for the next run.
  executor->Run(armNormal);
  EXPECT_EQ(executor->GetResult().AsString(), "2");
  executor->SelectMacro("ПЕРВАЯ");
  executor->Run(armAlternative);
  EXPECT_EQ(executor->GetResult().AsString(), "1");
  // SelectMacro accepts an unknown name without complaint; the error comes only when the run looks
  // for the routine.
  executor->SelectMacro("Третья");
  EXPECT_THAT(Caught<EBaseException>([&] { executor->Run(armNormal); }).Message(),
              HasSubstr("Процедура \"Третья\" не найдена"));
}
