// Scripts written as a hostile user would: every one ends with its clear error (or its result)
// on an ordinary 1 MiB thread stack, and the host keeps running.

#include <gmock/gmock.h>
#include <pthread.h>

#include <atomic>

#include "platform/host/tests/uAblTestSupport.h"

using namespace mv;
using namespace mv::abltest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Runs `action` on a new thread with a 1 MiB stack and passes on what it raises.
void OnSmallStack(const std::function<void()>& action) {
  // Carries the action in and the failure out through the single void* of a thread function. It
  // holds the action by reference, which is valid because the creating thread joins before it
  // returns.
  struct TCall {
    const std::function<void()>& action;
    std::exception_ptr failure;
  } call{action, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 1 << 20);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        auto& c = *static_cast<TCall*>(p);
        // An exception that left the thread function would end the process, so it is stored here
        // and thrown again on the calling thread, where Caught can examine it.
        try {
          c.action();
        } catch (...) {
          c.failure = std::current_exception();
        }
        return nullptr;
      },
      &call);
  // The attributes are needed only for pthread_create; destroying them does not affect the running
  // thread.
  pthread_attr_destroy(&attr);
  // Has to precede the join, because thread holds no valid handle if creation failed. ASSERT_EQ
  // returns from the function, which is why OnSmallStack returns void.
  ASSERT_EQ(created, 0);
  // The join also makes it correct to read call.failure, and the results the action wrote, without
  // a lock.
  pthread_join(thread, nullptr);
  if (call.failure) std::rethrow_exception(call.failure);
}

std::string Repeated(const std::string& part, int times) {
  std::string text;
  // One allocation up front: some tests build texts of several hundred thousand bytes from short
  // parts.
  text.reserve(part.size() * static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

class AblLimits : public TAblTest {
 protected:
  AblLimits() {
    // Runs a macro while the script runs, as a script controller or ВызватьКонтроллер would.
    executor->AddRoutine("ВыполнитьМакрос", 1, 1, [this](std::span<Variant> a) {
      // Starts a nested run on the executor that is already running the calling script, so depth,
      // limits and the chain of callers can be tested across runs.
      return executor->RunMacro(a[0].AsString(), Variant(), kAblRunMacro);
    });
    // Leaves a trace on the host side, so a test can tell which parts of a script ran even when
    // the run ends with an exception and has no result.
    executor->AddRoutine("Отметить", 1, 1, [this](std::span<Variant> a) {
      marks.push_back(a[0].AsString());
      return Variant();
    });
    // The explicit return type is needed: the body only throws, so the lambda would otherwise be
    // deduced to return void.
    executor->AddRoutine("Упасть", 0, 0, [](std::span<Variant>) -> Variant {
      throw EBaseException("Хост", "Отказ хоста", "Упасть");
    });
    // Host code that swallows whatever the macro it runs raises.
    executor->AddRoutine("ВыполнитьМолча", 1, 1, [this](std::span<Variant> a) {
      // A stop caused by a limit is swallowed here as well, which lets a test check that the outer
      // script stops all the same.
      try {
        executor->RunMacro(a[0].AsString(), Variant(), kAblRunMacro);
      } catch (const std::exception&) {
      }
      return Variant();
    });
  }

  Variant RunOnSmallStack(const std::string& text) {
    Variant result;
    // OnSmallStack returns nothing, so the result comes back through a captured variable. If Run
    // throws, the exception passes through and nothing is returned.
    OnSmallStack([&] { result = Run(text); });
    return result;
  }

  // Collected over the whole test, so tests that run several cases clear it before each one.
  std::vector<std::string> marks;
};

const char* const kEndless =
    "Вечно();\nпеременные Н: целое;\nначало\n  пока 1 = 1 цикл\n    Н := Н + 1;\n  конец;\nконец;\n";

// `routines` (the last one named Враг) run from a routine that catches every failure of Враг and
// closes in an "обязательно" part, marking either.
std::string Guarded(const std::string& routines) {
  // The two handlers are nested: the inner one would mark a caught failure, the outer one would
  // mark closing. A stop that no handler sees therefore leaves neither mark.
  return routines +
         "\nП();\nначало\n  попытка\n    попытка Враг неудача Отметить(\"поймано\") конец;\n"
         "  обязательно Отметить(\"закрыто\") конец;\nконец.";
}

// Switches off the step, time and memory limits explicitly, so that a test which sets one of them
// knows which limit ended the run.
const TAblRunLimits kUnlimited{.maxSteps = kAblNoStepLimit, .maxTime = kAblNoTimeLimit, .maxMemory = kAblNoMemoryLimit};

// Works on a copy of kUnlimited, so the settings of one case do not leak into the next.
TAblRunLimits With(const std::function<void(TAblRunLimits&)>& set) {
  TAblRunLimits limits = kUnlimited;
  set(limits);
  return limits;
}

}  // namespace

TEST_F(AblLimits, HostileScriptsEndWithTheirErrorOnASmallStack) {
  modules.Add("Тест\\Сам", "Сам();\nначало\n  ВыполнитьМакрос(\"Тест\\Сам\");\nконец.")
      .Add("Тест\\Пинг", "Пинг();\nначало\n  ВыполнитьМакрос(\"Тест\\Понг\");\nконец.")
      .Add("Тест\\Понг", "Понг();\nначало\n  Отметить(\"понг\");\n  ВыполнитьМакрос(\"Тест\\Пинг\");\nконец.");
  // Modules 0 to 299 each include the next one. The last names Цепь\300, which is not added, so
  // the expected error shows that the depth check fires before the chain reaches its end.
  for (int i = 0; i < 300; ++i)
    modules.Add("Цепь\\" + std::to_string(i), "включить \"Цепь\\" + std::to_string(i + 1) + "\";\n");
  struct Case {
    const char* what;
    std::string text;
    const char* detail;
  };
  // These texts are accepted by the parser and fail while running. In the member chain the first
  // step on nil already fails, but all 100,000 steps have to be parsed on the small stack first.
  const std::vector<Case> runtime = {
      {"a macro running itself", "П();\nначало\n  ВыполнитьМакрос(\"Тест\\Сам\");\nконец.",
       "Слишком глубокая вложенность вызовов"},
      {"two macros running each other", "П();\nначало\n  ВыполнитьМакрос(\"Тест\\Пинг\");\nконец.",
       "Слишком глубокая вложенность вызовов"},
      {"a 100,000-step member chain", "П(): вариант;\nначало\n  Результат := (nil)" + Repeated(".Далее", 100000) +
                                          ";\nконец.",
       "у пустого объекта (nil)"},
  };
  for (const auto& c : runtime) {
    const EAblRuntimeError e = Caught<EAblRuntimeError>([&] { RunOnSmallStack(c.text); });
    EXPECT_THAT(e.Detail(), HasSubstr(c.detail)) << c.what;
  }
  // Here nesting itself is refused at the parsing stage: each bracket, не or minus opens one more
  // level inside the previous one.
  const std::vector<Case> syntax = {
      {"a deep include chain", "включить \"Цепь\\0\";\nП();\nначало\nконец.",
       "слишком глубокая вложенность включений"},
      {"10,000 brackets", "П(): вариант;\nначало\n  Результат := " + Repeated("(", 10000) + "1" + Repeated(")", 10000) +
                              ";\nконец.",
       "слишком глубокая вложенность"},
      {"100,000 negations", "П(): вариант;\nначало\n  Результат := " + Repeated("не ", 100000) + "1 = 1;\nконец.",
       "слишком глубокая вложенность"},
      {"100,000 minus signs", "П(): вариант;\nначало\n  Результат := " + Repeated("-", 100000) + "1;\nконец.",
       "слишком глубокая вложенность"},
  };
  for (const auto& c : syntax) {
    const EAblSyntaxError e = Caught<EAblSyntaxError>([&] { RunOnSmallStack(c.text); });
    EXPECT_THAT(e.Detail(), HasSubstr(c.detail)) << c.what;
  }
}

TEST_F(AblLimits, LongChainsOfOperatorsAndDeepRecursionRunOnASmallStack) {
  // A flat chain is not nesting and has to pass at any of these lengths: 1 plus 99,999 further
  // ones is 100,000. The same holds for и below.
  EXPECT_EQ(RunOnSmallStack("П(): вариант;\nначало\n  Результат := 1" + Repeated(" + 1", 99999) + ";\nконец.").AsInt32(),
            100000);
  EXPECT_TRUE(
      RunOnSmallStack("П(): вариант;\nначало\n  Результат := 1 = 1" + Repeated(" и 1 = 1", 99999) + ";\nконец.").AsBool());
  // The letter is Cyrillic and takes two bytes in UTF-8, so 10,000 letters give a size of 20,000.
  EXPECT_EQ(RunOnSmallStack("П(): строка;\nначало\n  Результат := \"\"" + Repeated(" + \"а\"", 10000) + ";\nконец.")
                .AsString()
                .size(),
            20000u);
  // Every call 250 levels down evaluates an expression nested 150 deep.
  const std::string deep = Repeated("(", 150) + "Н" + Repeated(" + 1)", 150);
  const std::string script = "Вниз(Н: целое): целое;\nначало\n  если Н >= 250 тогда Результат := Н иначе Результат := Вниз(" +
                             deep + " - 150 + 1);\nконец;\nП(): целое;\nначало\n  Результат := Вниз(0);\nконец.";
  EXPECT_EQ(RunOnSmallStack(script).AsInt32(), 250);
}

TEST_F(AblLimits, ANestedRunsFailureNamesTheOuterScriptsToo) {
  modules.Add("Тест\\Внутренний", "Внутренний();\nпеременные Х: целое;\nначало\n  Х := 1 / 0;\nконец.");
  const EAblRuntimeError e = Caught<EAblRuntimeError>(
      [&] { Run("Внешний();\nначало\n  Отметить(\"до\");\n  ВыполнитьМакрос(\"Тест\\Внутренний\");\nконец."); });
  EXPECT_EQ(e.Routine(), "Внутренний");
  EXPECT_EQ(e.Line(), 4);
  // ASSERT rather than EXPECT, because the next lines index the first caller.
  ASSERT_EQ(e.Callers().size(), 1u);
  EXPECT_EQ(e.Callers()[0].routine, "Внешний");
  EXPECT_EQ(e.Callers()[0].line, 4);
  EXPECT_THAT(std::string(e.what()),
              HasSubstr("вызов из [процедура \"Внешний\", модуль \"<текст сценария>\", строка 4]"));

  modules.Add("Тест\\Сам", "Сам();\nначало\n  ВыполнитьМакрос(\"Тест\\Сам\");\nконец.");
  const EAblRuntimeError deep = Caught<EAblRuntimeError>([&] { Run("П();\nначало\n  ВыполнитьМакрос(\"Тест\\Сам\");\nконец.\n"); });
  // Callers() holds the long chain while what() stays short, so code that needs the full path
  // should read Callers() and not parse the message.
  EXPECT_GT(deep.Callers().size(), 50u);
  EXPECT_LT(std::string(deep.what()).size(), 2000u) << "a long chain is shown by its ends";
}

TEST_F(AblLimits, TheStepBudgetStopsAnEndlessLoopThatNoHandlerCatches) {
  // Only the step limit is given here; the other fields keep the defaults of TAblRunLimits.
  executor->SetRunLimits({.maxSteps = 100000});
  // The three texts differ in what surrounds the loop: nothing, a handler inside another endless
  // loop, and an обязательно part. If the stop could be caught, the second would never end.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"a plain endless loop", std::string(kEndless) + "П();\nначало\n  Вечно;\nконец."},
      {"a loop catching everything",
       std::string(kEndless) + "П();\nначало\n  пока 1 = 1 цикл\n    попытка Вечно неудача Отметить(\"поймано\") конец;\n"
                               "  конец;\nконец."},
      {"a finally part", std::string(kEndless) + "П();\nначало\n  попытка Вечно обязательно Отметить(\"закрыто\") конец;\n"
                                                 "конец."},
  };
  for (const auto& [what, text] : cases) {
    marks.clear();
    const EAblRunStopped e = Caught<EAblRunStopped>([&] { RunOnSmallStack(text); });
    EXPECT_THAT(e.Detail(), HasSubstr("исчерпан предел шагов")) << what;
    EXPECT_EQ(e.Routine(), "Вечно") << what;
    // The prefix "по" matches "поймано", the mark set by the handler in the second case.
    EXPECT_THAT(marks, Not(::testing::Contains(::testing::StartsWith("по")))) << what << ": no handler ran";
    EXPECT_THAT(marks, Not(::testing::Contains("закрыто"))) << what;
  }
  // Uses the same executor with the same limit, so a stop must not leave a state behind that
  // disables handlers: 1 / 0 is caught and gives 7.
  EXPECT_EQ(Run("П(): целое;\nначало\n  попытка Результат := 1 / 0 неудача Результат := 7 конец;\nконец.").AsInt32(), 7)
      << "the next run handles failures again";
}

TEST_F(AblLimits, TheCancelHookStopsARunAndTheRunsItStarted) {
  std::atomic<int> asked = 0;
  // Answers false three times and true from the fourth question on. The counter is atomic because
  // the hook is called on the small-stack thread.
  executor->SetRunLimits({.cancelled = [&] { return ++asked > 3; }});
  modules.Add("Тест\\Вечный", std::string(kEndless));
  // The handler around the nested macro is empty, so if it could catch the stop, the script would
  // end normally and Caught would have nothing to return.
  const EAblRunStopped e = Caught<EAblRunStopped>(
      [&] { RunOnSmallStack("П();\nначало\n  попытка ВыполнитьМакрос(\"Тест\\Вечный\") неудача конец;\nконец."); });
  EXPECT_THAT(e.Detail(), HasSubstr("прервано по запросу"));
  EXPECT_EQ(e.Routine(), "Вечно");
  EXPECT_EQ(e.Line(), 4) << "the loop's place";
  ASSERT_EQ(e.Callers().size(), 1u) << "and the outer script's";
  EXPECT_EQ(e.Callers()[0].routine, "П");
}

TEST_F(AblLimits, NumbersOutsideTheirRangeAreSyntaxErrors) {
  // The flag says whether the number fits. 9223372036854775807 is the largest 64-bit signed
  // integer and the next number is refused; 2147483648 is one past the 32-bit range and is still
  // accepted; 400 nines exceed what a double can hold.
  const std::pair<std::string, bool> cases[] = {
      {std::string(400, '7'), false},
      {"9223372036854775808", false},
      {std::string(400, '9') + ".5", false},
      {"9223372036854775807", true},
      {"2147483648", true},
  };
  for (const auto& [number, fits] : cases) {
    const std::string text = "П(): вариант;\nначало\n  Результат := " + number + ";\nконец.";
    if (fits) {
      // Comparing the text checks that the large integers keep every digit, which a detour through
      // double would lose.
      EXPECT_EQ(Run(text).AsString(), number);
      continue;
    }
    const EAblSyntaxError e = Caught<EAblSyntaxError>([&] { Run(text); });
    EXPECT_EQ(e.Line(), 3) << number;
    // Two spaces and "Результат := " take 15 characters, so the number starts in column 16.
    // Columns therefore count characters, not bytes: the nine Cyrillic letters take 18 bytes in
    // UTF-8.
    EXPECT_EQ(e.Column(), 16) << number;
    EXPECT_THAT(e.Detail(), HasSubstr("вне допустимого диапазона")) << number;
  }
}

TEST_F(AblLimits, MessagesShowInvalidBytesAsCodesAndSayWhenThereIsNoRoutine) {
  // The byte FF cannot occur in valid UTF-8. The message has to show it as the four characters
  // \xFF, and the check on what() makes sure that the raw byte does not slip through.
  const EAblSyntaxError bytes = Caught<EAblSyntaxError>([&] { Run("П();\nначало\n  \xFF\x01;\nконец."); });
  EXPECT_THAT(bytes.Detail(), HasSubstr("\\xFF"));
  EXPECT_EQ(std::string(bytes.what()).find('\xFF'), std::string::npos);

  const EAblSyntaxError empty = Caught<EAblSyntaxError>([&] { Run("// только комментарий\n\nпеременные А: целое;\n"); });
  EXPECT_THAT(empty.Detail(), HasSubstr("нет ни одной процедуры"));
  EXPECT_EQ(empty.Line(), 4);
}

TEST_F(AblLimits, OperatorsBindAsBeforeWhateverTheDepthOfTheText) {
  // Fixes precedence and grouping: 10 - 2 * 3 - 1 is (10 - 6) - 1 = 3, while grouping from the
  // right would give 5. не applies to the whole comparison after it, so не 1 = 2 means не (1 = 2).
  const std::pair<const char*, Variant> values[] = {
      {"2 * 3 + 4 * 5", int32_t{26}},
      {"10 - 2 * 3 - 1", int32_t{3}},
      {"не 1 = 2 и 1 = 1", true},
      {"1 = 2 или не 1 = 2 и 2 > 1", true},
      {"не не 1 = 1", true},
      {"-2 * -3", int32_t{6}},
  };
  for (const auto& [expression, expected] : values) EXPECT_TRUE(Eval(expression).Identical(expected)) << expression;
  // Comparisons do not chain, and не may not stand directly after a comparison sign; both have to
  // stay syntax errors.
  for (const char* refused : {"1 < 2 < 3", "1 = 1 и 2 = 2 = 3", "не 1 = 1 = 2", "1 = не 2"}) {
    EXPECT_THROW(Eval(refused), EAblSyntaxError) << refused;
  }
}

TEST_F(AblLimits, EveryLimitStopsItsHostileScriptAndNoHandlerCatchesTheStop) {
  using namespace std::chrono_literals;
  // Declared before the table because the hook stored in the last case refers to it. A plain int
  // is enough here: the test thread touches it only before the other thread starts or after it is
  // joined.
  int asked = 0;
  struct Case {
    const char* what;
    TAblRunLimits limits;
    std::string body;
    const char* detail;
  };
  // Each case sets one limit. Фиб(60) would need about five trillion calls at a depth of only some
  // 60, so time stops it, not nesting. The doubling text grows from 2 bytes to 1 MiB in 19 turns,
  // and each nested collection adds about 10 KB of its own text, so about a hundred reach the
  // limit.
  const std::vector<Case> cases = {
      {"a loop catching a host failure on every turn", With([](auto& l) { l.maxSteps = 100000; }),
       "Враг();\nначало\n  пока 1 = 1 цикл\n    попытка Упасть неудача Отметить(\"в цикле\") конец;\n  конец;\nконец;",
       "исчерпан предел шагов"},
      {"a doubly recursive routine", With([](auto& l) { l.maxTime = 100ms; }),
       "Фиб(Н: целое): целое;\nначало\n  если Н < 2 тогда Результат := Н\n"
       "  иначе Результат := Фиб(Н - 1) + Фиб(Н - 2);\nконец;\n"
       "Враг();\nпеременные Ф: целое;\nначало\n  Ф := Фиб(60);\nконец;",
       "превышен предел времени выполнения (100 мс)"},
      {"a text doubling itself", With([](auto& l) { l.maxMemory = 1 << 20; }),
       "Враг();\nпеременные Т: строка;\nначало\n  Т := \"ab\";\n  пока 1 = 1 цикл\n    Т := Т + Т;\n  конец;\nконец;",
       "превышен предел памяти (1 МБ)"},
      {"variables collections nested ever deeper", With([](auto& l) { l.maxMemory = 1 << 20; }),
       "Враг();\nпеременные Т: строка; П, Н: вариант; К: целое;\nначало\n  Т := \"0123456789\";\n"
       "  пока К < 10 цикл Т := Т + Т; К := К + 1; конец;\n"
       "  пока 1 = 1 цикл\n    Н := CreateVariables;\n    Н.Значение(\"прежний\") := П;\n"
       "    Н.Значение(\"текст\") := Т + \"!\";\n    П := Н;\n  конец;\nконец;",
       "превышен предел памяти (1 МБ)"},
      {"a cancelled endless loop", With([&](auto& l) { l.cancelled = [&] { return ++asked > 3; }; }),
       "Враг();\nначало\n  пока 1 = 1 цикл\n  конец;\nконец;", "прервано по запросу"},
  };
  for (const auto& c : cases) {
    marks.clear();
    // The hook answers by count, so the count starts again for each case.
    asked = 0;
    executor->SetRunLimits(c.limits);
    const EAblRunStopped e = Caught<EAblRunStopped>([&] { RunOnSmallStack(Guarded(c.body)); });
    EXPECT_THAT(e.Detail(), HasSubstr(c.detail)) << c.what;
    EXPECT_THAT(marks, Not(::testing::Contains("поймано"))) << c.what;
    EXPECT_THAT(marks, Not(::testing::Contains("закрыто"))) << c.what;
  }
}

TEST_F(AblLimits, ACaughtFailureCostsItsStepsAndAStopHostCodeSwallowedStillStopsTheScript) {
  executor->SetRunLimits(With([](auto& l) { l.maxSteps = 100000; }));
  const EAblRunStopped e = Caught<EAblRunStopped>([&] {
    Run("П();\nначало\n  пока 1 = 1 цикл\n    попытка Упасть неудача Отметить(\"в цикле\") конец;\n  конец;\nконец.");
  });
  EXPECT_THAT(e.Detail(), HasSubstr("исчерпан предел шагов"));
  // A failing turn is charged far more than the few steps it executes, so 100,000 steps allow at
  // most 100 marks.
  EXPECT_LE(marks.size(), 100000 / kAblCaughtFailureSteps) << "each caught failure costs a thousand steps";

  marks.clear();
  int asked = 0;
  // True on the third question only. Later questions get false, so the outer script can stop only
  // if the executor remembers the stop that ВыполнитьМолча swallowed.
  executor->SetRunLimits(With([&](auto& l) { l.cancelled = [&] { return ++asked == 3; }; }));
  modules.Add("Тест\\Вечный", std::string(kEndless));
  const EAblRunStopped swallowed = Caught<EAblRunStopped>([&] {
    Run("П();\nначало\n  ВыполнитьМолча(\"Тест\\Вечный\");\n  Отметить(\"дальше\");\nконец.");
  });
  EXPECT_THAT(swallowed.Detail(), HasSubstr("прервано по запросу"));
  EXPECT_EQ(swallowed.Line(), 3) << "stopped where the host code came back";
  EXPECT_THAT(marks, Not(::testing::Contains("дальше")));
}

TEST_F(AblLimits, TheMemoryLimitCountsWhatTheScriptHoldsNotWhatItMadeAndLetGo) {
  executor->SetRunLimits(With([](auto& l) { l.maxMemory = 1 << 20; }));
  // Doubling 10 bytes 13 times makes Т 81,920 bytes long. Н then runs from 13 to 999, and each of
  // the 987 turns builds a text of 163,840 bytes that replaces the previous Результат.
  const std::string churn =
      "П(): строка;\nпеременные Т: строка; Н: целое;\nначало\n  Т := \"0123456789\";\n"
      "  пока Н < 13 цикл Т := Т + Т; Н := Н + 1; конец;\n"
      "  пока Н < 1000 цикл\n    Результат := Т + Т;\n    Н := Н + 1;\n  конец;\nконец.";
  // The run can finish under a 1 MiB limit only if the memory of replaced texts is given back to
  // the count; a running total would pass the limit within the first few turns.
  EXPECT_EQ(Run(churn).AsString().size(), 2u * 81920) << "160 MB made in all, never more than 300 KB held";
}
