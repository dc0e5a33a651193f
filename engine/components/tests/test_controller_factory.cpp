// The controller factory "System.Controllers" over controller definitions in metadata layers of a
// throw-away database (controllers_fixture.sql), with the layers manager started for a host project.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "engine/components/uProjectUtils.h"
#include "engine/components/uControllerFactory.h"
#include "engine/components/uControllersDef.h"
#include "engine/components/uCoreEntitiesDef.h"
#include "engine/components/uFormulas.h"
#include "engine/components/uPipeline2.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uHostProject.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uOrvantaExceptions.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "engine/manager/tests/uTestHostProject.h"

using namespace mv;
using mv::testing::MakeController;

namespace {

// Reads the whole file through its stream buffer, so line breaks and non-ASCII names reach the
// database as stored. A file that can't be opened gives an empty string here, and the failure
// shows up later in the tests.
std::string ReadFixture() {
  std::ifstream file(std::string(MV_TEST_FIXTURE_DIR) + "/controllers_fixture.sql");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Holds the engine for one test. Members are destroyed in reverse order of declaration, so db_
// outlives the project that was built on it, and manager_ is already released in TearDown.
class ControllerFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered before the engine starts: the factory of the engine keeps them.
    Register("Тест.Сорок", [](IParamValues* p) { p->Set_AsInteger("Итог", 40); });
    // Answers its input plus 2, or -1 when no "Вход" arrives. A pipeline that loses its parameter
    // mapping therefore ends with -1 instead of failing silently.
    Register("Тест.Плюс2", [](IParamValues* p) {
      p->Set_AsInteger("Итог", p->HasValue("Вход") ? p->Get_AsInteger("Вход") + 2 : -1);
    });
    project_ = mv::testing::TestHostProject(db_);
    // The cast picks the registry interface of the host project, which is what the manager is
    // started for.
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  // The manager goes first, while the global factories it works with still exist; FreeGlobalVars
  // then clears the global state so that the next test starts its own engine.
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }
  // Registers a ready instance rather than a class, so repeated lookups of the name hand out the
  // same object.
  static void Register(const std::string& name, std::function<void(IParamValues*)> body) {
    ControllersFactory()->Registrator()->RegisterInstance(name, MakeController(std::move(body)));
  }
  static ComPtr<IDynamicObjectFactory> Factory() { return ObjectFactory()->GetFactory(kControllersFactoryName); }
  // Finds a definition row by name and returns an empty pointer when there is none. The list is
  // fetched from the manager on each call, so a lookup after a refresh does not work on a list
  // kept from before it.
  ComPtr<IControllerDef> Definition(const std::string& name) {
    ComPtr<IUnknown> found;
    auto list = manager_->GetSystemEntityManager()->GetEntityList(kControllerDefsLayer);
    if (!list->FindByKeyFields("Наименование", Variant(name), IControllerDef::IID, found)) return {};
    return found.As<IControllerDef>();
  }

  TestDatabase db_{ReadFixture()};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

}  // namespace

// A definition row answers the interface of its own kind, and As gives an empty pointer for the
// others. Code that builds controllers can therefore tell a pipeline from a script by asking for
// the interface.
TEST_F(ControllerFactoryTest, DefinitionRowsAnswerTheirKindsInterfaces) {
  auto info = Factory().As<IFactoryMetadataSource>();
  ASSERT_TRUE(info) << "the engine registers the controller factory";
  EXPECT_EQ(info->MetadataLayerName(), kControllerDefsLayer);
  EXPECT_EQ(info->NameFieldName(), "Наименование");

  // The lower-case spelling is deliberate: other tests ask for the same row as "Тест.Конвейер",
  // and both must find it.
  auto pipeline = Definition("тест.конвейер");
  ASSERT_TRUE(pipeline);
  EXPECT_TRUE(pipeline.As<IPipelineDef>());
  EXPECT_FALSE(pipeline.As<IABLControllerDef>());
  EXPECT_TRUE(Definition("Тест.Скрипт").As<IABLControllerDef>());
  // Neither of these rows may pass for a pipeline or a script, although both are found by name.
  for (const char* plain : {"Тест.Сорок", "Тест.Странный"}) {
    EXPECT_FALSE(Definition(plain).As<IPipelineDef>()) << plain;
    EXPECT_FALSE(Definition(plain).As<IABLControllerDef>()) << plain;
  }

  ComPtr<IList> steps = pipeline.As<IPipelineDef>()->Get_Steps();
  ASSERT_EQ(steps->Size(), 2);
  auto second = steps->Get(0).As<IPipelineStepDef>();
  EXPECT_EQ(second->Get_ControllerName(), "Тест.Плюс2");
  EXPECT_EQ(second->Get_Identifier(), "второй");
  EXPECT_EQ(second->Get_Priority(), 5);
  // The setter is part of the interface, but a step read from metadata refuses to have its
  // controller changed through it.
  EXPECT_THROW(second->Set_ControllerName("x"), ENotImplemented);
  ComPtr<IList> mappings = second->Get_ParamMappings();
  ASSERT_EQ(mappings->Size(), 2);
  // Read together, the mapping says: before the step runs, its parameter "Вход" takes the value
  // "Итог" left by the step "первый". This is the link that lets the pipeline test below arrive at
  // 42.
  auto in = mappings->Get(0).As<ICallerParamMappingDef>();
  EXPECT_EQ(in->Get_ParamName(), "Вход");
  EXPECT_EQ(in->Get_SourceName(), "первый");
  EXPECT_EQ(in->Get_SourceString(), "Итог");
  EXPECT_EQ(in->Get_Direction(), pdIn);

  ComPtr<IList> params = Definition("Тест.Скрипт")->Get_Params();
  ASSERT_EQ(params->Size(), 2);
  // The direction column is not trusted to hold a valid value: a number outside the known
  // directions is brought to pdInOut instead of making the row unreadable.
  auto result = params->Get(0).As<IControllerParamDef>();
  EXPECT_EQ(result->Get_Name(), "Результат");
  EXPECT_EQ(result->Get_Direction(), pdInOut) << "a stored 7 reads 2";
  EXPECT_TRUE(result->Get_Required());
}

// Follows a pipeline from its rows to a result, then checks how long the built object lives.
TEST_F(ControllerFactoryTest, APipelineFromMetadataRunsItsStepsAndIsCachedUntilRefresh) {
  auto pipeline = CreateController("ТЕСТ.Конвейер");
  auto params = MakeCom<TParamValues>();
  // The 42 comes from the two controllers registered in SetUp: "Тест.Сорок" answers 40, the
  // mapping passes it on as "Вход", and "Тест.Плюс2" adds 2. Without the mapping the answer would
  // be -1, and with the steps swapped the 40 would not be there to read.
  pipeline->Execute(params.Get());
  EXPECT_EQ(params->Get_AsInteger("Ответ"), 42) << "\"второй\" ran after \"Первый\" and read its result";
  // What the pipeline keeps for its steps while running must not stay behind in the caller's
  // parameters.
  EXPECT_TRUE(params->Get_Value(kPipelineParamsName).IsNull());

  // The pipeline was first asked for as "ТЕСТ.Конвейер", so the cache has to ignore case as the
  // lookup does.
  EXPECT_EQ(CreateController("Тест.Конвейер").Get(), pipeline.Get()) << "cached";
  Factory().As<IRefreshable>()->Refresh();
  auto rebuilt = CreateController("Тест.Конвейер");
  // The old pipeline is still held here, so its address can't be reused and different pointers
  // really mean different objects.
  EXPECT_NE(rebuilt.Get(), pipeline.Get());
  EXPECT_EQ(CreateController("Тест.Сорок").Get(), CreateController("Тест.Сорок").Get())
      << "registered singletons survive a refresh";
}

// Here the factory itself is not refreshed. The definitions are reread behind its back in two
// ways, and it has to notice that a cached pipeline was built from rows that are gone.
TEST_F(ControllerFactoryTest, APipelineBuiltBeforeTheDefinitionsWereReadAgainIsBuiltAnew) {
  const std::function<void()> refreshes[] = {
      [&] { manager_->RefreshCache(); },
      [&] { manager_->GetSystemEntityManager().As<IRefreshable>()->Refresh(); }};
  // The second round starts from the pipeline that the first one rebuilt and cached, so both kinds
  // of refresh are tried against a filled cache.
  for (const auto& refresh : refreshes) {
    auto before = CreateController("Тест.Конвейер");
    refresh();
    auto after = CreateController("Тест.Конвейер");
    EXPECT_NE(after.Get(), before.Get()) << "its step rows went with the old definitions";
    auto params = MakeCom<TParamValues>();
    // Running the new pipeline shows that it was built from the reread rows and works, not merely
    // that it is another object.
    after->Execute(params.Get());
    EXPECT_EQ(params->Get_AsInteger("Ответ"), 42);
  }
}

// The way of asking decides how a missing controller is reported: CreateController throws
// EControllerNotRegistered, the factory's own GetChild throws EClassNotSupported, and
// FindController returns an empty pointer.
TEST_F(ControllerFactoryTest, UnknownPlainAndCyclicNamesAreRefused) {
  EXPECT_THROW(CreateController("Тест.Цикл"), EPipelineCycleDefined);
  EXPECT_THROW(CreateController("Тест.СамСебя"), EPipelineCycleDefined) << "a pipeline that is its own step";
  EXPECT_THROW(CreateController("Тест.НигдеНеЗарегистрирован"), EControllerNotRegistered);
  EXPECT_THROW(CreateController("Тест.НетТакого"), EControllerNotRegistered);
  EXPECT_THROW(Factory()->GetChild("Тест.НигдеНеЗарегистрирован"), EClassNotSupported);
  EXPECT_FALSE(FindController("Тест.Цикл.Нет"));
  // Repeats the first request of the test. Had the failed build left an object in the cache, this
  // call would return it instead of throwing.
  EXPECT_THROW(CreateController("Тест.Цикл"), EPipelineCycleDefined) << "a failed pipeline is not cached";
}

TEST_F(ControllerFactoryTest, AScriptControllerRunsItsMacroAndIsBuiltAnewOnEveryLookup) {
  // The macro's place in the registry follows from the controller's name, with the dot turned into
  // a path separator: "Тест.Скрипт" is looked up as Тест\Скрипт under the controllers folder.
  ComPtr<IRegistryNode> macro =
      project_->Root()->CreateNode(ExpandRootMacro("%root%\\Объекты\\Контроллеры\\Тест\\Скрипт"));
  macro->SetValueType(rvtMacro);
  // The script also overwrites its input "Число" with 0. That makes a careless copy-back visible:
  // if input parameters were returned too, the caller would see 0 instead of 21 below.
  macro->SetValue(Variant(std::string("Скрипт(П: IVariables);\n"
                                      "начало\n"
                                      "  П.Значение(\"Результат\") := П.Значение(\"Число\") * 2;\n"
                                      "  П.Значение(\"Число\") := 0;\n"
                                      "конец.")));
  auto first = CreateController("Тест.Скрипт");
  auto params = MakeCom<TParamValues>();
  params->Set_AsInteger("Число", 21);
  first->Execute(params.Get());
  EXPECT_EQ(params->Get_AsInteger("Результат"), 42) << "the output parameter of the definition comes back";
  EXPECT_EQ(params->Get_AsInteger("Число"), 21) << "an input parameter does not";

  // The first controller is still held, so the comparison can't be fooled by a reused address.
  // Unlike a pipeline, a script controller is not cached.
  auto second = CreateController("Тест.Скрипт");
  EXPECT_NE(first.Get(), second.Get());
}

// "Тест.Сорок" is both registered in SetUp and declared in a definition row, so it comes from two
// sources and must be merged into one entry. "Тест.Скрипт" is known from its definition alone and
// must be listed as well.
TEST_F(ControllerFactoryTest, SupportedNamesListRegisteredAndDeclaredNamesOnce) {
  const auto names = Factory()->GetSupportedClassNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Тест.Сорок"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Тест.Скрипт"), 1);
}

// The wrapper lets a controller stand in where a value parser is expected: the text goes in as
// "Значение" and the answer is read from "Результат". No engine is needed, hence the plain TEST.
TEST(ControllerToValueParserWrapper, ParsesToTheControllersResult) {
  auto answering = MakeCom<TControllerToValueParserWrapper>(MakeController([](IParamValues* p) {
    p->Set_Value("Результат", p->Get_Value("Значение").AsString() + "!");
  }));
  EXPECT_EQ(answering->Parse("сорок два", nullptr).AsString(), "сорок два!");
  // A controller that writes no result gives an empty Variant, which callers can tell from an
  // answer of empty text.
  auto silent = MakeCom<TControllerToValueParserWrapper>(MakeController([](IParamValues*) {}));
  EXPECT_TRUE(silent->Parse("x", nullptr).IsEmpty());
}

// Connections declared in metadata must be made anew for each layer that is created, without any
// call from the code that creates it.
TEST_F(ControllerFactoryTest, HandlerConnectionsFromMetadataReachEveryNewLayer) {
  std::vector<std::string> calls;
  ComPtr<ILayer> layer;
  // The handler compares with the variable layer at the time of the call, so layer must already
  // hold the new layer when its events fire. Capturing by reference makes the check follow the
  // layer of the current round.
  Register("Тест.Записать", [&](IParamValues* p) {
    calls.push_back(p->Get_Value("Откуда").AsString());
    EXPECT_EQ(p->Get_Value("Кто").AsInterface<ILayer>().Get(), layer.Get()) << "mapped from the event's \"Слой\"";
    EXPECT_FALSE(p->HasValue("Итог")) << "the disabled row connected nothing";
  });
  int fromHandbook = 0;
  Register("Тест.ИзСправочника", [&](IParamValues*) { ++fromHandbook; });
  for (int round = 0; round < 2; ++round) {
    layer = manager_->CreateLayer(Variant("Тест.Журнал"));
    // The data is opened before the calculation that raises the events checked below.
    layer->GetData()->Open();
    Variant answer;
    // This handler is connected after those from metadata and reads "Ответ" from the same event
    // parameters. It can see 42 only if the pipeline ran before it. It refers to a local of this
    // round, so the layer must not be calculated after the round ends.
    layer->ConnectController("ПослеВычисленияСлоя",
                             MakeController([&](IParamValues* p) { answer = p->Get_Value("Ответ"); }));
    layer->CalculateSimple();
    EXPECT_EQ(answer.AsInt32Or(0), 42) << "the pipeline connected after calculating ran first";
  }
  // One entry per layer: a doubled connection would give more entries, and one made for the first
  // layer alone would give fewer.
  EXPECT_EQ(calls, (std::vector<std::string>{"из метаданных", "из метаданных"}));
  EXPECT_EQ(fromHandbook, 2) << "the connection of the layer's handbook entry";
}

TEST_F(ControllerFactoryTest, CompositionRowsHandOutTheirPropertySettings) {
  auto list = manager_->GetSystemEntityManager()->GetEntityList(kObjectCompositionDefsLayer);
  ComPtr<IUnknown> found;
  // The row is found by its key value here, not by a name as in Definition.
  ASSERT_TRUE(list->FindByKey({Variant(int32_t{1})}, IObjectCompositionDef::IID, found));
  auto table = found.As<IObjectCompositionDef>();
  EXPECT_EQ(table->Get_ObjectName(), "Таблица");
  EXPECT_EQ(table->Get_SourceName(), "Контейнер");
  EXPECT_EQ(table->Get_RetrievalPath(), "Слой.Данные");
  EXPECT_EQ(table->Get_Priority(), 3);
  EXPECT_TRUE(table->Get_IsInner()) << "any non-zero flag";
  // The setter writes through to the column, where false is stored as 0.
  table->Set_IsInner(false);
  EXPECT_EQ(table->Get_AttributeValue("ВнутреннийОбъект").AsInt32(), 0);

  auto evented = table.As<IEventedObjectDef>();
  ComPtr<IList> settings = evented->GetPropertyValues();
  ASSERT_EQ(settings->Size(), 2);
  auto first = settings->Get(0).As<IPropertyValueDef>();
  // Joining name and value checks both in one comparison; the order of the settings matters,
  // because the first is taken by index.
  EXPECT_EQ(first->Get_PropertyName() + "=" + first->Get_Value(), "Заголовок=Расходы");
  EXPECT_EQ(evented->GetPropertyValues().Get(), settings.Get()) << "kept while the settings are unchanged";
  // Two kinds of nothing are told apart: a row without child definitions gives an empty pointer,
  // while the row below without settings gives a list that exists and is empty.
  EXPECT_FALSE(evented->GetChildDefinitions());

  ASSERT_TRUE(list->FindByKey({Variant(int32_t{2})}, IEventedObjectDef::IID, found));
  EXPECT_TRUE(found.As<IEventedObjectDef>()->GetPropertyValues()->IsEmpty());
}

namespace {
// A calculator that answers the text behind its "Префикс" setting.
class TPrefixParser : public ComImplements<TBaseObject, IValueParser> {
 public:
  // Puts "|" between setting and text so that a test can see which part came from where. The
  // object passed along is ignored.
  Variant Parse(const std::string& text, IUnknown*) override { return prefix_ + "|" + text; }
  // Names other than "Префикс" are dropped without an error. A repeated "Префикс" would overwrite
  // the earlier one, so the result shows which of several settings was handed over.
  void SetPropValue(const std::string& name, const Variant& value) override {
    if (name == "Префикс") prefix_ = value.AsString();
  }

 private:
  std::string prefix_;
};

// The result may be empty for an unknown name; the tests assert it before use.
ComPtr<IDynamicObjectFactory> FormulaFactory(const char* name) { return ObjectFactory()->GetFactory(name); }
}  // namespace

// Both factories work from the same formulas but fail at different times: a named formula needs
// its calculation method when it is built, a task not until it calculates.
TEST_F(ControllerFactoryTest, NamedFormulasComputeThroughTheirCalculationMethods) {
  // The calculation methods refer to their calculators by these names. One is a value parser and
  // the other a controller, and formulas must be able to compute through either.
  ObjectFactory()->RegisterObject("Тест.Парсер", ComPtr<IValueParser>(MakeCom<TPrefixParser>()));
  ObjectFactory()->RegisterObject(
      "Тест.Восклицание", MakeController([](IParamValues* p) { p->Set_Value("Результат", p->Get_Value("Значение").AsString() + "!"); }));

  auto formulas = FormulaFactory(kNamedFormulaFactoryName);
  ASSERT_TRUE(formulas);
  auto byPath = CreateObjectAs<INamedFormula>("ф.путь", nullptr, formulas.Get());
  ASSERT_TRUE(byPath);
  // The prefix "а=б" itself contains "=", so a setting has to be split at its first "=" with the
  // rest kept whole. The formula text follows after the parser's "|".
  EXPECT_EQ(byPath->Calculate(nullptr).AsString(), "а=б|Слой.Сумма") << "the first setting of a name, all after its \"=\"";
  EXPECT_NE(CreateObjectAs<INamedFormula>("Ф.Путь", nullptr, formulas.Get()).Get(), byPath.Get()) << "new per lookup";
  EXPECT_EQ(CreateObjectAs<INamedFormula>("Ф.Контроллер", nullptr, formulas.Get())->Calculate(nullptr).AsString(), "21!");
  // Written as try and catch because the message is checked too: it must name the missing method,
  // not the formula.
  try {
    formulas->GetChild("Ф.БезМетода");
    FAIL() << "a formula without a calculation method was built";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TNamedFormula: не найдено описание вычислителя: НетТакого");
  }
  EXPECT_THROW(formulas->GetChild("Ф.НетТакой"), EClassNotSupported);
  const auto names = formulas->GetSupportedClassNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Ф.Контроллер"), 1);

  auto tasks = FormulaFactory(kNamedFormulaTasksFactoryName);
  ASSERT_TRUE(tasks);
  // The missing calculator is not looked for while the task is made, so the failure comes out of
  // Calculate. An unknown formula name is still refused at once.
  auto task = CreateObjectAs<ICalculateTask>("Ф.БезМетода", nullptr, tasks.Get());
  ASSERT_TRUE(task) << "a task whose method names no object is still made";
  EXPECT_THROW(task->Calculate(), EBaseException);
  EXPECT_THROW(tasks->GetChild("Ф.НетТакой"), EClassNotSupported);
}

// Rows added in memory to the definition layers: pipeline i has one step, pipeline i + 1.
TEST_F(ControllerFactoryTest, PipelinesNestedWithoutEndAreRefused) {
  // Returns the data set of the manager's own list without owning it. The added rows live in
  // memory only, so nothing may reread the definitions before the pipelines are built.
  auto rows = [&](const char* layer) {
    return manager_->GetSystemEntityManager()->GetEntityList(layer)->GetLayer()->GetData();
  };
  TStaticSet* controllers = rows(kControllerDefsLayer);
  TStaticSet* steps = rows(kPipelineStepDefsLayer);
  constexpr int kDepth = 200;
  for (int i = 0; i < kDepth; ++i) {
    controllers->Append();
    controllers->FieldByName("ИД").SetAsInteger(1000 + i);
    controllers->FieldByName("Наименование").SetAsString("Тест.Вложенный" + std::to_string(i));
    controllers->FieldByName("Вид").SetAsInteger(ckPipeline);
    controllers->Post();
    steps->Append();
    steps->FieldByName("ИД").SetAsInteger(2000 + i);
    // Pipeline i gets a step that calls ИД 1001 + i, the next pipeline; for i = 0 that is 1001.
    // The last one, i = 199, calls ИД 2 from the fixture, so the chain does end and is refused for
    // its depth, not as a cycle.
    steps->FieldByName("ИДКонтроллера").SetAsInteger(i + 1 < kDepth ? 1001 + i : 2);
    // This column ties the step to its owner, the pipeline appended just above.
    steps->FieldByName("ИДЗаголовка").SetAsInteger(1000 + i);
    steps->Post();
  }
  try {
    // Starting at 0 means 200 nested pipelines, well past the limit of 64 named in the message.
    CreateController("Тест.Вложенный0");
    FAIL() << "nested without end";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("вложенность конвейеров больше 64"));
  }
  // Pipelines 150 to 199 stay under the limit. Coming right after the refusal, this also shows
  // that the failed build left no depth behind that would count against the next one.
  auto deep = CreateController("Тест.Вложенный150");  // 50 levels
  ASSERT_TRUE(deep);
  auto params = MakeCom<TParamValues>();
  // The steps have no mappings, so there is no result to compare; running through all the levels
  // without an exception is the check.
  EXPECT_NO_THROW(deep->Execute(params.Get()));
}

// A pipeline met again while it is being built is refused with the chain that led back to it:
// its own step, two pipelines calling each other, and a cycle entered from outside.
TEST_F(ControllerFactoryTest, APipelineThatCallsItselfIsRefusedNamingTheCycle) {
  auto rows = [&](const char* layer) {
    return manager_->GetSystemEntityManager()->GetEntityList(layer)->GetLayer()->GetData();
  };
  // Both sets are filled before the first pipeline is asked for, so that the rows can refer to
  // each other in any order.
  TStaticSet* controllers = rows(kControllerDefsLayer);
  TStaticSet* steps = rows(kPipelineStepDefsLayer);
  // ИД of the pipeline, its name, ИД of the pipeline that is its one step.
  const std::tuple<int, const char*, int> pipelines[] = {
      {3001, "Тест.ЦепьА", 3002}, {3002, "Тест.ЦепьБ", 3001}, {3003, "Тест.ВходВЦепь", 3002}};
  for (const auto& [id, name, step] : pipelines) {
    controllers->Append();
    controllers->FieldByName("ИД").SetAsInteger(id);
    controllers->FieldByName("Наименование").SetAsString(name);
    controllers->FieldByName("Вид").SetAsInteger(ckPipeline);
    controllers->Post();
    steps->Append();
    // Step keys are 4001 to 4003, apart from the keys of the pipelines they belong to.
    steps->FieldByName("ИД").SetAsInteger(id + 1000);
    steps->FieldByName("ИДКонтроллера").SetAsInteger(step);
    steps->FieldByName("ИДЗаголовка").SetAsInteger(id);
    steps->Post();
  }
  // The message names the pipeline that was met twice, which need not be the one asked for.
  // Entering from "Тест.ВходВЦепь" leads to ЦепьБ, ЦепьА and ЦепьБ again, so ЦепьБ is named, while
  // the chain still begins at the entry point.
  const std::pair<const char*, const char*> cases[] = {
      {"Тест.СамСебя", "Конвейер \"Тест.СамСебя\" вызывает сам себя, цикл: Тест.СамСебя -> Тест.СамСебя"},
      {"Тест.ЦепьА", "Конвейер \"Тест.ЦепьА\" вызывает сам себя, цикл: Тест.ЦепьА -> Тест.ЦепьБ -> Тест.ЦепьА"},
      {"Тест.ВходВЦепь",
       "Конвейер \"Тест.ЦепьБ\" вызывает сам себя, цикл: Тест.ВходВЦепь -> Тест.ЦепьБ -> Тест.ЦепьА -> Тест.ЦепьБ"},
  };
  // The cases share one engine, so a chain not cleared after a refusal would show up as extra
  // names in the next message.
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    try {
      CreateController(name);
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "a pipeline calling itself was built";
    } catch (const EPipelineCycleDefined& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
}
