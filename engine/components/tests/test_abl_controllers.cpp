// Script controllers and their delegate over macros of the host's settings registry: what a
// definition makes of a controller, how a macro answers an event, and the delegate's rounds.

#include <gmock/gmock.h>

#include "engine/components/tests/uScriptHostTest.h"
#include "engine/components/uAblControllers.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uAblErrors.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/orvanta/uInterfaceCollections.h"

using namespace mv;
using namespace mv::scripttest;
using mv::testing::MakeController;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A parameter definition kept wholly in the entity's attributes: setters write under a Russian
// attribute name and getters read the same name back, so the two spellings must agree.
class TParamDef : public ComImplements<TAbstractEntity, IControllerParamDef> {
 public:
  TParamDef(const std::string& name, int32_t direction) {
    Set_Name(name);
    Set_Direction(direction);
  }
  std::string Get_Name() override { return Text("Наименование"); }
  void Set_Name(const std::string& name) override { Set_AttributeValue("Наименование", name); }
  std::string Get_TypeName() override { return Text("Тип"); }
  void Set_TypeName(const std::string& typeName) override { Set_AttributeValue("Тип", typeName); }
  int32_t Get_Direction() override { return Integer("Направление"); }
  void Set_Direction(int32_t direction) override { Set_AttributeValue("Направление", direction); }
  std::string Get_DefaultValue() override { return Text("ПоУмолчанию"); }
  void Set_DefaultValue(const std::string& value) override { Set_AttributeValue("ПоУмолчанию", value); }
  // Kept as 1 or 0 in the attribute, though any number other than zero reads as true.
  bool Get_Required() override { return Integer("Обязательный") != 0; }
  void Set_Required(bool required) override { Set_AttributeValue("Обязательный", required ? 1 : 0); }
};

struct TParam {
  std::string name;
  int32_t direction;
};

// A script controller's definition built in memory, without a stored description. Name and debug
// mode are attributes, while the parameters live in a list of their own.
class TScriptControllerDef : public ComImplements<TAbstractEntity, IABLControllerDef> {
 public:
  TScriptControllerDef(const std::string& name, const std::vector<TParam>& params, int32_t debug = 0)
      : params_(MakeCom<TArrayList>()) {
    Set_Name(name);
    Set_AttributeValue("Отладка", debug);
    // Parameters are added in the order given; the expected output names in the first test follow
    // that order.
    for (const auto& param : params) params_->Add(MakeCom<TParamDef>(param.name, param.direction));
  }
  std::string Get_Name() override { return Text("Наименование"); }
  void Set_Name(const std::string& name) override { Set_AttributeValue("Наименование", name); }
  ComPtr<IList> Get_Params() override { return params_; }
  int32_t Get_Debug() override { return Integer("Отладка"); }

 private:
  ComPtr<IList> params_;
};

// Shortcut for tests that don't care about debugging: the definition keeps the default debug value
// 0.
ComPtr<TABLController> FromDefinition(const std::string& name, const std::vector<TParam>& params) {
  return MakeCom<TABLController>(MakeCom<TScriptControllerDef>(name, params).Get());
}

using ScriptControllers = ScriptHostTest;

}  // namespace

// The last dot of the name divides branch from macro, and the dots before it become backslashes
// under the common controllers branch. "Платформа.Слои.Пересчет" gives the macro "Пересчет" in
// "...\Платформа\Слои", while a name without dots sits directly in the common branch.
TEST(ScriptControllerNames, ADefinitionNamesTheMacroItsOutputsAndDebugMode) {
  struct Case {
    std::string name;
    std::vector<TParam> params;
    int32_t debug;
    std::string branch;
    std::string macro;
    std::vector<std::string> outputs;
  };
  // The first case has one parameter of each direction: pdOut and pdInOut count as outputs, pdIn
  // does not. The last case has debug value 2, to show that any nonzero value switches debugging
  // on and not just 1.
  const Case cases[] = {
      {"Платформа.Слои.Пересчет",
       {{"Слой", pdIn}, {"Результат", pdOut}, {"Фильтр", pdInOut}},
       0,
       "%root%\\Объекты\\Контроллеры\\Платформа\\Слои",
       "Пересчет",
       {"Результат", "Фильтр"}},
      {"Одиночка", {}, 1, "%root%\\Объекты\\Контроллеры", "Одиночка", {}},
      {"Ввод.Только", {{"А", pdIn}, {"Б", pdIn}}, 2, "%root%\\Объекты\\Контроллеры\\Ввод", "Только", {}},
  };
  for (const auto& c : cases) {
    auto controller = MakeCom<TABLController>(MakeCom<TScriptControllerDef>(c.name, c.params, c.debug).Get());
    EXPECT_EQ(controller->Branch(), c.branch) << c.name;
    EXPECT_EQ(controller->MacroName(), c.macro) << c.name;
    EXPECT_EQ(controller->OutputParamNames(), c.outputs) << c.name;
    EXPECT_EQ(controller->Debug(), c.debug != 0) << c.name;
  }
  // A controller can't be made without a definition: the constructor itself throws, not the first
  // call.
  EXPECT_THROW(MakeCom<TABLController>(nullptr), EIllegalArgumentException);
}

TEST(ScriptControllerNames, ABranchLosesOneTrailingBackslashAndOutputsAreACommaText) {
  // Unescaped, the branch ends in two backslashes and keeps one of them. In the output list the
  // blanks around names are trimmed, and the empty piece after the last comma makes no name.
  auto controller = MakeCom<TABLController>("Бюджет\\Макросы\\\\", " Сумма , Итог,", "Макрос");
  EXPECT_EQ(controller->Branch(), "Бюджет\\Макросы\\");
  EXPECT_THAT(controller->OutputParamNames(), ElementsAre("Сумма", "Итог"));
  EXPECT_FALSE(controller->Debug());
  // Setting the names replaces the whole list and does not add to it; an empty text leaves no
  // outputs.
  controller->SetOutputParamNames("Остаток");
  EXPECT_THAT(controller->OutputParamNames(), ElementsAre("Остаток"));
  controller->SetOutputParamNames("");
  EXPECT_TRUE(controller->OutputParamNames().empty());
}

TEST(ScriptControllerNames, AnyEventOfAScriptControllerCallsItsListenersDirectly) {
  auto controller = MakeCom<TABLController>("Бюджет", "", "Макрос");
  int calls = 0;
  controller->ConnectController("ЛюбоеСобытие", MakeController([&](IParamValues*) { ++calls; }));
  // Fired in lower case although connected in mixed case: event names match regardless of case.
  // Null parameters do no harm here because the listener never reads them.
  controller->FireEvent("любоесобытие", nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(dynamic_cast<TDirectControllerDelegate*>(controller->FindDelegate("ЛюбоеСобытие").Get()));
}

// The whole path from event to macro: the definition's dotted name must lead to the very branch
// and macro stored here, or the event would find nothing to run.
TEST_F(ScriptControllers, AMacroOfTheRegistryAnswersAnEventOfAnEventedObject) {
  StoreMacro("%root%\\Объекты\\Контроллеры\\Тест\\Цепочка", "Сложить",
             "Сложить(Параметры: IVariables);\n"
             "начало\n"
             "  Параметры.Значение(\"Сумма\") := Параметры.Значение(\"А\") + Параметры.Значение(\"Б\");\n"
             "  Параметры.Значение(\"А\") := 0;\n"
             "конец.");
  auto layer = MakeCom<TEventedObject>();
  layer->ConnectController("ПриРасчете",
                           FromDefinition("Тест.Цепочка.Сложить", {{"А", pdIn}, {"Б", pdIn}, {"Сумма", pdOut}}));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("А", int32_t{2});
  params->Set_Value("Б", int32_t{3});
  layer->FireEvent("ПриРасчете", params.Get());

  EXPECT_EQ(params->Get_Value("Сумма"), Variant(int32_t{5}));
  EXPECT_EQ(params->Get_Value("А"), Variant(int32_t{2})) << "an input the script changed is not copied back";
  // The entry through which a script sees its controller is not left behind in the event's
  // parameters.
  EXPECT_FALSE(params->HasValue("$Controller"));
}

// The six outputs each stand for a case of copying back: an object, a computed text, a collection
// changed in place, a collection replaced by another, a value left alone and a name never set.
TEST_F(ScriptControllers, TheScriptSeesItselfAndEveryParameterAndOutputsComeBackAsNewValues) {
  StoreMacro("%root%\\Тест\\Видимость", "Смотреть",
             "Смотреть(Параметры: IVariables);\n"
             "переменные Вложенные: IVariables;\n"
             "начало\n"
             "  Параметры.Значение(\"Сам\") := Параметры.Значение(\"$Controller\");\n"
             "  Вложенные := Параметры.Значение(\"Вложенные\");\n"
             "  Параметры.Значение(\"Итог\") := Параметры.Значение(\"Текст\") + Вложенные.Значение(\"Икс\");\n"
             "  Вложенные.Значение(\"Новое\") := 1;\n"
             "  Параметры.Значение(\"Замена\") := Параметры.Значение(\"Другие\");\n"
             "конец.");
  // The branch is given with a trailing backslash, which the constructor drops, so it still meets
  // the macro stored without one.
  auto controller = MakeCom<TABLController>("%root%\\Тест\\Видимость\\",
                                            "Сам,Итог,Вложенные,Замена,Неизменный,Отсутствующий", "Смотреть");
  auto nested = MakeCom<TParamValues>();
  nested->Set_Value("Икс", "б");
  auto replaced = MakeCom<TParamValues>();
  replaced->Set_Value("Старое", "с");
  auto others = MakeCom<TParamValues>();
  others->Set_Value("Игрек", 2);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Текст", "а");
  params->Set_Value("Вложенные", Variant(nested.As<IParamValues>()));
  params->Set_Value("Замена", Variant(replaced.As<IParamValues>()));
  // "Другие" is not in the output list; it only serves the script as the source for "Замена".
  params->Set_Value("Другие", Variant(others.As<IParamValues>()));
  params->Set_Value("Неизменный", int32_t{7});
  controller->Execute(params.Get());

  // Compares object identity, so a copy or a wrapper of the controller would not pass.
  EXPECT_TRUE(SameObject(params->Get_AsItf("Сам").Get(), static_cast<IController*>(controller.Get())))
      << "\"$Controller\" is the script controller itself";
  // "а" from the parameters and "б" from the nested collection, which shows that the script can
  // read inside nested collections too.
  EXPECT_EQ(params->Get_AsString("Итог"), "аб");
  auto nestedBack = params->Get_Value("Вложенные").AsInterface<IParamValues>();
  ASSERT_TRUE(nestedBack);
  EXPECT_FALSE(SameObject(nestedBack.Get(), nested.Get())) << "an output comes back as a new value";
  EXPECT_EQ(nestedBack->Get_Value("Новое"), Variant(int32_t{1}));
  EXPECT_FALSE(nested->HasValue("Новое")) << "the caller's own collection stays as it was";
  // Merging would have left both "Старое" and "Игрек". Only "Игрек" is expected in the returned
  // value, and the collection passed in still holds just "Старое".
  auto replacement = params->Get_Value("Замена").AsInterface<IParamValues>();
  ASSERT_TRUE(replacement);
  EXPECT_EQ(replacement->Names(), std::vector<std::string>{"Игрек"}) << "assigned, not merged into the old one";
  EXPECT_EQ(replaced->Names(), std::vector<std::string>{"Старое"});
  EXPECT_EQ(params->Get_Value("Неизменный"), Variant(int32_t{7})) << "an output the script left alone";
  EXPECT_FALSE(params->HasValue("Отсутствующий")) << "an output nobody set stays unset";
}

// Both refusals come before the macro could matter: its body is empty, so the errors can only
// arise from handling the parameters.
TEST_F(ScriptControllers, ACallWithoutParametersOrWithACollectionHoldingItselfIsRefused) {
  StoreMacro("%root%\\Тест\\Пусто", "Ничего", "Ничего(П: IVariables);\nначало\nконец.");
  auto controller = MakeCom<TABLController>("%root%\\Тест\\Пусто", "Итог", "Ничего");
  EXPECT_EQ(Caught<EIllegalArgumentException>([&] { controller->Execute(nullptr); }).Message(),
            "Не передана коллекция параметров вызова скрипта");

  // The collections refuse to hold themselves; an interface map between them does not.
  auto params = MakeCom<TParamValues>();
  // Builds the ring params -> "Внутри" -> inner -> "Снаружи" -> params. The message names the
  // steps that lead back to the start, joined by a dot.
  auto inner = MakeCom<TInterfaceMap>();
  params->Set_Value("Внутри", Variant(inner.As<IInterfaceMap>()));
  inner->Put("Снаружи", params.As<IUnknown>());
  EXPECT_EQ(Caught<EBaseException>([&] { controller->Execute(params.Get()); }).Message(),
            "Коллекция значений содержит саму себя: Внутри.Снаружи");
  // Breaks the ring by hand; otherwise the two counted references would keep both collections
  // alive after the test.
  inner->Clear();
}

// Three failures in turn: an error inside the macro, a macro that does not exist and a host
// without a project. The last must stay last, because unbinding the project takes the registry
// away from the other two.
TEST_F(ScriptControllers, FailuresOfTheScriptHostReachTheCallerWithoutCopyingOutputsBack) {
  // The output is written before the failing statement, so a copy made in spite of the error would
  // show up as "наполовину" in the caller's parameters.
  StoreMacro("%root%\\Тест\\Сбой", "Упасть",
             "Упасть(Параметры: IVariables);\n"
             "начало\n"
             "  Параметры.Значение(\"Итог\") := \"наполовину\";\n"
             "  Параметры.Значение(\"Нет\").Сделать;\n"
             "конец.");
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Итог", "исходный");

  const EAblRuntimeError failed = Caught<EAblRuntimeError>(
      [&] { MakeCom<TABLController>("%root%\\Тест\\Сбой", "Итог", "Упасть")->Execute(params.Get()); });
  EXPECT_EQ(failed.Routine(), "Упасть");
  // The module name is the branch with %root% expanded to "Бюджет", followed by the macro's name.
  EXPECT_EQ(failed.Module(), "Бюджет\\Тест\\Сбой\\Упасть");
  EXPECT_EQ(failed.Line(), 4);
  EXPECT_EQ(params->Get_AsString("Итог"), "исходный");

  EXPECT_THAT(Caught<EBaseException>([&] {
                MakeCom<TABLController>("%root%\\Тест\\Сбой", "", "Нет")->Execute(params.Get());
              }).Message(),
              HasSubstr("Макрос \"Бюджет\\Тест\\Сбой\\Нет\" не найден"));
  UnbindProject();
  EXPECT_THAT(Caught<EBaseException>([&] {
                MakeCom<TABLController>("%root%\\Тест\\Сбой", "", "Упасть")->Execute(params.Get());
              }).Message(),
              HasSubstr("uProjectUtils.ExecABL: Не могу получить интерфейс IABLScriptExecutor"));
}

// No macro is stored and the project is unbound, and the test before shows that such a call throws
// elsewhere. Returning quietly with "Итог" unchanged therefore means that the controller stopped
// before looking for either.
TEST_F(ScriptControllers, NothingRunsOnTheRemoteWorkplaceServer) {
  UnbindProject();  // a run would fail without a project
  SystemProperties().Set("ТипСистемы", "СерверУРМ");
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Итог", "исходный");
  MakeCom<TABLController>("%root%\\Тест\\Сбой", "Итог", "Упасть")->Execute(params.Get());
  EXPECT_EQ(params->Get_AsString("Итог"), "исходный");
}

// --- the delegate ---

namespace {

// A macro that appends its mark to "Журнал", counts itself in "Счет" and leaves its mark in
// "Личное", which the delegate does not give back.
std::string MarkingMacro(const std::string& name, const std::string& mark) {
  // The name must be the routine's own name in the text as well as the name it is stored under, so
  // callers pass it to StoreMacro and here alike. The macro reads "Журнал" and "Счет" before
  // writing them, which makes the order and number of runs visible in the result.
  return name +
         "(П: IVariables);\n"
         "начало\n"
         "  П.Значение(\"Журнал\") := П.Значение(\"Журнал\") + \"" +
         mark +
         "\";\n"
         "  П.Значение(\"Счет\") := П.Значение(\"Счет\") + 1;\n"
         "  П.Значение(\"Личное\") := \"" +
         mark +
         "\";\n"
         "конец.";
}

class ScriptControllerDelegate : public ScriptHostTest {
 protected:
  // A fresh collection for each round. "Журнал" and "Счет" need starting values because the
  // marking macros add to them; "Личное" starts with a text no macro writes, so a leak would be
  // noticed.
  static ComPtr<IParamValues> EventParams() {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Журнал", "");
    params->Set_Value("Счет", int32_t{0});
    params->Set_Value("Личное", "исходное");
    return params;
  }
};

}  // namespace

// The delegate collects its macros when it is made and Perform runs them one after another over
// the same event parameters.
TEST_F(ScriptControllerDelegate, RunsEveryMacroOfItsBranchAndCopiesOutputsBackAfterEach) {
  const std::string branch = "%root%\\Тест\\Делегат\\Панель";
  // Stored with "Б2" first, while the expected journal is "АБ": the round does not follow the
  // order of storing.
  StoreMacro(branch, "Б2", MarkingMacro("Б2", "Б"));
  StoreMacro(branch, "А1", MarkingMacro("А1", "А"));
  // A node with a plain value beside the macros. The count of two listeners below shows that it is
  // passed over.
  project_->Root()->CreateNode(ExpandRootMacro(branch) + "\\Настройка")->SetValue(Variant("не макрос"));
  auto delegate = MakeCom<TABLControllerDelegate>("ПриИзменении", "Журнал, Счет", branch);
  StoreMacro(branch, "В3", MarkingMacro("В3", "В"));

  EXPECT_EQ(delegate->Get_EventName(), "ПриИзменении");
  ASSERT_EQ(delegate->ListenerCount(), 2) << "one listener per macro; the macro added later is not seen";
  ComPtr<IParamValues> params = EventParams();
  delegate->Perform(params.Get());
  EXPECT_EQ(params->Get_AsString("Журнал"), "АБ") << "the branch's order; each sees the outputs before it";
  // 0, then 1, then 2: the second macro could not reach 2 unless the first one's output had been
  // copied back before it started.
  EXPECT_EQ(params->Get_AsInteger("Счет"), 2);
  EXPECT_EQ(params->Get_AsString("Личное"), "исходное") << "what is not an output stays the event's";
}

TEST_F(ScriptControllerDelegate, AnEmptyBranchOrADisabledDelegatePerformsNothing) {
  const std::string branch = "%root%\\Тест\\Делегат\\Отключаемый";
  StoreMacro(branch, "А1", MarkingMacro("А1", "А"));
  // The first branch does not exist; the second exists but holds its macro one level deeper. Both
  // give no listeners, so the delegate does not descend into branches below its own.
  for (const char* empty : {"%root%\\Тест\\Делегат\\Нет", "%root%\\Тест\\Делегат"}) {
    auto none = MakeCom<TABLControllerDelegate>("Событие", "Журнал", empty);
    EXPECT_EQ(none->ListenerCount(), 0) << empty;
    ComPtr<IParamValues> params = EventParams();
    none->Perform(params.Get());
    EXPECT_EQ(params->Get_AsString("Журнал"), "") << empty;
  }

  auto delegate = MakeCom<TABLControllerDelegate>("Событие", "Журнал", branch);
  // Disabling is checked at each Perform and keeps the listeners, so the same delegate works again
  // once enabled, with no need to build it anew.
  delegate->Set_Disabled(true);
  ComPtr<IParamValues> params = EventParams();
  delegate->Perform(params.Get());
  EXPECT_EQ(params->Get_AsString("Журнал"), "");
  delegate->Set_Disabled(false);
  delegate->Perform(params.Get());
  EXPECT_EQ(params->Get_AsString("Журнал"), "А");
}

// The macro never assigns "Контекст"; it only changes the collection found there. The change still
// arrives, because an output is copied back with its contents as the script left them.
TEST_F(ScriptControllerDelegate, OutputsReplaceTheEventsCollectionsWithoutChangingThem) {
  const std::string branch = "%root%\\Тест\\Делегат\\Коллекции";
  StoreMacro(branch, "А1",
             "А1(П: IVariables);\n"
             "переменные К: IVariables;\n"
             "начало\n"
             "  К := П.Значение(\"Контекст\");\n"
             "  К.Значение(\"Новое\") := 1;\n"
             "конец.");
  auto delegate = MakeCom<TABLControllerDelegate>("Событие", "Контекст", branch);
  auto context = MakeCom<TParamValues>();
  context->Set_Value("Год", 2025);
  ComPtr<IParamValues> params = EventParams();
  params->Set_Value("Контекст", Variant(context.As<IParamValues>()));
  delegate->Perform(params.Get());
  auto back = params->Get_Value("Контекст").AsInterface<IParamValues>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Get_Value("Новое"), Variant(int32_t{1}));
  // "Год" comes back beside "Новое": the script worked on a full copy of the collection, not on an
  // empty one.
  EXPECT_EQ(back->Get_Value("Год"), Variant(int32_t{2025}));
  EXPECT_FALSE(context->HasValue("Новое")) << "the event's own collection is not changed";
  // The delegate refuses a missing collection with the same message as a single script controller.
  EXPECT_EQ(Caught<EIllegalArgumentException>([&] { delegate->Perform(nullptr); }).Message(),
            "Не передана коллекция параметров вызова скрипта");
}

// Outputs are copied after each macro, so a failure does not undo the macros before it. "А1"
// leaves "А" and 1, "Б2" has already made "АБ" among its own values when it fails, and "В3" would
// have raised the count to 2 had it run.
TEST_F(ScriptControllerDelegate, AFailingMacroEndsTheRoundWithoutItsOutputs) {
  const std::string branch = "%root%\\Тест\\Делегат\\Сбой";
  StoreMacro(branch, "А1", MarkingMacro("А1", "А"));
  StoreMacro(branch, "Б2",
             "Б2(П: IVariables);\n"
             "начало\n"
             "  П.Значение(\"Журнал\") := П.Значение(\"Журнал\") + \"Б\";\n"
             "  П.Значение(\"Нет\").Сделать;\n"
             "конец.");
  StoreMacro(branch, "В3", MarkingMacro("В3", "В"));
  auto delegate = MakeCom<TABLControllerDelegate>("Событие", "Журнал,Счет", branch);
  ComPtr<IParamValues> params = EventParams();

  EXPECT_EQ(Caught<EAblRuntimeError>([&] { delegate->Perform(params.Get()); }).Routine(), "Б2");
  EXPECT_EQ(params->Get_AsString("Журнал"), "А") << "the failing macro's outputs are not copied; later ones do not run";
  EXPECT_EQ(params->Get_AsInteger("Счет"), 1);
}
