// The script library "States": its declarations, how its calls reach documents, contexts and
// errors (and refuse other objects), and a script of the host's interpreter that makes a
// document of a layer record, records an error and runs an action.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "com/tests/uScriptLibraryTestSupport.h"
#include "com/uStatesImpl.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "workflow/states/uDocContext.h"
#include "workflow/states/uLayerStatefulDocument.h"
#include "workflow/states/uStatesWorkflowFactory.h"

using namespace mv;
using namespace mv::scripttest;

namespace {

// The trailing line break keeps the last line of one fixture apart from the first line of the next
// when several are joined with +. A file that cannot be opened raises nothing here: the stream
// stays empty and the result is a lone line break.
std::string Fixture(const char* path) {
  std::ifstream file(std::string(MV_TEST_FIXTURE_DIR) + "/" + path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str() + "\n";
}

// The fixture scheme's handler of its jump: it counts the moves.
class TCountingController : public ComImplements<TBaseObject, IController> {
 public:
  // The parameters are ignored. The test keeps its own reference to the registered instance, so it
  // can read the counter after the script has run.
  void Execute(IParamValues*) override { ++calls; }
  int calls = 0;
};

TEST(StatesLibrary, DeclaresItsClassesInTableOrder) {
  auto library = MakeCom<TStatesImpl>().As<IScriptLibrary>();
  const auto declarations = RecordDeclarations(*library);
  // Methods and parameters are filtered out, which leaves the class names in the order they were
  // declared. ElementsAre then fails on a moved class as well as on a missing one.
  std::vector<std::string> classes;
  for (const auto& d : declarations)
    if (d.kind == "class") classes.push_back(d.name);
  EXPECT_THAT(classes, ::testing::ElementsAre("", "Документ", "ОшибкаОбработкиДокумента", "КонтекстДокумента",
                                              "СхемаСостояний", "СостояниеДокумента", "ДействиеНаПереходСостояния",
                                              "ПереходСостояния"));
  // Checks by index pin the position too: a method is followed at once by its parameters. The
  // Contains checks further down only ask that a declaration is present somewhere.
  EXPECT_EQ(declarations[1], Method("СоздатьАдаптерДокумента", 1, atcVariantObject, 2, 2));
  EXPECT_EQ(declarations[2], Param("Слой", atcObject));
  EXPECT_THAT(declarations, ::testing::Contains(Method("ПолучитьДокумент", 1, 2010, 0, 0)));
  // The type number is made of two halves: 20000 in the high 16 bits and 2021 in the low ones,
  // 1310722021 together, which still fits a signed 32-bit integer. The low half is the number that
  // the parameter "Документы" is declared with.
  EXPECT_THAT(declarations, ::testing::Contains(Method("Переходы", 4, 20000 * 65536 + 2021, 0, 0)));
  EXPECT_THAT(declarations, ::testing::Contains(Param("Документы", 2021)));
  EXPECT_THAT(declarations, ::testing::Contains(Method("НачальноеСостояние", 2, 2050, 0, 0)));
}

TEST(StatesLibrary, CallsReachContextsAndErrorsAndRefuseOtherObjects) {
  auto library = MakeCom<TStatesImpl>().As<IScriptLibrary>();
  auto context = MakeCom<TStdDocContext>(MakeCom<TMemoryLayerStatefulDocument>("Заявки", 5).As<IStatefulDocument>());
  TTestCallContext call;
  call.self = context.As<IUnknown>();
  ASSERT_EQ(CallLibrary(*library, call, 4, TStatesImpl::clsDocContext).code, S_OK);
  EXPECT_EQ(call.slot.AsInt32(), 1) << "no errors yet";
  // The last argument, 2, is the one to follow: member 4 of the error object reads it back below.
  call.args = {Variant("Нет суммы"), Variant(0), Variant(2)};
  ASSERT_EQ(CallLibrary(*library, call, 3, TStatesImpl::clsDocContext).code, S_OK);
  // One call context serves the whole test, so the arguments of the previous call have to be
  // cleared before a call that takes none.
  call.args = {};
  ASSERT_EQ(CallLibrary(*library, call, 4, TStatesImpl::clsDocContext).code, S_OK);
  EXPECT_EQ(call.slot.AsInt32(), 0);

  // This is the error object held in the context's own list, not a separate one. That is why
  // setting it to ignored through the library changes what NoErrors of the context answers.
  call.self = context->Get_Errors()->Get(0);
  ASSERT_EQ(CallLibrary(*library, call, 4, TStatesImpl::clsStateError).code, S_OK);
  EXPECT_EQ(call.slot.AsInt32(), 2);
  call.args = {Variant(1)};
  ASSERT_EQ(CallLibrary(*library, call, 3, TStatesImpl::clsStateError).code, S_OK);
  EXPECT_TRUE(context->NoErrors()) << "the one error is ignored now";

  call.self = context.As<IUnknown>();
  call.args = {};
  // The document arrives in the slot and becomes the object of the next call, the way a script
  // would chain the two.
  ASSERT_EQ(CallLibrary(*library, call, 1, TStatesImpl::clsDocContext).code, S_OK);
  call.self = call.slot.AsUnknown();
  ASSERT_EQ(CallLibrary(*library, call, 3, TStatesImpl::clsDocument).code, S_OK);
  EXPECT_EQ(call.slot.AsString(), "Заявки");
  // The object is still the document from the slot. A known class with an unsuitable object fails
  // with a code, while a member number the class lacks, such as 9 below, is merely reported as not
  // handled.
  EXPECT_EQ(CallLibrary(*library, call, 1, TStatesImpl::clsDocContext).code, E_NOINTERFACE) << "a document is no context";
  EXPECT_EQ(CallLibrary(*library, call, 9, TStatesImpl::clsDocument).handled, 0);
}

TEST(StatesLibrary, AScriptMakesADocumentRecordsAnErrorAndRunsAnAction) {
  TestDatabase db(Fixture("../../../engine/components/tests/controllers_fixture.sql") +
                  Fixture("../../locks/tests/locks_fixture.sql") + Fixture("workflow_fixture.sql"));
  THostProjectOptions options;
  options.connection = db.Settings();
  options.login = "tester";
  // Each pair ties the path written in the script's include line to the name of a native library,
  // so the paths here and in the script text must agree.
  options.nativeModules = {{"\\Библиотеки\\CoreBase.lib", "CoreBase"}, {"\\Библиотеки\\States.lib", "States"}};
  auto project = MakeCom<THostProject>(std::move(options));
  mv::testing::RegisterTestUser(db);
  ComPtr<ILayersManager> manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  auto handler = MakeCom<TCountingController>();
  // The handler has to be registered before the script runs the action, since the jump finds it by
  // this name.
  ControllersFactory()->Registrator()->RegisterInstance("Тест.Состояния.Запись", handler);
  {
    auto factory = ObjectFactory()->GetFactory(kWorkflowsFactoryName);
    auto workflow = factory->GetChild("Заявка")->CreateObject("Заявка");
    ComPtr<ILayer> layer = manager->CreateLayer(Variant("Заявки"));
    layer->Open(CoVariables::Create().Get(), false);
    // The cursor is put on the first record before the script builds its document on the layer.
    // The check of DocStateRef at the end reads the same current record.
    layer->GetData()->First();
    auto context = MakeCom<TStdDocContext>(MakeCom<TMemoryLayerStatefulDocument>("Заявки", 11).As<IStatefulDocument>());

    auto executor = QueryAs<IABLScriptExecutor2>(static_cast<IRegistry*>(project.Get()));
    executor->SetScriptText(
        "включить \"\\Библиотеки\\CoreBase.lib\";\n"
        "включить \"\\Библиотеки\\States.lib\";\n"
        "П(Слой, Схема, Контекст: вариант): строка;\n"
        "переменные Д: Документ; К: КонтекстДокумента; С: СхемаСостояний; Дс: ДействиеНаПереходСостояния;\n"
        "  П2: ПереходСостояния; Сп, Ош: Список;\n"
        "начало\n"
        "  С := Схема; К := Контекст;\n"
        "  Д := СоздатьАдаптерДокумента(Слой, С);\n"
        "  Результат := Д.ПолучитьСостояние + \"/\" + Д.ПолучитьИмяКлассаДокумента;\n"
        "  К.ДобавитьОшибку(\"Нет суммы\", 0, 1);\n"
        "  Ош := К.ПолучитьСписокОшибок;\n"
        "  Результат := Результат + \"/\" + К.НетОшибок + \"/\" + Ош.Размер;\n"
        "  Дс := С.Действия.ВзятьОбъект(1);\n"
        "  П2 := Дс.ДоступныеПереходы.ВзятьОбъект(0);\n"
        "  Результат := Результат + \"/\" + Дс.Имя + \"/\" + П2.КонечноеСостояние.Имя + \"/\" + П2.ПереходДоступен;\n"
        "  Сп := СоздатьСписок;\n"
        "  Сп.Добавить(Д);\n"
        "  Дс.Выполнить(Сп);\n"
        "  Результат := Результат + \"/\" + Д.ПолучитьСостояние;\n"
        "конец.");
    // The values go by position and match the heading of the script: "Слой", "Схема", "Контекст".
    executor->SetParams(Variant::MakeArray({Variant(ComPtr<IUnknown>(layer)), Variant(workflow), Variant(context.As<IUnknown>())}));
    executor->Run(armNormal);
    // Read from the left: state 11 and class "Заявки" of the new document, 0 because an error was
    // just added, 1 error in the list, action "Подать" at index 1, the end state "Подана" of its
    // first jump, 1 for a jump that is available, and state 12 after the action.
    EXPECT_EQ(executor->GetResult().AsString(), "11/Заявки/0/1/Подать/Подана/1/12");
    EXPECT_EQ(layer->GetData()->FieldByName("DocStateRef").AsInteger(), 12) << "the layer's record moved";
    EXPECT_EQ(handler->calls, 2) << "the jump's handlers ran before and after the move";
    // The executor is reset while the layer, the workflow and the context still exist. The block
    // then releases them, and only after that go the manager, the project and the globals.
    executor->Reset();
  }
  manager.Reset();
  project.Reset();
  FreeGlobalVars();
}

}  // namespace
