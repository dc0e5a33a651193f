// The executor as the engine drives it: the formula compile script, a generated import-scheme
// controller run as a macro, loading, selecting, editing and keeping compiled macros.

#include <gmock/gmock.h>

#include "platform/belmaro/uParamValues.h"
#include "platform/host/tests/uAblTestSupport.h"

using namespace mv;
using namespace mv::abltest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Puts the separator before every line but the first, so there is none at the end and an empty
// list gives an empty text.
std::string Join(const std::vector<std::string>& lines, const std::string& separator) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? separator : "") + lines[i];
  return text;
}

// --- the formula compile script, as the solver hands it over (lines joined by CR LF) ---

std::string FormulaCompileScript(const std::string& formula) {
  return Join({"включить \"\\Библиотеки\\LibRu.lib\";", "включить \"\\Макросы\\КомпиляцияФормул.abl\";",
               "КомпиляцияФормул(ИмяПоля: строка; Рез: Строка; Операции,FieldsDescr: СтатическиеДанные);", "начало",
               "  попытка УстановитьГлобальныеПеременные(Операции, ИмяПоля, FieldsDescr); ",
               "  неудача УстановитьГлобальныеПеременные(Операции, ИмяПоля); конец;", "  Рез := " + formula + ";",
               "  УстановитьГлобальныеПеременные(nil, \"\");", "конец."},
              "\r\n");
}

// Stand-ins for the project's formula library: a grouping from a source writes its own operation
// (and compiles to nothing), a field of the layer compiles to its name.
const char* const kFormulaModule =
    "переменные\n"
    "  ОперацииСлоя: СтатическиеДанные;\n"
    "  ТекущееПоле: строка;\n"
    "  ОписанияПолей: СтатическиеДанные;\n"
    "\n"
    "УстановитьГлобальныеПеременные(Операции: СтатическиеДанные; ИмяПоля: строка; FieldsDescr: СтатическиеДанные);\n"
    "начало\n"
    "  ОперацииСлоя := Операции;\n"
    "  ТекущееПоле := ИмяПоля;\n"
    "  ОписанияПолей := FieldsDescr;\n"
    "конец;\n"
    "\n"
    "Сумма(Источник, Поле: строка): строка;\n"
    "начало\n"
    "  ОперацииСлоя.Добавить(ТекущееПоле, 1, Источник, Поле);\n"
    "  Результат := \"\";\n"
    "конец;\n"
    "\n"
    "Поле(Имя: строка): строка;\n"
    "начало\n"
    "  если ОписанияПолей <> nil тогда ОписанияПолей.Записать(Имя);\n"
    "  Результат := Имя;\n"
    "конец;\n";

// The older form of the same library, whose routine takes no field descriptions.
const char* const kOlderFormulaModule =
    "переменные ОперацииСлоя: СтатическиеДанные; ТекущееПоле: строка;\n"
    "УстановитьГлобальныеПеременные(Операции: СтатическиеДанные; ИмяПоля: строка);\n"
    "начало\n  ОперацииСлоя := Операции;\n  ТекущееПоле := ИмяПоля + \" (старая)\";\nконец;\n"
    "Сумма(Источник, Поле: строка): строка;\n"
    "начало\n  ОперацииСлоя.Добавить(ТекущееПоле, 1, Источник, Поле);\n  Результат := \"\";\nконец;\n";

// The operations table the script appends to (a dataset adapter in the engine).
class TOperations : public TDispatchable<TOperations> {
 public:
  // One entry per added operation, its four arguments joined by "|", as in "Итого|1|Доходы|Сумма".
  std::vector<std::string> rows;
  static const TDispatchTable<TOperations>& DispatchMembers() {
    // Built once and shared by all instances, so the handler takes the object as an argument and
    // captures nothing.
    static const auto table =
        TDispatchTable<TOperations>().Method("Добавить", 4, 4, [](TOperations& o, std::span<Variant> a) {
          o.rows.push_back(a[0].AsString() + "|" + a[1].AsString() + "|" + a[2].AsString() + "|" + a[3].AsString());
          return Variant();
        });
    return table;
  }
};

// Runs the compile script against a module store that holds both included files; a test can
// replace the formula library there between two compilations.
class AblFormulaCompile : public TAblTest {
 protected:
  AblFormulaCompile() {
    modules.Add("\\Библиотеки\\LibRu.lib", "// общие процедуры\n")
        .Add("\\Макросы\\КомпиляцияФормул.abl", kFormulaModule);
  }

  // As the solver compiles one formula: parameters (field, "", operations, descriptions), the
  // script text, a normal run, and the second parameter read back as the result.
  std::string Compile(const std::string& formula, const Variant& descriptions = Variant::Null()) {
    IABLScriptExecutor* server = executor.As<IABLScriptExecutor>().Get();
    // The order must match the parameters in the script's header: field name, result, operations,
    // field descriptions. Four values for four parameters leave no extra slot for a routine
    // result, so the compiled text is read back from index 1.
    server->SetParams(Variant::MakeArray({"Итого", "", operations.As<IDispatch>(), descriptions}));
    server->SetScriptText(FormulaCompileScript(formula));
    server->Run(armNormal);
    return server->GetParams().Array().At(1).AsString();
  }

  // Lives as long as the fixture, so the rows of several Compile calls in one test add up.
  ComPtr<TOperations> operations = MakeCom<TOperations>();
};

// --- the import-scheme controller, generated with CR line ends ---

std::string SchemeControllerScript(const std::string& node, const std::vector<std::string>& parities) {
  // Builds the controller text with a lone CR after each line. The number of lines matters: the
  // failure test computes an error line from it, so a line added here changes the expected number
  // there.
  std::string text =
      "включить \"\\библиотеки\\libru.lib\";\rвключить \"\\библиотеки\\Base.lib\";\rвключить "
      "\"\\библиотеки\\Layers.lib\";\rвключить \"\\библиотеки\\Reports.lib\";\rвключить "
      "\"\\библиотеки\\LayersDataFlow.lib\";\rвключить \"\\Макросы\\Слои\\ПоддержкаКонтроллеров.abl\";\r\r";
  text += node + "(Параметры: IVariables);\r";
  for (const char* line :
       {"переменные", "  ПользовательскиеПараметры : IVariables;", "  ПулПриемников : IVariables;",
        "  ОбъектСлойница : Слойница;", "  ПараметрыВызова : IVariables;", "начало",
        "  Если Параметры.ПараметрСуществует(\"ПользовательскиеПараметры\") тогда",
        "    ПользовательскиеПараметры := Параметры.Значение(\"ПользовательскиеПараметры\")", "  иначе",
        "    ПользовательскиеПараметры := CreateVariables;", "  ПулПриемников := СоздатьХэшКартуОбъектовПоСтрКлючам;",
        "  ОбъектСлойница := ПолучитьСлойницу;", "  // Открываем транзакцию", "  ОбъектСлойница.НачатьИзменения;",
        "  попытка"})
    text += std::string(line) + "\r";
  // Each parity takes four lines, the call being the fourth. The call parameters are created anew
  // for each parity, while the pool and the user parameters inside them are the same objects
  // throughout.
  for (const auto& parity : parities) {
    text += "    ПараметрыВызова := CreateVariables;\r";
    text += "    ПараметрыВызова.Значение(\"ПулПриемников\") := ПулПриемников;\r";
    text += "    ПараметрыВызова.Значение(\"ПользовательскиеПараметры\") := ПользовательскиеПараметры;\r";
    text += "    ВызватьКонтроллер(\"" + parity + "Контроллер\", ПараметрыВызова);\r";
  }
  // Closing the batch in the finally part makes it happen after a failed controller too.
  text +=
      "  обязательно\r    // Закрываем транзакцию с применением изменений.\r    ОбъектСлойница.ЗавершитьИзменения;\r"
      "  конец;\rконец.";
  return text;
}

// The layers manager as the script sees it: a change batch that opens and closes.
class TLayersManagerDouble : public TDispatchable<TLayersManagerDouble> {
 public:
  // The log belongs to the fixture, which also writes controller names to it; one shared list is
  // what lets the tests check the order of batch calls and controller calls.
  explicit TLayersManagerDouble(std::vector<std::string>& log) : log_(log) {}
  static const TDispatchTable<TLayersManagerDouble>& DispatchMembers() {
    // Both methods accept one optional argument and ignore it.
    static const auto table = TDispatchTable<TLayersManagerDouble>()
                                  .Method("НачатьИзменения", 0, 1,
                                          [](TLayersManagerDouble& m, std::span<Variant>) {
                                            m.log_.push_back("начать");
                                            return Variant(true);
                                          })
                                  .Method("ЗавершитьИзменения", 0, 1, [](TLayersManagerDouble& m, std::span<Variant>) {
                                    m.log_.push_back("завершить");
                                    return Variant(true);
                                  });
    return table;
  }

 private:
  std::vector<std::string>& log_;
};

using AblExecutor = TAblTest;

// Runs generated controllers with host routines in place of the layers manager and the parity
// controllers, and records what the script passes to them.
class AblSchemeController : public TAblTest {
 protected:
  static constexpr const char* kBranch = "Бюджет\\Объекты\\Контроллеры\\Импорт";

  AblSchemeController() {
    // The modules hold only a comment, enough for the includes to be resolved. The script writes
    // some of these paths in lower case, such as "\библиотеки\libru.lib", so the tests also rely
    // on a lookup that ignores case.
    for (const char* path :
         {"\\Библиотеки\\LibRu.lib", "\\Библиотеки\\Base.lib", "\\Библиотеки\\Layers.lib", "\\Библиотеки\\Reports.lib",
          "\\Библиотеки\\LayersDataFlow.lib", "\\Макросы\\Слои\\ПоддержкаКонтроллеров.abl"})
      modules.Add(path, "// модуль хоста\n");
    // Every call makes a new double, but all of them write to the same log.
    executor->AddRoutine("ПолучитьСлойницу", 0, 0, [this](std::span<Variant>) {
      return Variant(MakeCom<TLayersManagerDouble>(log).As<IDispatch>());
    });
    executor->AddRoutine("ВызватьКонтроллер", 1, 2, [this](std::span<Variant> a) {
      const std::string name = a[0].AsString();
      // Logged before the failure is raised, so a failing controller still shows up in the log, as
      // do its pool and user parameters in their lists.
      log.push_back(name);
      auto params = a[1].AsInterface<IParamValues>();
      pools.push_back(params->Get_Value("ПулПриемников"));
      users.push_back(params->Get_Value("ПользовательскиеПараметры"));
      if (name == failing) throw EBaseException("TController", "Контроллер " + name + " не выполнен", "Execute");
      return Variant();
    });
  }

  // As the engine runs a script controller: the macro by full name, [0, the parameters].
  void RunController(const std::string& node, const std::vector<std::string>& parities, ComPtr<IParamValues> params) {
    modules.Add(std::string(kBranch) + "\\" + node, SchemeControllerScript(node, parities));
    // The controller has one parameter and gets two values: the leading 0 is the slot for the
    // routine's result, and the parameters follow it.
    executor.As<IABLScriptExecutor2>()->RunMacro(std::string(kBranch) + "\\" + node,
                                                 Variant::MakeArray({int32_t{0}, params}), kAblRunMacro);
  }

  // Batch calls and controller names in the order they happened; it is not cleared between two
  // runs in one test.
  std::vector<std::string> log;
  // Filled together with users, so the same index in both belongs to the same controller call.
  std::vector<Variant> pools;
  std::vector<Variant> users;
  // Full name of the controller that is to fail, including the "Контроллер" ending that the script
  // appends to the parity.
  std::string failing;
};

}  // namespace

// Сумма returns an empty text, so the formula's only trace is the row it adds. The field "Итого"
// in that row comes from the global variable set before the formula ran.
TEST_F(AblFormulaCompile, AGroupingWritesItsOperationAndCompilesToNothing) {
  EXPECT_EQ(Compile("Сумма(\"Доходы\", \"Сумма\")"), "");
  EXPECT_THAT(operations->rows, ElementsAre("Итого|1|Доходы|Сумма"));
}

// Поле returns the name it is given and reports it to the descriptions, so the log also shows that
// the operands are evaluated from left to right. No grouping is called, hence no operations.
TEST_F(AblFormulaCompile, AnExpressionCompilesToItsTextAndSeesTheFieldDescriptions) {
  auto descriptions = MakeCom<TRecorder>();
  EXPECT_EQ(Compile("Поле(\"Цена\") + \"*\" + Поле(\"Количество\")", descriptions.As<IDispatch>()), "Цена*Количество");
  EXPECT_THAT(descriptions->log, ElementsAre("Цена", "Количество"));
  EXPECT_TRUE(operations->rows.empty());
}

// After the replacement the three-argument call fails, as the older routine takes two, and the
// handler's two-argument call succeeds. The " (старая)" ending proves which library ran; without a
// fresh read of the module the second row would lack it.
TEST_F(AblFormulaCompile, TheOlderLibraryIsReachedThroughTheFallback) {
  EXPECT_EQ(Compile("Сумма(\"Доходы\", \"Сумма\")"), "");
  modules.Add("\\Макросы\\КомпиляцияФормул.abl", kOlderFormulaModule);
  EXPECT_EQ(Compile("Сумма(\"Расходы\", \"Сумма\")"), "") << "a changed module is read again";
  EXPECT_THAT(operations->rows, ElementsAre("Итого|1|Доходы|Сумма", "Итого (старая)|1|Расходы|Сумма"));
}

TEST_F(AblFormulaCompile, AFaultyFormulaNamesTheCompileRoutineAndLine) {
  const EAblRuntimeError e = Caught<EAblRuntimeError>([&] { Compile("Сумма(\"Доходы\", \"Сумма\", \"Лишнее\")"); });
  EXPECT_EQ(e.Routine(), "КомпиляцияФормул");
  EXPECT_EQ(e.Line(), 7);
  EXPECT_THAT(e.Detail(), HasSubstr("Неверное число аргументов при вызове \"Сумма\""));
  EXPECT_THAT(Caught<EAblSyntaxError>([&] { Compile("Сумма(\"Доходы\", )"); }).Line(), 7);
}

// The user parameters are compared as interface values, so the script must hand on the caller's
// own object.
TEST_F(AblSchemeController, CallsEveryParityInOneChangeBatch) {
  auto params = MakeCom<TParamValues>();
  auto user = MakeCom<TParamValues>();
  params->Set_Value("ПользовательскиеПараметры", Variant(user.As<IParamValues>()));
  RunController("БюджетКонтроллер", {"Импорт.Доходы", "Импорт.Расходы"}, params);

  EXPECT_THAT(log, ElementsAre("начать", "Импорт.ДоходыКонтроллер", "Импорт.РасходыКонтроллер", "завершить"));
  ASSERT_EQ(pools.size(), 2u);
  ASSERT_TRUE(pools[0].AsInterface<IStringKeyMap>()) << "the pool is a map of objects by string key";
  EXPECT_EQ(pools[0], pools[1]) << "every parity fills the same pool";
  EXPECT_EQ(users[0], Variant(user.As<IParamValues>())) << "the caller's user parameters are passed on";
}

// The empty scheme calls no controller, so the single entry in users comes from the second run,
// and it must be a usable collection although the caller gave none.
TEST_F(AblSchemeController, WithoutUserParametersAFreshCollectionIsPassed) {
  RunController("Пустая", {}, MakeCom<TParamValues>());
  EXPECT_THAT(log, ElementsAre("начать", "завершить")) << "an empty scheme still opens and closes the batch";
  RunController("Одна", {"А"}, MakeCom<TParamValues>());
  ASSERT_EQ(users.size(), 1u);
  EXPECT_TRUE(users[0].AsInterface<IParamValues>());
}

// The first parity succeeds, the second fails and the third is never called, yet "завершить" is
// logged. The host's exception reaches the caller as a script error that carries the position of
// the call and keeps the original message as its detail.
TEST_F(AblSchemeController, AFailingParityStillClosesTheBatchAndReachesTheCaller) {
  failing = "Б.ВтораяКонтроллер";
  const EAblRuntimeError e = Caught<EAblRuntimeError>([&] {
    RunController("Схема", {"А.Первая", "Б.Вторая", "В.Третья"}, MakeCom<TParamValues>());
  });
  EXPECT_THAT(log, ElementsAre("начать", "А.ПерваяКонтроллер", "Б.ВтораяКонтроллер", "завершить"));
  EXPECT_EQ(e.Routine(), "Схема");
  EXPECT_EQ(e.Module(), std::string(kBranch) + "\\Схема");
  EXPECT_EQ(e.Line(), 8 + 15 + 4 + 4) << "the second parity's call line, counted over CR line ends";
  EXPECT_EQ(e.Detail(), "Контроллер Б.ВтораяКонтроллер не выполнен");
}

TEST_F(AblExecutor, MacrosAreLoadedSelectedRunAndEdited) {
  modules.Add("Бюджет\\Макросы\\Набор",
              "Первая(А: целое): целое;\nначало\n  Результат := А + 1;\nконец;\n"
              "Вторая(А: целое): целое;\nначало\n  Результат := А * 10;\nконец.");
  // The folder ends with a separator and the name differs in case from the stored one; both must
  // still find the module.
  executor->LoadMacro("Бюджет\\Макросы\\", "набор");
  executor->SetParams(Variant::MakeArray({int32_t{4}}));
  // With no routine selected the last one starts, so 4 * 10 gives 40. After the selection below,
  // the same parameters give 4 + 1 = 5.
  executor->Run(armNormal);
  EXPECT_EQ(executor->GetResult().AsInt32(), 40);
  executor->SelectMacro("Первая");
  executor->Run(armNormal);
  EXPECT_EQ(executor->GetResult().AsInt32(), 5);

  std::vector<std::string> shown;
  executor->SetMacroEditor([&](const std::string& name, const std::string& text) { shown = {name, text}; });
  executor->EditMacro(kAblEditMacro);
  ASSERT_EQ(shown.size(), 2u);
  // The editor gets the name as LoadMacro was given it, in lower case, not as the module was
  // stored.
  EXPECT_EQ(shown[0], "Бюджет\\Макросы\\набор");
  EXPECT_THAT(shown[1], HasSubstr("Вторая(А: целое)"));
  EXPECT_THROW(executor->EditMacro(2), EIllegalArgumentException);

  // Reset drops the loaded script, so a run must fail instead of repeating the last macro.
  executor->Reset();
  EXPECT_THAT(Caught<EBaseException>([&] { executor->Run(armNormal); }).Message(), HasSubstr("не задан"));
  EXPECT_THAT(Caught<EBaseException>([&] { executor->LoadMacro("Бюджет", "Нет"); }).Message(),
              HasSubstr("Макрос \"Бюджет\\Нет\" не найден"));
  EXPECT_THROW(executor->SetParams("не массив"), EIllegalArgumentException);
}

TEST_F(AblExecutor, AMacroWithSyntaxErrorsCanStillBeOpenedForEditing) {
  modules.Add("Бюджет\\Сломанный", "Макрос(\nначало");
  std::string shownText;
  executor->SetMacroEditor([&](const std::string&, const std::string& text) { shownText = text; });
  // Loading must not compile the text, or a broken macro could never be opened and mended; the
  // syntax error appears only at Run.
  executor->LoadMacro("Бюджет", "Сломанный");
  executor->EditMacro(kAblEditMacro);
  EXPECT_EQ(shownText, "Макрос(\nначало");
  EXPECT_THROW(executor->Run(armNormal), EAblSyntaxError);
}

TEST_F(AblExecutor, HostRoutinesAddedLaterReachScriptsCompiledAgain) {
  executor->AddRoutine("Ответ", 0, 0, [](std::span<Variant>) { return Variant(int32_t{1}); });
  EXPECT_EQ(Eval("Ответ").AsInt32(), 1);
  // The script text is the same both times, so a program kept by its text alone would still answer
  // 1.
  executor->AddRoutine("Ответ", 0, 0, [](std::span<Variant>) { return Variant(int32_t{2}); });
  EXPECT_EQ(Eval("Ответ").AsInt32(), 2) << "a kept program must not call the replaced routine";
}
