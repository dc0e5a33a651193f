// Layer script hooks: scripts of a layer's registry folders restrict it and pass its parameters.

#include <gmock/gmock.h>

#include "controllers/uLayerHelpers.h"
#include "controllers/uLayerScriptHooks.h"
#include "engine/components/uAssignParamsDelegate.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

// The script creates only DOCS itself; Layers and LayerFields must already exist when it runs. The
// alias 'Док' given to layer 20 is also the folder name in both registry paths below, so the two
// have to change together.
constexpr const char* kFixture = R"(
CREATE TABLE DOCS (ID INTEGER NOT NULL PRIMARY KEY, ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (20, 'Документы', 'DOCS', 'Док');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (201, 20, 'ID', 'ID', 1, 0, 0, 1);
)";

// The controllers get this path as it stands, while the tests create the nodes under "Бюджет\", so
// the lookup must supply that root.
constexpr const char* kConditions = "Ресурсы\\Макросы\\Слои\\Док\\ОбработкаОграничений";
constexpr const char* kPassing = "Ресурсы\\Макросы\\Слои\\Док\\ПередачаОграничений";

// A restriction script answering `answer` (an expression over its parameters П, К, ДляЗапроса).
std::string ConditionScript(const std::string& answer) {
  // `answer` is pasted in unquoted, so a string answer has to bring its own quotes, and "nil"
  // makes a script that runs but gives no condition.
  return "Огр(П: IVariables; К: вариант; ДляЗапроса: целое): вариант;\nначало\n  Результат := " + answer +
         ";\nконец.";
}

// The project's registry and script executor, remembering the run modes asked for.
class TRecordingEngine : public ComImplements<ComObjectRoot, IRegistry, IABLScriptExecutor> {
 public:
  // The executor is queried from the member project_, because the parameter is empty once it has
  // been moved from. This relies on project_ being declared before executor_, since members are
  // initialised in declaration order.
  explicit TRecordingEngine(ComPtr<THostProject> project)
      : project_(std::move(project)), executor_(QueryAs<IABLScriptExecutor>(static_cast<IRegistry*>(project_.Get()))) {}
  ComPtr<IRegistryNode> Root() override { return project_->Root(); }
  void SetParams(const Variant& params) override { executor_->SetParams(params); }
  Variant GetParams() override { return executor_->GetParams(); }
  void SetScriptText(const std::string& text) override { executor_->SetScriptText(text); }
  void LoadMacro(const std::string& path, const std::string& name) override { executor_->LoadMacro(path, name); }
  void SelectMacro(const std::string& routine) override { executor_->SelectMacro(routine); }
  void Run(int32_t mode) override {
    // Recorded before the call is forwarded, so a run that throws is still listed.
    modes.push_back(mode);
    executor_->Run(mode);
  }
  Variant GetResult() override { return executor_->GetResult(); }
  void Reset() override { executor_->Reset(); }
  void EditMacro(int32_t mode) override { executor_->EditMacro(mode); }

  std::vector<int32_t> modes;

 private:
  ComPtr<THostProject> project_;
  ComPtr<IABLScriptExecutor> executor_;
};

class ScriptHooks : public ::testing::Test {
 protected:
  // The engine and the manager both work on this one project, so nodes a test adds through
  // project_ are visible to the scripts' engine. The constructor must exist before the two
  // Condition calls that use it.
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_, "tester", dialogs_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    engine_ = MakeCom<TRecordingEngine>(project_);
    constructor_ = ConditionConstructor();
    a_ = Condition("А", 1);
    b_ = Condition("Б", 2);
  }
  void TearDown() override {
    // The fixture's fields live on until the fixture is destroyed, which is after TearDown, so the
    // manager is released by hand before the globals are freed.
    manager_.Reset();
    FreeGlobalVars();
  }

  // Storing under a name already used replaces the earlier text, which the loop over wrong answers
  // relies on. The rvtMacro type is what marks the node as a script: a node given only a value is
  // passed over.
  void StoreScript(const std::string& folder, const std::string& name, const std::string& text) {
    ComPtr<IRegistryNode> node = project_->Root()->CreateNode("Бюджет\\" + folder + "\\" + name);
    node->SetValueType(rvtMacro);
    node->SetValue(Variant(text));
  }
  ComPtr<IDocCondition> Condition(const char* field, int32_t value) {
    return constructor_->CreateCondition(coEqual, {Variant(constructor_->CreateFieldOperand(field)), Variant(value)});
  }
  // The condition of the restriction scripts for a request whose context holds "А" and "Б".
  ComPtr<IDocCondition> AskScripts() {
    ComPtr<IVariables> context = CoVariables::Create();
    context->Set("А", Variant(a_));
    context->Set("Б", Variant(b_));
    // The last argument reaches the scripts as ДляЗапроса; 1 means the condition is meant for the
    // query.
    auto event = MakeCom<TConditionEvent>(nullptr, context, 1);
    // A new controller is made for each request, so nothing held by an earlier one can hide nodes
    // added between two calls.
    return MakeCom<TABLConditionController>(engine_, kConditions)->GetCondition(event.Get());
  }

  // Declared first and therefore destroyed last, after the project and the engine that work on it.
  TestDatabase db_{kFixture};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<TRecordingEngine> engine_;
  ComPtr<IAdvancedConditionConstructor> constructor_;
  ComPtr<IDocCondition> a_, b_;
};

TEST_F(ScriptHooks, TheAnswersOfTheFolderScriptsAreJoinedWithAnd) {
  EXPECT_FALSE(AskScripts()) << "no folder: no condition";
  project_->Root()->CreateNode(std::string("Бюджет\\") + kConditions + "\\Настройка")->SetValue(Variant("не сценарий"));
  EXPECT_FALSE(AskScripts()) << "a folder without scripts adds nothing";
  StoreScript(kConditions, "1", ConditionScript("П.Значение(\"А\")"));
  StoreScript(kConditions, "2", ConditionScript("nil"));
  StoreScript(kConditions, "3", ConditionScript("П.Значение(\"Б\")"));
  ComPtr<IDocCondition> joined = AskScripts();
  ASSERT_TRUE(joined);
  // The expected condition is a separate object, so the comparison goes by text. It names only "А"
  // and "Б": the nil of script 2 leaves no empty term between them.
  EXPECT_EQ(joined->Text(), constructor_->CreateCondition(coAnd, {Variant(a_), Variant(b_)})->Text());
  // Three entries show that the nil script was run as well, and that the two earlier requests,
  // without scripts, ran nothing.
  EXPECT_THAT(engine_->modes, ::testing::ElementsAre(armNormal, armNormal, armNormal));
}

TEST_F(ScriptHooks, AScriptAnsweringSomethingElseThanAConditionIsAnError) {
  // A number, a string and an object of another interface: the last shows that being an interface
  // is not enough, it has to be IDocCondition.
  for (const char* answer : {"5", "\"текст\"", "П"}) {
    SCOPED_TRACE(answer);
    StoreScript(kConditions, "1", ConditionScript(answer));
    try {
      AskScripts();
      FAIL() << "no error";
    } catch (const EBaseException& e) {
      EXPECT_EQ(e.Message(),
                "TABLConditionListener.GetCondition: скрипт вернул результат не того типа. Ожидается IDocCondition");
    }
  }
}

TEST_F(ScriptHooks, ScriptsSeeWhetherTheConditionIsForTheQueryAndRunTheOtherWayWhileShiftIsHeld) {
  StoreScript(kConditions, "1",
              "Огр(П: IVariables; К: вариант; ДляЗапроса: целое): вариант;\nначало\n"
              "  если ДляЗапроса = 1 тогда Результат := П.Значение(\"А\") иначе Результат := П.Значение(\"Б\");\n"
              "конец.");
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("А", Variant(a_));
  context->Set("Б", Variant(b_));
  // One controller serves both requests, so the Shift key must be read at each request and not
  // when the controller is made.
  auto controller = MakeCom<TABLConditionController>(engine_, kConditions);
  EXPECT_EQ(controller->GetCondition(MakeCom<TConditionEvent>(nullptr, context, 1).Get())->Text(), a_->Text());
  dialogs_->SetKeyDown(THostKey::Shift, true);
  // Both the flag and the key differ from the first request, but they are told apart: the text "Б"
  // follows from ДляЗапроса = 0, the mode armAlternative from Shift.
  EXPECT_EQ(controller->GetCondition(MakeCom<TConditionEvent>(nullptr, context, 0).Get())->Text(), b_->Text());
  EXPECT_THAT(engine_->modes, ::testing::ElementsAre(armNormal, armAlternative));
}

TEST_F(ScriptHooks, ScriptsBuildTheirConditionsWithTheConstructorTheyAreGiven) {
  StoreScript(kConditions, "1",
              ConditionScript("К.CreateCondition(1, К.CreateFieldOperand(\"Год\"), П.Значение(\"Год\"))"));
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("Год", Variant(int32_t{2025}));
  ComPtr<IDocCondition> condition = MakeCom<TABLConditionController>(engine_, kConditions)
                                        ->GetCondition(MakeCom<TConditionEvent>(nullptr, context, 1).Get());
  ASSERT_TRUE(condition);
  // The expected text is built with coEqual, so the test also holds the script's literal 1 to that
  // operator.
  EXPECT_EQ(condition->Text(), Condition("Год", 2025)->Text());
}

// The first script writes 7 * 5 = 35 and the second adds 1, giving 36. Run the other way round,
// the first script would overwrite the sum and leave 35, so the result proves the order.
TEST_F(ScriptHooks, PassingScriptsWriteIntoTheTargetInFolderOrder) {
  StoreScript(kPassing, "1",
              "Передать(Откуда: IVariables; Куда: IVariables; Вариант: целое);\nначало\n"
              "  Куда.Значение(\"Икс\") := Откуда.Значение(\"Икс\") * Вариант;\nконец.");
  StoreScript(kPassing, "2",
              "Добавить(Откуда: IVariables; Куда: IVariables; Вариант: целое);\nначало\n"
              "  Куда.Значение(\"Икс\") := Куда.Значение(\"Икс\") + 1;\nконец.");
  ComPtr<IVariables> source = CoVariables::Create();
  source->Set("Икс", Variant(int32_t{7}));
  auto event = MakeCom<TAssignParamsEvent>(nullptr, source, CoVariables::Create(), 5);
  auto params = MakeCom<TParamValues>();
  // The controller finds the event by this parameter name. The target variables are created inline
  // above and are reached afterwards through the event.
  params->Set_AsItf("ОписаниеПередачи", ComPtr<IAssignParamsEvent>(event.Get()));
  MakeCom<TABLAssignParamsController>(engine_, kPassing)->Execute(params.Get());
  EXPECT_EQ(event->GetTargetParams()->Get("Икс").AsInt32(), 36);
}

TEST_F(ScriptHooks, ALayerGetsTheHooksOfTheFoldersItHas) {
  // A layer without a delegate for the event counts as having no listeners, so the lambda can be
  // used before anything is connected.
  auto count = [](ILayer& layer, const char* event) {
    auto delegate = layer.Get_ConnectionPoints()->FindDelegate(event);
    return delegate ? delegate->ListenerCount() : 0;
  };
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Док"));
  // The layer may already have listeners of its own, so the checks compare with these starting
  // counts and not with zero.
  const int32_t conditions = count(*layer, "ПолучениеОграниченийДляСлоя");
  const int32_t passing = count(*layer, "ПередачаПараметров");
  ConnectLayerABLHandlers(engine_, layer.Get());
  EXPECT_EQ(count(*layer, "ПолучениеОграниченийДляСлоя"), conditions) << "no folders, no hooks";
  EXPECT_EQ(count(*layer, "ПередачаПараметров"), passing);

  // The folder is created empty: its existence is enough for a hook, whether or not it holds
  // scripts.
  project_->Root()->CreateNode(std::string("Бюджет\\") + kConditions);
  ConnectLayerABLHandlers(engine_, layer.Get());
  EXPECT_EQ(count(*layer, "ПолучениеОграниченийДляСлоя"), conditions + 1);
  EXPECT_EQ(count(*layer, "ПередачаПараметров"), passing);
  project_->Root()->CreateNode(std::string("Бюджет\\") + kPassing);
  ConnectLayerABLHandlers(engine_, layer.Get());
  EXPECT_EQ(count(*layer, "ПередачаПараметров"), passing + 1);
}

TEST_F(ScriptHooks, AnEngineWithoutAScriptExecutorIsAnError) {
  // TVariables stands in for the engine as an object that does not offer IABLScriptExecutor. The
  // listener is built outside the try block, so the error is expected from GetExecutor and not
  // from construction.
  ComPtr<IUnknown> registryOnly = MakeCom<TVariables>();
  auto listener = MakeCom<TABLAssignParamsListener>(registryOnly, kPassing, "1");
  try {
    listener->GetExecutor();
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "TABLListenerBase.GetExecutor: не могу получить интерфейс IABLScriptExecutor");
  }
}

}  // namespace
