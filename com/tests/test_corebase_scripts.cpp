// Scripts using "CoreBase" through the host's interpreter: a metadata layer of a throw-away
// database walked and changed through its entities, collections and maps, properties,
// controllers and events, and the message of a call on a missing object.

#include <gmock/gmock.h>

#include "com/uLayersMan.h"
#include "engine/components/uRightSystemInfoItf.h"
#include "engine/manager/tests/uEntitiesFixture.h"
#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uAblErrors.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;
using mv::testing::MakeController;
using mv::testing::ReadEntitiesFixture;
using ::testing::HasSubstr;

namespace {

// Names the entity list that Kinds() opens, and is also pasted into script text as the entity name
// for saving and deleting. It is a plain character pointer, so it has to be wrapped in std::string
// before it can be joined to the script literals.
constexpr const char* kKinds = "Тест.Сценарии.Статьи";

// The users service as far as scripts ask it: the current user's login.
class TUsersStub : public ComImplements<TBaseObject, IUserAndGroupsManager> {
 public:
  // The one answer the tests look at: it becomes the last part of the result in
  // SystemAndContextualPropertiesAndTheCurrentUser.
  std::string GetCurrentUserLogin() override { return "tester"; }
  bool UserExists(const std::string&) override { return false; }
  bool GroupExists(const std::string&) override { return false; }
  // The empty braces give a null pointer, not an empty list; the same holds for the other list
  // methods of this stub.
  ComPtr<IList> GetUserLogins() override { return {}; }
  ComPtr<IList> GetGroupNames() override { return {}; }
  ComPtr<IList> GetGroupUsers(const std::string&) override { return {}; }
  ComPtr<IList> GetUserGroups(const std::string&) override { return {}; }
  std::string GetUserLoginById(int32_t) override { return {}; }
  std::string GetGroupNameById(int32_t) override { return {}; }
};

// The metadata of these tests: the layer of corebase_fixture.sql beside the entities' fixture.
std::string ReadCoreBaseFixture() {
  // A file that cannot be opened raises nothing here and yields an empty text, so a wrong
  // directory shows up only later, when the layer is missing from the database.
  std::ifstream file(std::string(MV_COREBASE_FIXTURE_DIR) + "/corebase_fixture.sql");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// One database serves the whole suite, while the project and the layers manager are made anew for
// each test. Changes to rows therefore outlive the test that made them: the first test renames
// item 2 and deletes item 3, so other tests must not count on the rows as the fixture wrote them.
// Scripts go through Run, which puts the library's include before the routine, hands over the
// arguments and returns the routine's result.
class CoreBaseScripts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The line break between the two texts keeps the last line of the first from running into the
    // first line of the second.
    db_ = std::make_unique<TestDatabase>(ReadEntitiesFixture() + "\n" + ReadCoreBaseFixture());
  }
  static void TearDownTestSuite() { db_.reset(); }

  void SetUp() override {
    THostProjectOptions options;
    options.connection = db_->Settings();
    options.login = "tester";
    // Ties the path a script includes to the native library "CoreBase". The include line written
    // in Run must name exactly this path.
    options.nativeModules = {{"\\Библиотеки\\CoreBase.lib", "CoreBase"}};
    project_ = MakeCom<THostProject>(std::move(options));
    // The database outlives the project, so the user is registered only while the table is empty;
    // later tests find the row and skip this.
    if (QueryValue(db_->Connection(), "select count(*) from DBUsers").AsInt32() == 0) mv::testing::RegisterTestUser(*db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  void TearDown() override {
    // The executor keeps the last run's arguments (layers holding the manager and the project).
    QueryAs<IABLScriptExecutor>(static_cast<IRegistry*>(project_.Get()))->Reset();
    // The order matters: the executor has dropped its arguments above, then the manager goes, and
    // the project last, so nothing released here still needs an object that is already gone.
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
  }

  // Every call creates an entity manager of its own, which is let go at the end of the expression;
  // only the list is handed out.
  static ComPtr<ILayerEntityList> Kinds() {
    return CreateObjectAs<ILayersEntityManager>("LayersEntityManager")->GetEntityList(kKinds);
  }

  // Runs the script's last routine, written after the include of the library, with `args`
  // (changed in place as the run leaves them).
  Variant Run(const std::string& routine, std::vector<Variant>& args) {
    // The executor belongs to the project and is shared by all runs of a test, so each run first
    // clears what the one before left in it.
    auto executor = QueryAs<IABLScriptExecutor2>(static_cast<IRegistry*>(project_.Get()));
    executor->Reset();
    executor->SetScriptText("включить \"\\Библиотеки\\CoreBase.lib\";\n" + routine);
    // Without arguments the parameters are an empty Variant, not an array of length zero.
    executor->SetParams(args.empty() ? Variant() : Variant::MakeArray(args));
    // A runtime error of the script leaves Run as an exception, so `args` is then not written back
    // and keeps its former values.
    executor->Run(armNormal);
    if (executor->GetParams().IsArray()) args = executor->GetParams().Array().Items();
    return executor->GetResult();
  }
  Variant Run(const std::string& routine) {
    // The other overload takes its arguments by non-const reference, so a named vector is needed
    // even when there are none.
    std::vector<Variant> none;
    return Run(routine, none);
  }

  static inline std::unique_ptr<TestDatabase> db_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

}  // namespace

// Walks the list, changes one entity on the way and deletes another after the walk, then checks
// both the script's own view and the tables.
TEST_F(CoreBaseScripts, AScriptWalksALayersEntitiesAndSavesAChange) {
  std::vector<Variant> args{Variant(ComPtr<IUnknown>(Kinds()))};
  // The name is added to the result before the entity is renamed, so the text still shows the old
  // name of item 2. The size is likewise read before the deletion.
  const Variant result = Run(
      "П(Сущности: Список): строка;\n"
      "переменные Ит: Итератор; Е: Сущность;\n"
      "начало\n"
      "  Ит := Сущности.Итератор;\n"
      "  пока Ит.ЕстьСледующий цикл\n"
      "    Е := Ит.Следующий;\n"
      "    Результат := Результат + Е.Атрибут(\"ИД\") + \":\" + Е.Атрибут(\"Имя\") + \":\" +\n"
      "                 Е.АтрибутПустой(\"Родитель\") + \";\";\n"
      "    если Е.Атрибут(\"ИД\") = 2 тогда\n"
      "    начало\n"
      "      Е.Атрибут(\"Имя\") := \"Вторая изменена\";\n"
      "      СохранитьОбъектДанных(Е, \"" +
          std::string(kKinds) +
          "\");\n"
          "    конец;\n"
          "  конец;\n"
          "  Результат := Результат + Сущности.Размер + \"/\" + Е.АтрибутСуществует(\"Родитель\") + \"/\" +\n"
          "               Е.АтрибутСуществует(\"Нет\");\n"
          "  УдалитьОбъектДанных(Сущности.ВзятьОбъект(0), \"" +
          std::string(kKinds) +
          "\");\n"
          "конец.",
      args);
  // The list yields items 3, 1 and 2, each as ID, name and whether the parent is empty; only item
  // 1 has an empty one. The tail "3/1/0" is the size, then an attribute that exists and one that
  // does not.
  EXPECT_EQ(result.AsString(), "3:Третья:0;1:Первая:1;2:Вторая:0;3/1/0");
  // Asked of the database itself, not of the entity list, so a change kept only in memory would
  // fail. ВзятьОбъект(0) is the first entity in list order, which is item 3 and not item 1.
  EXPECT_EQ(QueryValue(db_->Connection(), "select NAME from SCRIPT_ITEMS where ITEM_ID = 2").AsString(), "Вторая изменена")
      << "the changed attribute reached the database";
  EXPECT_EQ(QueryValue(db_->Connection(), "select count(*) from SCRIPT_ITEMS where ITEM_ID = 3").AsInt32(), 0)
      << "the first entity was deleted";
}

TEST_F(CoreBaseScripts, TheCurrentRecordOfALayerAsAnEntityAndTheLayersProperties) {
  auto kinds = Kinds();
  ComPtr<ILayer> layer = kinds->GetLayer();
  // Taken from the list before the script runs, so the expectation holds whichever record is
  // current and whatever earlier tests did to the names.
  const std::string current =
      QueryAs<ILayerEntityListEx>(kinds)->GetCurrentEntity()->Get_AttributeValue("Имя").AsString();
  std::vector<Variant> args{Variant(ComPtr<IUnknown>(layer))};
  // The filter is written through the layer and read back through Им.ПолучитьОбъект, which shows
  // that the wrapper leads to the same object. A path that does not exist gives the default when
  // there is one and nil otherwise, and a string in place of a layer gives nil instead of an
  // error.
  const Variant result = Run(
      "П(Слой: вариант): строка;\n"
      "переменные Е: Сущность; Им: ИмплементаторПроизвольногоОбъекта;\n"
      "начало\n"
      "  Е := СоздатьАдаптерЗаписиСлоя(Слой);\n"
      "  Им := Слой;\n"
      "  ЗаписатьСвойствоОбъекта(Слой, \"InnerFilter\", \"ИД > 0\");\n"
      "  Результат := Е.Атрибут(\"Имя\") + \"/\" + ПолучитьСвойствоОбъекта(Слой, \"LayerID\") + \"/\" +\n"
      "               ПолучитьСвойствоОбъекта(Им.ПолучитьОбъект, \"InnerFilter\") + \"/\" +\n"
      "               ПолучитьСвойствоОбъекта(Слой, \"Нет.Такого\", \"по умолчанию\") + \"/\" +\n"
      "               (ПолучитьСвойствоОбъекта(Слой, \"Нет.Такого\") = nil) + \"/\" +\n"
      "               (СоздатьАдаптерЗаписиСлоя(\"не слой\") = nil);\n"
      "конец.",
      args);
  // The parts are the current name, the layer's ID, the filter, the default, and two comparisons
  // with nil. Comparisons print as True, whereas the library's own yes-or-no methods print 1 or 0.
  EXPECT_EQ(result.AsString(), current + "/9500/ИД > 0/по умолчанию/True/True")
      << "the entity of the current record, the layer's own properties read and written by path";
}

TEST_F(CoreBaseScripts, ALayersAutomationFaceComesFromTheLayersManBoundToTheProject) {
  ComPtr<ILayer> layer = Kinds()->GetLayer();
  std::vector<Variant> args{Variant(ComPtr<IUnknown>(layer))};
  // А is declared as a plain variant, so А.LayerId is looked up at run time and not against a
  // declared class. The same text is run twice, before and after the LayersMan is bound.
  const std::string script =
      "П(Слой: вариант): строка;\n"
      "переменные Им: ИмплементаторПроизвольногоОбъекта; А: вариант;\n"
      "начало\n"
      "  Им := Слой;\n"
      "  А := Им.ПолучитьИмплементатор;\n"
      "  Результат := А.LayerId + \"/\" + ПолучитьСвойствоОбъекта(А, \"LayerID\");\n"
      "конец.";
  // The failed run leaves `args` as it was, so the second run below gets the same layer.
  EXPECT_THROW(Run(script, args), EAblRuntimeError) << "no LayersMan bound to the project yet";

  auto man = MakeCom<TLayersMan>();
  // The project is set before haInit, and only after both does the script get its automation
  // object.
  ASSERT_EQ(man->Set_Project(static_cast<IRegistry*>(project_.Get())), S_OK) << TakeErrorInfo().description;
  Variant done;
  ASSERT_EQ(man->ExecAction(haInit, Variant(0), done), S_OK) << TakeErrorInfo().description;
  EXPECT_EQ(Run(script, args).AsString(), "9500/9500")
      << "the adapter read late-bound, and through the engine layer behind it";
  // Ends the binding while the project still exists; TearDown releases the project only after
  // this.
  ASSERT_EQ(man->ExecAction(haDone, Variant(0), done), S_OK);
}

TEST_F(CoreBaseScripts, ListsIteratorsAndMaps) {
  // The list becomes а, б, 2, в, 4 after the insertion at index 1. An iterator started at 3 gives
  // в and 4, and Заменить then puts "Г" in place of the item returned last. Подсписок(1, 3) leaves
  // out its end index and holds б and 2, and УдалитьВсе takes these two out, leaving а, в, Г.
  const Variant result = Run(
      "П(): строка;\n"
      "переменные С, Ч: Список; ИС: ИтераторСписка; Ит: Итератор; К: КартаОбъектов;\n"
      "  КС: КартаОбъектовПоСтроковымКлючам; ИК: ИтераторПоСтрокам;\n"
      "начало\n"
      "  С := СоздатьСписок;\n"
      "  С.Добавить(\"а\"); С.Добавить(2); С.Добавить(\"в\"); С.Добавить(4); С.Вставить(1, \"б\");\n"
      "  ИС := С.ИтераторСписка(3);\n"
      "  пока ИС.ЕстьСледующий цикл Результат := Результат + ИС.Следующий; конец;\n"
      "  ИС.Заменить(\"Г\");\n"
      "  Результат := Результат + \"|\" + С.Содержит(\"Г\") + С.Содержит(4) + ИС.ПредыдущийИндекс + \"|\";\n"
      "  Ч := С.Подсписок(1, 3);\n"
      "  Результат := Результат + Ч.ВзятьОбъект(0) + Ч.ВзятьОбъект(1) + С.ИндексОбъекта(2) + \"|\";\n"
      "  С.УдалитьВсе(Ч);\n"
      "  Ит := С.Итератор;\n"
      "  пока Ит.ЕстьСледующий цикл Результат := Результат + Ит.Следующий; конец;\n"
      "  К := СоздатьХэшКартуОбъектов;\n"
      "  К.Добавить(1, \"один\"); К.Добавить(\"два\", С); К.Добавить(1, \"I\");\n"
      "  Ч := К.ПолучитьОбъектПоКлючу(\"два\");\n"
      "  Результат := Результат + \"|\" + К.Размер + К.ПолучитьОбъектПоКлючу(1) + Ч.Размер +\n"
      "               К.ПроверитьКлюч(3) + К.ПроверитьОбъект(\"I\") + К.Удалить(1) + К.Размер;\n"
      "  КС := СоздатьХэшКартуОбъектовПоСтрКлючам;\n"
      "  КС.Добавить(\"я\", 1); КС.Добавить(\"ю\", 2);\n"
      "  ИК := КС.ИтераторКлючей;\n"
      "  Результат := Результат + \"|\";\n"
      "  пока ИК.ЕстьСледующий цикл Результат := Результат + ИК.Следующий; конец;\n"
      "  Результат := Результат + КС.ПолучитьОбъектПоКлючу(\"ю\") + КС.Значения.Размер + КС.ЭлементыКарты.Размер;\n"
      "конец.");
  // "104" is found, not found, and previous index 4. "б22" is the two items of the sub-list and
  // the index of 2. In "2I301I1" the map has two keys, since adding key 1 again replaced its value
  // with "I"; the stored list has 3 items, key 3 is absent, "I" is present, Удалить returns the
  // removed "I", and one key remains. "яю222" is the two keys, the value 2 of "ю", and two sizes
  // of 2.
  EXPECT_EQ(result.AsString(), "в4|104|б22|авГ|2I301I1|яю222")
      << "from index 3, the last one replaced; inherited collection members on a list; a sub-list; "
         "maps by value keys and by string keys";
}

TEST_F(CoreBaseScripts, SystemAndContextualPropertiesAndTheCurrentUser) {
  auto context = CoVariables::Create();
  context->Set("Контекст", "Прогноз");
  // Registered before the run, since the script's ЛогинТекущегоПользователя gets its answer from
  // this object.
  ObjectFactory()->RegisterObject("UserAndGroupsManager", MakeCom<TUsersStub>());
  std::vector<Variant> args{Variant(ComPtr<IUnknown>(context))};
  // Год is set twice, globally to 2024 and for the context to 2025, and each way of reading must
  // give its own value. Шаг exists only in the context.
  const Variant result = Run(
      "П(Контекст: вариант): строка;\n"
      "переменные К: КонтекстнозависимыеКонстанты; КС: КартаОбъектовПоСтроковымКлючам;\n"
      "начало\n"
      "  УстановитьСистемноеСвойство(\"Тест.Свойство\", \"есть\");\n"
      "  К := ГлобальныеКонстанты;\n"
      "  К.УстановитьЗначение(\"Год\", \"2024\");\n"
      "  К.УстановитьЗначениеВКонтексте(\"Год\", Контекст, \"2025\");\n"
      "  К.УстановитьЗначениеВКонтексте(\"Шаг\", Контекст, \"месяц\");\n"
      "  КС := К.ПолучитьПараметрыВКонтексте(Контекст);\n"
      "  Результат := ПолучитьСистемноеСвойство(\"Тест.Свойство\") + \"/\" +\n"
      "               ПолучитьСистемноеСвойство(\"Платформа.Тест\") + \"/\" +\n"
      "               ПолучитьСистемноеСвойство(\"Нет\") + \"/\" +\n"
      "               ПолучитьСистемноеСвойство(\"Нет\", \"умолчание\") + \"/\" +\n"
      "               К.ПолучитьЗначение(\"Год\") + К.ПолучитьЗначение(\"Нет\", \"-\") + \"/\" +\n"
      "               К.ПолучитьЗначениеВКонтексте(\"Год\", Контекст) + \"/\" +\n"
      "               КС.Размер + КС.ПолучитьОбъектПоКлючу(\"Шаг\") + \"/\" +\n"
      "               ЛогинТекущегоПользователя;\n"
      "конец.",
      args);
  // The empty part between two slashes is the missing property without a default. "2024-" joins
  // the global Год to the default of a missing constant, and "2месяц" is the number of parameters
  // in the context, Год and Шаг, followed by the value of Шаг.
  EXPECT_EQ(result.AsString(), "есть/да//умолчание/2024-/2025/2месяц/tester")
      << "the stored system property of the metadata, a missing one with and without a default, "
         "a context's own values and the parameters valid in it";
  // Read from C++ after the run, to show that the script wrote to the same store the engine uses.
  EXPECT_EQ(SystemProperties().Get("Тест.Свойство"), "есть");
}

TEST_F(CoreBaseScripts, ControllersAndEventsSeeTheScriptsVariables) {
  ControllersFactory()->Registrator()->RegisterInstance("Тест.Удвоитель", MakeController([](IParamValues* p) {
                                                          // A missing Вызовов reads as 0, so the first call on
                                                          // a set of values leaves 1 there.
                                                          p->Set_Value("Вызовов", p->Get_AsInteger("Вызовов") + 1);
                                                          p->Set_Value("Результат", p->Get_AsInteger("Число") * 2);
                                                        }));
  int fired = 0;
  ComPtr<ILayer> layer = Kinds()->GetLayer();
  // Counts each firing by reference, so the handler must not run once the test body is left.
  layer->ConnectController("ДетальИзменена", MakeController([&](IParamValues* p) {
                             ++fired;
                             // The first event is fired without parameters and has no Число; the
                             // check keeps that call from writing a result.
                             if (p->HasValue("Число")) p->Set_Value("Событие", p->Get_AsInteger("Число") + 1);
                           }));
  auto variables = CoVariables::Create();
  variables->Set("Число", int32_t{21});
  std::vector<Variant> args{Variant(ComPtr<IUnknown>(variables)), Variant(ComPtr<IUnknown>(layer))};
  // Both the controller and the event are called twice, first without parameters and then with the
  // shared collection. Only the second call of each can touch `variables`.
  Run("П(Параметры, Слой: вариант);\n"
      "переменные Р: РасширенияОбъекта;\n"
      "начало\n"
      "  ВызватьКонтроллер(\"Тест.Удвоитель\");\n"
      "  ВызватьКонтроллер(\"Тест.Удвоитель\", Параметры);\n"
      "  Р := Слой;\n"
      "  Р.ОбработатьСобытие(\"ДетальИзменена\");\n"
      "  Р.ОбработатьСобытие(\"ДетальИзменена\", Параметры);\n"
      "конец.",
      args);
  // The collection went in as an object, so its changes are read straight from `variables`: 21 × 2
  // = 42 here, and 21 + 1 = 22 from the event below. Вызовов would be 2 if the call without
  // parameters had used the same collection.
  EXPECT_EQ(variables->Get("Результат").AsInt32(), 42) << "what the controller wrote reaches the script";
  EXPECT_EQ(variables->Get("Вызовов").AsInt32(), 1) << "the call without parameters had its own";
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(variables->Get("Событие").AsInt32(), 22);
  // The factory is not part of the project, so TearDown would leave the controller registered.
  ControllersFactory()->UnregisterClass("Тест.Удвоитель");
}

TEST_F(CoreBaseScripts, FailuresReachTheScriptAtTheirLine) {
  // Gives the error's text and line. Other exception types pass through and fail the test.
  auto detailAndLine = [&](const std::string& routine) {
    try {
      Run(routine);
    } catch (const EAblRuntimeError& e) {
      return std::make_pair(e.Detail(), e.Line());
    }
    return std::make_pair(std::string("nothing raised"), 0);
  };
  auto [missing, line] = detailAndLine(
      "П();\n"
      "переменные Ит: Итератор;\n"
      "начало\n"
      "  Ит.ЕстьСледующий;\n"
      "конец.");
  EXPECT_EQ(missing, "АБЛ: попытка вызвать метод у несуществующего объекта [Итератор.ЕстьСледующий]");
  EXPECT_EQ(line, 5) << "the script's line, counted with the include line";

  // The body runs up to its last statement; the loop below puts the heading before it and the
  // closing "конец." after it.
  struct Case {
    const char* what;
    const char* body;
    const char* detail;
  };
  // The failing call on nothing names the derived class it was declared with, Список, not its
  // parent. With a wrong kind of parameters the message still names the controller. The index
  // 2147483647 is the largest 32-bit signed number, where adding to it would overflow.
  const std::vector<Case> cases = {
      {"a member of a derived class on nothing", "переменные С: Список;\nначало\n  С.Подсписок(0, 1);",
       "[Список.Подсписок]"},
      {"an unknown controller", "начало\n  ВызватьКонтроллер(\"Нет.Такого\");", "Нет.Такого"},
      {"parameters that are no variables collection",
       "начало\n  ВызватьКонтроллер(\"Нет.Такого\", СоздатьСписок);", "Нет.Такого"},
      {"an index outside the list", "переменные С: Список;\nначало\n  С := СоздатьСписок;\n  С.ВзятьОбъект(0);",
       "Индекс списка вне границ: 0"},
      {"a list that is no map", "переменные К: КартаОбъектов;\nначало\n  К := СоздатьСписок;\n  К.Размер;",
       "Объект не поддерживает интерфейс КартаОбъектов"},
      {"a start beyond the list",
       "переменные С: Список;\nначало\n  С := СоздатьСписок;\n  С.ИтераторСписка(2147483647);",
       "Индекс списка вне границ: 2147483647"},
      {"a sub-list backwards", "переменные С: Список;\nначало\n  С := СоздатьСписок;\n  С.Подсписок(1, 0);",
       "Индекс списка вне границ"},
  };
  for (const auto& c : cases)
    EXPECT_THAT(detailAndLine(std::string("П();\n") + c.body + "\nконец.").first, HasSubstr(c.detail)) << c.what;
}

TEST_F(CoreBaseScripts, AHostilePathReadsNothingAndWritesNothing) {
  // Builds a path of 100,000 indexed steps, "Шаг[0].Шаг[1]." and so on, then "Конец". It is passed
  // as an argument, so the script text itself stays short.
  std::string path;
  for (int i = 0; i < 100000; ++i) path += "Шаг[" + std::to_string(i) + "].";
  path += "Конец";
  std::vector<Variant> args{Variant(path)};
  // The write comes first and must fail quietly, or the routine would never reach the read. The
  // read then returns its default, as a short path that does not exist would.
  EXPECT_EQ(Run("П(Путь: строка): вариант;\n"
                "начало\n"
                "  ЗаписатьСвойствоОбъекта(СоздатьСписок, Путь, 1);\n"
                "  Результат := ПолучитьСвойствоОбъекта(СоздатьСписок, Путь, \"нет\");\n"
                "конец.",
                args)
                .AsString(),
            "нет");
}
