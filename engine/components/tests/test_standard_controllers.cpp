// The standard controllers of "System.Controllers", with the layers manager started for a host
// project over the controller definitions of controllers_fixture.sql.

#include <gmock/gmock.h>

#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/components/tests/uMetadataFixture.h"

#include "engine/components/uControllerConnections.h"
#include "engine/components/uControllersStd.h"
#include "engine/components/uProjectUtils.h"
#include "engine/components/uStandardControllers.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;
using mv::testing::FailureOf;
using mv::testing::Params;
using mv::testing::MakeController;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Counts its firings and remembers the parameters of the last one.
struct Listener {
  int calls = 0;
  // Gets one entry for each firing, "Строка/След" as they were on arrival; back() is the latest.
  std::vector<std::string> seen;
  // The controller captures this, so a Listener must stay where it was made and outlive any run of
  // it. Because it leaves the current "Строка" in "След", the next run on the same collection
  // shows which line came before, and a run on a separate one shows an empty "След".
  ComPtr<IController> controller = MakeController([this](IParamValues* p) {
    ++calls;
    seen.push_back(p->Get_AsString("Строка") + "/" + p->Get_AsString("След"));
    p->Set_AsString("След", p->Get_AsString("Строка"));
  });
};

class StandardControllersTest : public ::testing::Test {
 protected:
  // The order matters: the project is given the database and the dialogs, and the manager is
  // started for the project.
  void SetUp() override {
    dialogs_ = MakeCom<THeadlessDialogService>();
    project_ = mv::testing::TestHostProject(db_, "tester", dialogs_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  void TearDown() override {
    // The manager is released before the global state is freed, so that the fixture does not hold
    // on to it past that point.
    manager_.Reset();
    FreeGlobalVars();
  }
  static void Register(const std::string& name, ComPtr<IController> controller) {
    // The registration goes to the shared factory, which is how a controller under test can find a
    // helper by its name alone.
    ControllersFactory()->Registrator()->RegisterInstance(name, controller);
  }
  // The collection serves both ways: the controller reads its inputs from it and leaves its
  // results in it, where the test looks for them.
  static void Run(const char* name, IParamValues* params) { CreateController(name)->Execute(params); }

  // Declared before the project that uses it, so it is built earlier and destroyed later than the
  // project.
  TestDatabase db_{mv::testing::ReadComponentsFixture("controllers_fixture.sql")};
  ComPtr<THeadlessDialogService> dialogs_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

TEST_F(StandardControllersTest, EveryControllerResolvesAndChecksItsRequiredParameters) {
  struct Case {
    const char* name;
    const char* firstRequired;  // nullptr: runs on an empty collection
  };
  // The second column is a piece of the error text and not always a parameter name: "IList" and
  // "IEventedObject" name the interface that the value should have had.
  const Case cases[] = {
      {"Платформа.ПолучитьОбъект", "ИсходныйОбъект"},
      {"Платформа.СоздатьОбъект", nullptr},
      {"Платформа.ЗаписатьОбъект", "ИсходныйОбъект"},
      {"Платформа.Селектор", "Условие"},
      {"Платформа.ФормулыВычислений.ВычислитьФормулу", "Формула"},
      {"Платформа.ФормулыВычислений.ПротестироватьФормулу", "Формула"},
      {"Платформа.ФормулыВычислений.ВычислитьВыражение", "Значение"},
      {"Платформа.Контроллеры.Конвейеры.ЗагрузчикОписанийКонвейеров", "IList"},
      {"Платформа.ФинализироватьОбъект", "Объект"},
      {"Платформа.ВыполнитьАБЛ", "Путь"},
      {"Платформа.ПодключитьКонтроллер", "IEventedObject"},
      {"Платформа.ОбновитьОбъект", "Объект"},
      {"Платформа.УничтожитьОбъектВКэше", "Кэш"},
      {"Платформа.СоздатьПараметрыКом", nullptr},
      {"Платформа.СоздатьПараметры", nullptr},
      {"Платформа.ОбработатьКаждуюСтрокуВСписке", "Строки"},
      {"Платформа.КонтроллерОтрицания", nullptr},
      {"Платформа.ВызватьСобытиеУОбъекта", "Объект"},
      {"Платформа.ВыполнитьПодключения", "Объект"},
      {"Платформа.ПодключитьStdCaller", "Объект"},
  };
  for (const auto& c : cases) {
    ComPtr<IController> controller = CreateController(c.name);
    ASSERT_TRUE(controller) << c.name;
    EXPECT_EQ(CreateController(c.name).Get(), controller.Get()) << c.name << ": one shared instance";
    auto empty = MakeCom<TParamValues>();
    // A null entry means that the controller must run on an empty collection without raising. The
    // others have to name what is missing.
    if (c.firstRequired)
      EXPECT_THAT(FailureOf([&] { controller->Execute(empty.Get()); }), HasSubstr(c.firstRequired)) << c.name;
    else
      EXPECT_NO_THROW(controller->Execute(empty.Get())) << c.name;
  }
  EXPECT_NE(CreateObjectAs<IDelayedConnection>("Платформа.Системные.ОтложенноеПодключение").Get(),
            CreateObjectAs<IDelayedConnection>("Платформа.Системные.ОтложенноеПодключение").Get())
      << "a class: new per request";
}

TEST_F(StandardControllersTest, ObjectsAreReadWrittenCreatedAndFinalizedByPath) {
  auto document = Params({{"Номер", 7}});
  auto lines = Params({{"Цена", 5}});
  document->Set_Value("Строки", Variant(lines));

  // The path goes from the document through "Строки" to "Цена", so the value found is 5, from the
  // inner collection.
  auto params = Params({{"ИсходныйОбъект", Variant(document)}, {"Маршрут", "Строки.Цена"}});
  Run("Платформа.ПолучитьОбъект", params.Get());
  EXPECT_EQ(params->Get_AsInteger("Значение"), 5);
  // As a parser the controller takes the path and the source directly, without a collection of
  // parameters.
  EXPECT_EQ(CreateController("Платформа.ПолучитьОбъект").As<IValueParser>()->Parse("Номер", document.Get()).AsInt32(), 7)
      << "also a value parser";
  // An accessor that is given but lacks the interface is an error; it is not passed over in favour
  // of the default way of reading.
  params->Set_Value("Аксессор", 12);
  EXPECT_THAT(FailureOf([&] { Run("Платформа.ПолучитьОбъект", params.Get()); }), HasSubstr("IObjectPropsAccessor"));

  // The write goes through to the same inner collection, so it can be seen through lines as well.
  Run("Платформа.ЗаписатьОбъект",
      Params({{"ИсходныйОбъект", Variant(document)}, {"Маршрут", "Строки.Цена"}, {"Значение", 9}}).Get());
  EXPECT_EQ(lines->Get_AsInteger("Цена"), 9);

  auto created = Params({{"ИмяОбъекта", "КоллекцияПараметров"}});
  Run("Платформа.СоздатьОбъект", created.Get());
  auto made = created->Get_AsItf("Объект").As<IParamValues>();
  ASSERT_TRUE(made);
  // Puts a mark into the first object; a count of 0 in the next one shows that the two are
  // separate.
  made->Set_Value("Мусор", 1);
  EXPECT_EQ(CreateObjectAs<IParamValues>("КоллекцияПараметров")->GetCount(), 0) << "each request gets its own";
  created->Set_Value("ИмяОбъекта", "Нет.Такого.Объекта");
  // An unknown name does not raise. The object left in "Объект" by the run before is replaced by
  // an empty one, so a stale result cannot be taken for a new one.
  Run("Платформа.СоздатьОбъект", created.Get());
  EXPECT_FALSE(created->Get_AsItf("Объект"));

  auto cache = Params({});
  auto cached = MakeCom<TEventedObject>();
  // Connecting a controller gives the object a delegate for the event. Its absence afterwards is
  // the sign that the object was finalized, and the same sign is used further down.
  cached->ConnectController("Событие", MakeController([](IParamValues*) {}));
  cache->Set_Value("Форма", Variant(ComPtr<IObject>(cached)));
  Run("Платформа.УничтожитьОбъектВКэше", Params({{"Кэш", Variant(cache)}, {"ПутьВКэше", "Форма"}}).Get());
  EXPECT_FALSE(cached->FindDelegate("Событие")) << "finalized";
  EXPECT_TRUE(cache->Get_Value("Форма").IsNull());
  // A cache given as Null is passed over quietly, while a cache not given at all is an error, as
  // the table of required parameters shows.
  EXPECT_NO_THROW(Run("Платформа.УничтожитьОбъектВКэше", Params({{"Кэш", Variant::Null()}, {"ПутьВКэше", "Х"}}).Get()));

  auto finalized = MakeCom<TEventedObject>();
  finalized->ConnectController("Событие", MakeController([](IParamValues*) {}));
  Run("Платформа.ФинализироватьОбъект", Params({{"Объект", Variant(ComPtr<IObject>(finalized))}}).Get());
  EXPECT_FALSE(finalized->FindDelegate("Событие"));
  EXPECT_NO_THROW(Run("Платформа.ФинализироватьОбъект", Params({{"Объект", Variant::Null()}}).Get()));
  // Null is accepted as "nothing to finalize", but a value of another kind, such as a number, is
  // refused.
  EXPECT_THAT(FailureOf([&] { Run("Платформа.ФинализироватьОбъект", Params({{"Объект", 3}}).Get()); }),
              HasSubstr("IObject"));
}

// Stands for any object that can be refreshed and tells how many times it was.
class TRefreshCounter : public ComImplements<TBaseObject, IRefreshable> {
 public:
  void Refresh() override { ++refreshed; }
  int refreshed = 0;
};

TEST_F(StandardControllersTest, SelectorNegationAndRefreshChooseAndChangeValues) {
  struct Case {
    Variant condition;
    Variant expected;
  };
  // The condition is taken as a boolean whatever its type: the number 0 is false and the text "1"
  // is true. The value for "no" is Null, so a Null result shows which of the two was chosen.
  for (const auto& c : {Case{true, "да"}, Case{false, Variant::Null()}, Case{0, Variant::Null()}, Case{"1", "да"}}) {
    auto params = Params({{"Условие", c.condition}, {"ЗначениеЕслиДа", "да"}, {"ЗначениеЕслиНет", Variant::Null()}});
    Run("Платформа.Селектор", params.Get());
    EXPECT_EQ(params->Get_Value("Результат").IsNull(), c.expected.IsNull()) << c.condition.AsString();
    if (!c.expected.IsNull()) EXPECT_EQ(params->Get_AsString("Результат"), "да");
  }

  auto negation = CreateController("Платформа.КонтроллерОтрицания");
  // The controller works in place: it reads "Значение" and writes the opposite back under the same
  // name.
  auto params = Params({{"Значение", true}});
  negation->Execute(params.Get());
  EXPECT_FALSE(params->Get_AsBoolean("Значение"));
  auto converter = negation.As<IValueConverter>();
  ASSERT_TRUE(converter);
  EXPECT_EQ(converter->Convert(Variant(false)).AsBool(), true);
  // For 5 the result is -6, so an integer is not first turned into true or false.
  EXPECT_EQ(converter->Convert(Variant(int32_t{5})).AsInt32(), ~5) << "bitwise for integers";
  EXPECT_TRUE(converter->Convert(Variant::Null()).IsNull());

  // As the converter of a mapping: the controller behind the caller gets the opposite value.
  bool received = true;
  // The test starts with received set to true, so a false at the end can only have come through
  // the caller.
  auto caller = MakeCom<TStdControllerCaller>(nullptr, "",
                                              MakeController([&](IParamValues* p) { received = p->Get_AsBoolean("Флаг"); }));
  auto mappings = MakeCom<TArrayList>();
  // Takes "Вход" from the caller's parameters, passes it through the negation and hands it on as
  // "Флаг": true goes in, false comes out.
  mappings->Add(MakeCom<TCallerParamMappingDefImpl>("Флаг", "Платформа.КонтроллерОтрицания", pdIn, "Вход", "Параметры"));
  caller->AddParamsMapping(mappings.Get());
  caller->Execute(Params({{"Вход", true}}).Get());
  EXPECT_FALSE(received);

  auto refreshable = MakeCom<TRefreshCounter>();
  Run("Платформа.ОбновитьОбъект", Params({{"Объект", Variant(ComPtr<IRefreshable>(refreshable))}}).Get());
  // Neither a Null nor an object that cannot be refreshed raises an error, and the count of 1
  // comes from the first run alone.
  Run("Платформа.ОбновитьОбъект", Params({{"Объект", Variant::Null()}}).Get());
  Run("Платформа.ОбновитьОбъект", Params({{"Объект", Variant(Params({}))}}).Get());
  EXPECT_EQ(refreshable->refreshed, 1);
}

TEST_F(StandardControllersTest, ParameterCollectionsAreMadeFromTheirSources) {
  // Runs the controller on the given parameters and returns the collection it made, or null if the
  // result were of another kind.
  auto run = [](std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = Params(values);
    Run("Платформа.СоздатьПараметры", params.Get());
    return params->Get_AsItf("Результат").As<IParamValues>();
  };
  // A source that is missing and one that is Null are treated alike: both give an empty collection
  // and no error.
  EXPECT_EQ(run({})->GetCount(), 0);
  EXPECT_EQ(run({{"ИсточникЗначений", Variant::Null()}})->GetCount(), 0);

  auto source = Params({{"А", 1}, {"Б", 2}, {"В", 3}});
  auto copy = run({{"ИсточникЗначений", Variant(source)}});
  EXPECT_EQ(copy->GetNames(), "А,Б,В");
  copy->Set_Value("А", 10);
  EXPECT_EQ(source->Get_AsInteger("А"), 1) << "an independent copy";
  // The names come out in the order asked for, В before А, and not in that of the source. "Нет" is
  // dropped without an error.
  auto named = run({{"ИсточникЗначений", Variant(source)}, {"ИменаПараметров", "В,А,Нет"}});
  EXPECT_EQ(named->GetNames(), "В,А") << "only the names given that the source holds";

  // A second kind of source: variables are copied in the order they were set, and the list of
  // names narrows them in the same way.
  auto variables = CoVariables::Create();
  variables->Set("Год", 2020);
  variables->Set("Бюджет", 7);
  EXPECT_EQ(run({{"ИсточникЗначений", Variant(variables)}})->GetNames(), "Год,Бюджет");
  EXPECT_EQ(run({{"ИсточникЗначений", Variant(variables)}, {"ИменаПараметров", "Бюджет"}})->Get_AsInteger("Бюджет"), 7);
  EXPECT_EQ(run({{"ИсточникЗначений", 5}})->GetCount(), 0) << "any other source leaves it empty";

  // The Com variant takes the same source but makes variables instead of a parameter collection,
  // again as a new object.
  auto com = Params({{"ИсточникЗначений", Variant(variables)}});
  Run("Платформа.СоздатьПараметрыКом", com.Get());
  auto madeVariables = com->Get_AsItf("Результат").As<IVariables>();
  ASSERT_TRUE(madeVariables);
  EXPECT_EQ(madeVariables->Get("Год").AsInt32(), 2020);
  EXPECT_NE(madeVariables.Get(), variables.Get());

  ComPtr<IUnknown> fromFactory;
  // The factory makes variables when it is asked by its own name. It has no classes of its own
  // inside, so asking it for one by name raises an error.
  EXPECT_TRUE(ObjectFactory()->CreateObjectGetItf(kVariablesFactoryName, IVariables::IID, fromFactory));
  EXPECT_THROW(ObjectFactory()->GetChild(kVariablesFactoryName)->CreateObject("x"), ECreateObjectNotSupported);
}

TEST_F(StandardControllersTest, EachLineOfAListRunsTheHandlerOnOneSharedCollection) {
  Listener listener;
  Register("Тест.Строка", listener.controller);
  auto shared = Params({{"След", "начало"}});
  // The text is a comma list in which quotes keep a comma inside an item, so it has three lines:
  // а, then б,в, then г. The first run finds "начало" in "След" and leaves "а", which the second
  // run finds, and so on: the lines share one collection and run in order.
  Run("Платформа.ОбработатьКаждуюСтрокуВСписке", Params({{"Строки", "а,\"б,в\",г"},
                                                        {"Обработчик", "Тест.Строка"},
                                                        {"ИмяПараметраСтроки", "Строка"},
                                                        {"Параметры", Variant(shared)}})
                                                     .Get());
  EXPECT_THAT(listener.seen, ElementsAre("а/начало", "б,в/а", "г/б,в"));
  // Given without "Параметры", which an empty list does not need.
  Run("Платформа.ОбработатьКаждуюСтрокуВСписке",
      Params({{"Строки", ""}, {"Обработчик", "Тест.Строка"}, {"ИмяПараметраСтроки", "Строка"}}).Get());
  EXPECT_EQ(listener.calls, 3) << "an empty list runs nothing";
}

TEST_F(StandardControllersTest, EventsAreFiredAndControllersConnectedToObjects) {
  Listener listener;
  Register("Тест.Слушатель", listener.controller);
  auto object = MakeCom<TEventedObject>();
  // Wrapped as IObject, the form in which the controllers below look for the object in "Объект".
  const Variant objectValue{ComPtr<IObject>(object)};

  // Connects by name: the controller is looked up under "ТипКонтроллера" and attached to the
  // event, to be run when the event fires.
  Run("Платформа.ПодключитьКонтроллер",
      Params({{"Объект", objectValue}, {"ИмяТочкиПодключения", "Событие"}, {"ТипКонтроллера", "Тест.Слушатель"}}).Get());
  // Builds a new set of parameters for each firing, and extra can add to them. That leaves
  // "Вызвать" as the one thing that differs between the calls.
  auto fire = [&](std::initializer_list<std::pair<const char*, Variant>> extra) {
    auto params = Params({{"Объект", objectValue}, {"ИмяСобытия", "Событие"}, {"Параметры", Variant(Params({{"Строка", "х"}}))}});
    for (const auto& [name, value] : extra) params->Set_Value(name, value);
    Run("Платформа.ВызватьСобытиеУОбъекта", params.Get());
  };
  fire({});
  fire({{"Вызвать", Variant::Null()}});
  EXPECT_EQ(listener.calls, 0) << "fired only when \"Вызвать\" is given and not Null";
  fire({{"Вызвать", true}});
  EXPECT_EQ(listener.calls, 1);

  // With a condition the controller sits in a caller that checks it.
  auto second = MakeCom<TEventedObject>();
  // The mapping has the receiving parameter on the left of "<" and the source with its value on
  // the right, so "Строка" gets a constant text. The event carries no parameters, and what the
  // listener sees can only come from the mapping.
  Run("Платформа.ПодключитьКонтроллер", Params({{"Объект", Variant(ComPtr<IObject>(second))},
                                               {"ИмяТочкиПодключения", "Событие"},
                                               {"ТипКонтроллера", "Тест.Слушатель"},
                                               {"МаппингПараметров", "Строка<Константа:из маппинга"}})
                                            .Get());
  second->FireEvent("Событие", Params({}).Get());
  // Nothing after the slash, since no "След" was passed on.
  EXPECT_EQ(listener.seen.back(), "из маппинга/");

  struct Missing {
    ComPtr<IParamValues> params;
    const char* message;
  };
  // Each row supplies one thing more than the one before and so reaches the next check: the
  // object, then the connection point, then the controller. The messages are compared whole, so a
  // change in their wording shows up here.
  const Missing missing[] = {
      {Params({{"Объект", 5}}),
       "TConnectToConnectionPointContoller.Perform: Не указан объект для подключения или он не поддерживает интерфейс "
       "IEventedObject"},
      {Params({{"Объект", objectValue}}),
       "TConnectToConnectionPointContoller.Perform: не задано имя точки поключения. Параметр \"ИмяТочкиПодключения\""},
      {Params({{"Объект", objectValue}, {"ИмяТочкиПодключения", "Событие"}}),
       "TConnectToConnectionPointContoller.Perform: не задан тип контроллера. Параметр \"ТипКонтроллера\""},
  };
  for (const auto& m : missing)
    EXPECT_EQ(FailureOf([&] { Run("Платформа.ПодключитьКонтроллер", m.params.Get()); }), m.message);
}

TEST_F(StandardControllersTest, AStdCallerConnectsOneDefinitionWithItsMappings) {
  Listener listener;
  Register("Тест.Слушатель", listener.controller);
  auto target = MakeCom<TEventedObject>();

  // By name, with a mapping text.
  Run("Платформа.ПодключитьStdCaller", Params({{"Объект", Variant(ComPtr<IObject>(target))},
                                             {"ТочкаПодключения", "Событие"},
                                             {"ИмяКонтроллера", "Тест.Слушатель"},
                                             {"МаппингПараметров", "Строка<Константа:текст"}})
                                          .Get());
  // The event has empty parameters, so the text seen is the constant of the mapping.
  target->FireEvent("Событие", Params({}).Get());
  EXPECT_EQ(listener.seen.back(), "текст/");

  // From a definition, with mapping definitions in "Параметры"; the definition itself is left as it was.
  auto definition = MakeCom<TControllerConnectionDefImpl>();
  // Holds just the controller's name. The connection point and the mappings come from the other
  // parameters of the call.
  definition->Set_ControllerName("Тест.Слушатель");
  // The same mapping as the text form above, given as an object: "Строка" takes the constant "из
  // определения" with no converter. It sits in the collection under the key "1".
  auto mappings = Params({{"1", Variant(ComPtr<ICallerParamMappingDef>(MakeCom<TCallerParamMappingDefImpl>(
                                    "Строка", "", pdIn, "из определения", "Константа")))}});
  auto other = MakeCom<TEventedObject>();
  Run("Платформа.ПодключитьStdCaller", Params({{"Объект", Variant(ComPtr<IObject>(other))},
                                             {"ТочкаПодключения", "Другое"},
                                             {"ОписаниеКонтроллера", Variant(ComPtr<IControllerConnectionDef>(definition))},
                                             {"Параметры", Variant(mappings)}})
                                          .Get());
  other->FireEvent("Другое", Params({}).Get());
  EXPECT_EQ(listener.seen.back(), "из определения/");
  // What the call supplied must not be written into the definition, because the same one may be
  // connected again elsewhere with other values.
  EXPECT_EQ(definition->Get_ConnectionPointName(), "");
  EXPECT_EQ(definition->Get_ParamMappings()->Size(), 0);

  // An unknown controller is reported when it is being connected, not later when the event fires.
  EXPECT_THROW(Run("Платформа.ПодключитьStdCaller", Params({{"Объект", Variant(ComPtr<IObject>(target))},
                                                          {"ТочкаПодключения", "Событие"},
                                                          {"ИмяКонтроллера", "Тест.НетТакого"}})
                                                       .Get()),
               EClassNotSupported);
  // With neither a name nor a definition there is nothing to connect, and the error names the
  // parameter that would have settled it.
  EXPECT_THAT(FailureOf([&] {
                Run("Платформа.ПодключитьStdCaller",
                    Params({{"Объект", Variant(ComPtr<IObject>(target))}, {"ТочкаПодключения", "Событие"}}).Get());
              }),
              HasSubstr("ИмяКонтроллера"));
}

// Records what it is asked to complete and completes nothing, so the test sees exactly which
// arguments the controller passes on.
class TDynamicContainer : public ComImplements<TBaseObject, IDynamicObjectContainer> {
 public:
  void AddDelayedConnection(IDelayedConnection*) override {}
  void RunDelayedConnections(const std::string& name, IObject* object, IObject* owner) override {
    // The marks after the name show which of the two pointers were given, so "Форма+объект" means
    // an object without an owner.
    runs.push_back(name + (object ? "+объект" : "") + (owner ? "+владелец" : ""));
  }
  std::vector<std::string> runs;
};

TEST_F(StandardControllersTest, DelayedConnectionsAreCompletedByTheirContainer) {
  auto container = MakeCom<TDynamicContainer>();
  auto object = Variant(ComPtr<IObject>(MakeCom<TEventedObject>()));
  // No owner is among the parameters, and the controller passes null for it instead of raising an
  // error.
  Run("Платформа.ВыполнитьПодключения",
      Params({{"Контейнер", Variant(ComPtr<IObject>(container))}, {"Объект", object}, {"ИмяДинОбъекта", "Форма"}}).Get());
  EXPECT_THAT(container->runs, ElementsAre("Форма+объект"));
  // The container here is a plain collection of parameters, which cannot complete connections.
  // That is an error and not a quiet skip, unlike a refresh of an object that cannot be refreshed.
  EXPECT_EQ(FailureOf([&] {
              Run("Платформа.ВыполнитьПодключения",
                  Params({{"Контейнер", Variant(Params({}))}, {"Объект", object}, {"ИмяДинОбъекта", "Форма"}}).Get());
            }),
            "TDelayedEventController: контейнер не поддерживает отложенных подключений");
}

TEST_F(StandardControllersTest, PipelineStepsAreLoadedIntoADescriptionList) {
  auto steps = MakeCom<TArrayList>();
  // The caller supplies the list and the controller fills it in place, so the steps are read from
  // the same list afterwards.
  auto params = Params({{"Описание", Variant(ComPtr<IList>(steps))}, {"НаименованиеКонтроллера", "тест.конвейер"}});
  Run("Платформа.Контроллеры.Конвейеры.ЗагрузчикОписанийКонвейеров", params.Get());
  ASSERT_EQ(steps->Size(), 2);
  EXPECT_EQ(steps->Get(0).As<IPipelineStepDef>()->Get_ControllerName(), "Тест.Плюс2");
  // A controller that is no pipeline and a name that does not exist end in the same error, so a
  // caller cannot tell the two apart by its type.
  for (const char* notAPipeline : {"Тест.Сорок", "Нет.Такого"}) {
    params->Set_Value("НаименованиеКонтроллера", notAPipeline);
    EXPECT_THROW(Run("Платформа.Контроллеры.Конвейеры.ЗагрузчикОписанийКонвейеров", params.Get()), EClassNotSupported)
        << notAPipeline;
  }
}

TEST_F(StandardControllersTest, AScriptMacroRunsWithTheParametersAndHandsThemBack) {
  // The node is created under the expanded path, while the controller is later given the path with
  // %root% still in it and has to expand it by itself.
  ComPtr<IRegistryNode> node = project_->Root()->CreateNode(ExpandRootMacro("%root%\\Тест\\Стандарт") + "\\Удвоить");
  // The type marks the text as a macro. The script reads "Число" and writes "Итог", which is
  // absent from the parameters beforehand.
  node->SetValueType(rvtMacro);
  node->SetValue(Variant("Удвоить(П: IVariables);\nначало\n  П.Значение(\"Итог\") := П.Значение(\"Число\") * 2;\nконец."));
  auto scriptParams = Params({{"Число", 21}});
  Run("Платформа.ВыполнитьАБЛ",
      Params({{"Путь", "%root%\\Тест\\Стандарт"}, {"Узел", "Удвоить"}, {"Параметры", Variant(scriptParams)}}).Get());
  // The script's result, 21 * 2 = 42, must arrive in the very collection that was passed in, not
  // just in a copy that the script worked on.
  EXPECT_EQ(scriptParams->Get_AsInteger("Итог"), 42);
}

}  // namespace
