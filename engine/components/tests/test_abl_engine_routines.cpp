// Scripts of the host call the engine: registry macros run through ExecABL, and controllers
// (script controllers among them) run from scripts through ВызватьКонтроллер.

#include <gmock/gmock.h>
#include <pthread.h>

#include "engine/components/tests/uScriptHostTest.h"
#include "engine/components/uAblControllers.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uAblErrors.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;
using namespace mv::scripttest;
using mv::testing::MakeController;
using ::testing::HasSubstr;

namespace {

// Fixture for the tests below. The doubling controller is registered once for the whole suite and
// shared by the tests that name it, while tests that need a controller of their own register it
// under a separate name in their body.
class EngineRoutines : public ScriptHostTest {
 protected:
  // A static suite setup hides the base one instead of overriding it, so the base setup has to be
  // called by hand here; without that call the host's own preparation would be skipped.
  static void SetUpTestSuite() {
    ScriptHostTest::SetUpTestSuite();
    // Doubles "Число" into "Результат", and records how many values it was given.
    ControllersFactory()->Registrator()->RegisterInstance("Тест.Удвоитель", MakeController([](IParamValues* p) {
                                                            // The count is taken before this controller stores
                                                            // anything, so it covers just the values handed in:
                                                            // a collection holding one number gives 1, even
                                                            // though two more names are added afterwards.
                                                            p->Set_Value("Получено", p->GetCount());
                                                            p->Set_Value("Результат", p->Get_AsInteger("Число") * 2);
                                                          }));
  }

  // Runs the script's last routine with the arguments; the result of the run.
  static Variant RunScript(const std::string& text, const std::vector<Variant>& args) {
    // The order matters: reset, then text, then parameters, then the run, and the result is read
    // once Run has returned. A runtime error in the script passes out of here uncaught, which the
    // refusal test relies on.
    ComPtr<IABLScriptExecutor2> executor = Executor();
    executor->Reset();
    executor->SetScriptText(text);
    // All arguments travel as one array value and bind to the routine's parameters by position; a
    // routine declared without parameters gets an empty array.
    executor->SetParams(Variant::MakeArray(args));
    executor->Run(armNormal);
    return executor->GetResult();
  }
};

}  // namespace

// The macro declares two parameters and the caller passes two. If the value that the engine puts
// in front shifted them, the key and the collection would land in the wrong parameters and nothing
// would be stored under the expected key.
TEST_F(EngineRoutines, ExecABLRunsARegistryMacroWithTheResultSlotFirst) {
  StoreMacro("%root%\\Тест\\Прямой", "Записать",
             "Записать(Ключ: строка; Куда: IVariables): строка;\n"
             "начало\n"
             "  Куда.Значение(Ключ) := \"записано\";\n"
             "  Результат := Ключ;\n"
             "конец.");
  // The macro's write is seen through this reference, as the collection is passed as an object and
  // what ExecABL gives back is not looked at.
  ComPtr<IVariables> target = CoVariables::Create();
  ExecABL("%root%\\Тест\\Прямой", "Записать", {Variant("К"), Variant(target)}, false);
  EXPECT_EQ(target->Get("К"), Variant("записано")) << "the arguments bind after the engine's leading 0";
  EXPECT_EQ(target->Count(), 1);
}

// Three ways of calling are covered: with no collection, with one that came in as a parameter, and
// with one the script created. The last call also writes the controller's name in lower case, so
// the lookup has to ignore case.
TEST_F(EngineRoutines, CallControllerHandsTheScriptsCollectionsToControllers) {
  ComPtr<IVariables> variables = CoVariables::Create();
  variables->Set("Число", int32_t{21});
  // The call without a collection has to be accepted, or the run would stop before the others.
  // After it the parameter's 21 becomes 42 in the caller's collection, and the script's own 5
  // becomes 10, which is read back as the result of the run.
  const Variant result = RunScript(
      "П(Параметры: IVariables): вариант;\n"
      "переменные Свои: IVariables;\n"
      "начало\n"
      "  ВызватьКонтроллер(\"Тест.Удвоитель\");\n"
      "  ВызватьКонтроллер(\"Тест.Удвоитель\", Параметры);\n"
      "  Свои := CreateVariables;\n"
      "  Свои.Значение(\"Число\") := 5;\n"
      "  ВызватьКонтроллер(\"тест.удвоитель\", Свои);\n"
      "  Результат := Свои.Значение(\"Результат\");\n"
      "конец.",
      {Variant(variables)});

  EXPECT_EQ(variables->Get("Результат"), Variant(int32_t{42})) << "the answers reach the script's own collection";
  EXPECT_EQ(variables->Get("Получено"), Variant(int32_t{1})) << "the controller got the collection's values";
  EXPECT_EQ(result, Variant(int32_t{10})) << "a parameter collection goes to the controller as it is";
}

TEST_F(EngineRoutines, CallControllerRefusesUnknownControllersAndOtherParameters) {
  // Each pair is a call and the text its error must contain. An explicit nil is refused like any
  // other value that is no collection; it does not count as leaving the argument out, which the
  // previous test shows to be accepted.
  const std::pair<std::string, std::string> cases[] = {
      {"ВызватьКонтроллер(\"Тест.Нет\")", "Контроллер \"Тест.Нет\" не зарегистрирован"},
      {"ВызватьКонтроллер(\"Тест.Удвоитель\", \"текст\")", "Параметры контроллера должны быть коллекцией переменных"},
      {"ВызватьКонтроллер(\"Тест.Удвоитель\", nil)", "Параметры контроллера должны быть коллекцией переменных"},
  };
  for (const auto& [call, message] : cases) {
    const EAblRuntimeError e =
        Caught<EAblRuntimeError>([&] { RunScript("П();\nначало\n  " + call + ";\nконец.", {}); });
    EXPECT_EQ(e.Line(), 3) << call;
    EXPECT_THAT(e.Detail(), HasSubstr(message)) << call;
  }
  EXPECT_THROW(RunScript("П();\nначало\n  ВызватьКонтроллер;\nконец.", {}), EAblRuntimeError) << "the name is required";
}

// Control goes from the outer controller into its script, from there through the factory into the
// second controller, and into that one's script. The value follows the same way: 20 is doubled to
// 40 by the inner macro, then the outer one adds 1 and gives 41.
TEST_F(EngineRoutines, AScriptCallsAScriptControllerWhoseMacroIsInTheRegistry) {
  StoreMacro("%root%\\Объекты\\Контроллеры\\Тест\\Вложенный", "Ответить",
             "Ответить(П: IVariables);\n"
             "начало\n"
             "  П.Значение(\"Ответ\") := П.Значение(\"Вопрос\") * 2;\n"
             "конец.");
  // The registered name is what the outer script calls. The constructor takes the macro's path,
  // the name of the value to give back and the routine to run.
  ControllersFactory()->Registrator()->RegisterInstance(
      "Тест.Вложенный.Ответить",
      MakeCom<TABLController>("%root%\\Объекты\\Контроллеры\\Тест\\Вложенный", "Ответ", "Ответить"));
  StoreMacro("%root%\\Тест\\Внешний", "Спросить",
             "Спросить(П: IVariables);\n"
             "начало\n"
             "  ВызватьКонтроллер(\"Тест.Вложенный.Ответить\", П);\n"
             "  П.Значение(\"Итог\") := П.Значение(\"Ответ\") + 1;\n"
             "конец.");
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Вопрос", int32_t{20});
  // The outer controller is executed directly and so needs no registration. Its one named output
  // reaches the parameters; the inner answer stays in the collection the script worked on.
  MakeCom<TABLController>("%root%\\Тест\\Внешний", "Итог", "Спросить")->Execute(params.Get());
  EXPECT_EQ(params->Get_Value("Итог"), Variant(int32_t{41})) << "a macro runs another macro while it runs";
  EXPECT_FALSE(params->HasValue("Ответ")) << "not an output of the outer controller";
}

// The macro calls the controller that runs the same macro, with no condition to stop it, so the
// recursion ends only when the nesting limit does its work before the stack runs out.
TEST_F(EngineRoutines, AScriptControllerCallingItselfEndsWithTheNestingErrorOnASmallStack) {
  StoreMacro("%root%\\Объекты\\Контроллеры\\Тест\\Сам", "Снова",
             "Снова(П: IVariables);\n"
             "начало\n"
             "  ВызватьКонтроллер(\"Тест.Сам.Снова\", П);\n"
             "конец.");
  // Without this registration the first inner call would fail as an unknown controller, and the
  // nesting limit would not be reached.
  ControllersFactory()->Registrator()->RegisterInstance(
      "Тест.Сам.Снова", MakeCom<TABLController>("%root%\\Объекты\\Контроллеры\\Тест\\Сам", "", "Снова"));
  std::string message;
  // The host's threads may have 1 MiB stacks; the run must end cleanly there too.
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // The size is 1048576 bytes. Plain pthreads are used because std::thread offers no way to choose
  // the stack size.
  pthread_attr_setstacksize(&attr, 1 << 20);
  pthread_t thread;
  // The lambda captures nothing, since only then does it convert to the function pointer
  // pthread_create takes; the place for the message goes in through the untyped argument. The
  // assertion leaves the test if no thread was started, so the join below has a thread to wait
  // for.
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* out) -> void* {
                  // An exception that left the thread's start function would end the whole
                  // process, so it is caught here and handed back as text.
                  try {
                    MakeCom<TABLController>("%root%\\Объекты\\Контроллеры\\Тест\\Сам", "", "Снова")
                        ->Execute(MakeCom<TParamValues>().Get());
                  } catch (const std::exception& e) {
                    *static_cast<std::string*>(out) = e.what();
                  }
                  return nullptr;
                },
                &message),
            0);
  pthread_attr_destroy(&attr);
  // The thread writes into a local string of this test, so the join has to come before the string
  // is read and before it goes out of scope.
  pthread_join(thread, nullptr);
  EXPECT_THAT(message, HasSubstr("Слишком глубокая вложенность вызовов"));
  EXPECT_THAT(message, HasSubstr("вызов из [процедура \"Снова\""));
}
