// Property value texts and the set-up of components from their definitions.

#include <gmock/gmock.h>

#include "engine/components/tests/uControllerTestUtils.h"

#include "engine/components/uPropValueParser.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerConnection.h"
#include "platform/orvanta/uControllerDelegate.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/orvanta/uEventedObject.h"

using namespace mv;
using mv::testing::FailureOf;
using mv::testing::Params;
using mv::testing::MakeController;
using ::testing::ElementsAre;

namespace {

// The order given is the order of the list, which the set-up test relies on when it reads
// connections by index.
ComPtr<IList> List(std::initializer_list<ComPtr<IUnknown>> items) {
  auto list = MakeCom<TArrayList>();
  for (const auto& item : items) list->Add(item);
  return list;
}

// A component definition with the four collections given.
class TComponentDef : public ComImplements<TAbstractEntity, IEventedObjectDef> {
 public:
  ComPtr<IList> GetHandlerConnections() override { return connections; }
  ComPtr<IList> GetPropertyValues() override { return properties; }
  ComPtr<IList> GetAspectConnections() override { return aspects; }
  ComPtr<IList> GetChildDefinitions() override { return delegates; }
  // These three lists exist from the start, so a test can add to them straight away, and one left
  // alone is an empty list rather than null.
  ComPtr<IList> connections = MakeCom<TArrayList>();
  ComPtr<IList> properties = MakeCom<TArrayList>();
  ComPtr<IList> aspects = MakeCom<TArrayList>();
  // Starts null, unlike the other lists, so a test that wants delegates has to assign a whole list
  // first.
  ComPtr<IList> delegates;
};

ComPtr<IUnknown> Property(const std::string& name, const std::string& value) {
  return ComPtr<IPropertyValueDef>(MakeCom<TPropertyValueDefImpl>(name, value));
}

// Sets no object path, so the connection goes to the object being set up itself; a test that wants
// an inner object fills in the definition by hand.
ComPtr<IUnknown> Connection(const std::string& event, const std::string& controller) {
  auto definition = MakeCom<TControllerConnectionDefImpl>();
  definition->Set_ConnectionPointName(event);
  definition->Set_ControllerName(controller);
  return ComPtr<IControllerConnectionDef>(definition);
}

// An evented object with one property of its own.
class TPanel : public ComImplements<TEventedObject> {
 public:
  // Answers for the caption alone and leaves other names to the base class, so the events of the
  // object work as they do without this property.
  Variant Get_PropValue(const std::string& name) override {
    return name == "Заголовок" ? Variant(caption) : TEventedObject::Get_PropValue(name);
  }
  void Set_PropValue(const std::string& name, const Variant& value) override {
    if (name != "Заголовок") return TEventedObject::Set_PropValue(name, value);
    // The value is kept as text whatever type comes in, which lets the tests compare the caption
    // with a plain string.
    caption = value.AsString();
  }
  std::string caption;
};

class PropValueParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The controller holds a pointer to the fixture, so it must not run after the test object is
    // gone. The tests read fired_ to tell how often a connected event reached it.
    ControllersFactory()->Registrator()->RegisterInstance("Тест.Счётчик", MakeController([this](IParamValues*) { ++fired_; }));
    ControllersFactory()->Registrator()->RegisterInstance("Тест.Ответ",
                                                          MakeController([](IParamValues* p) { p->Set_Value("Результат", "от контроллера"); }));
    // A collection with one entry, so that a factory reference can go on from the object to a
    // value inside it.
    ObjectFactory()->RegisterObject("ТестОбъект", MakeCom<TParamValues>(std::vector<std::string>{"Имя"},
                                                                          std::vector<Variant>{Variant("в фабрике")}));
  }
  void TearDown() override { FreeGlobalVars(); }
  // Makes a new parser for each text, so nothing carries over between calls. The source is the
  // object that ">Контейнер:" references start from, and it may be left null for texts that do not
  // need one.
  Variant Parse(const std::string& text, IUnknown* source = nullptr) {
    return MakeCom<TPropValueParser>()->Parse(text, source);
  }
  // Registers the aspects controller as a test double that records what it was given.
  void AspectsController(std::function<void(IParamValues*)> body) {
    // Registered under the name by which the set-up finds its aspects controller, so body runs
    // inside SetupComponentFromDef. Whatever body captures by reference must live until that call
    // returns.
    ControllersFactory()->Registrator()->RegisterInstance(kConnectAspectsControllerName, MakeController(std::move(body)));
  }

  int fired_ = 0;
};

TEST_F(PropValueParserTest, ValueTextsAreTextsOrReferencesToOtherObjects) {
  auto container = MakeCom<TParamValues>();
  // A collection inside the container, so that "Слой.Имя" takes two steps: to the inner collection
  // and then to its entry.
  container->Set_Value("Слой", Variant(ComPtr<IParamValues>(
                                   MakeCom<TParamValues>(std::vector<std::string>{"Имя"}, std::vector<Variant>{"расходы"}))));
  container->SetInternalObjectName("Форма");
  // The name itself has a dot in it, and the row ">Настройки:Тест.Режим" still finds the value.
  SystemProperties().Set("Тест.Режим", "2");

  struct Case {
    const char* text;
    Variant expected;
  };
  // Without a leading ">" the trimmed text is the value, so "  5 " gives the text "5" and not a
  // number. A name the container lacks gives Null, while a setting that was not set gives an empty
  // Variant.
  const Case cases[] = {
      {"   ", ""},
      {"  5 ", "5"},
      {"Просто текст", "Просто текст"},
      {">Фабрика:ТестОбъект.Имя", "в фабрике"},
      {" >Контейнер:Слой.Имя ", "расходы"},
      {">Контейнер:Слой.НетТакого", Variant::Null()},
      {">Настройки:Тест.Режим", "2"},
      {">Контроллер:Тест.Ответ", "от контроллера"},
      {">Настройки:Тест.НеЗадано", Variant()},
  };
  for (const auto& c : cases) {
    const Variant value = Parse(c.text, container.Get());
    // Types are compared first because Null, an empty Variant and an empty text are three
    // different results here. The texts are compared just for the rows that expect one.
    EXPECT_EQ(value.Type(), c.expected.Type()) << c.text;
    if (c.expected.IsString()) EXPECT_EQ(value.AsString(), c.expected.AsString()) << c.text;
  }
  // A reference that stops at the object's name gives the object itself; equal pointers show that
  // it is the registered instance and not a copy.
  EXPECT_EQ(Parse(">Фабрика:ТестОбъект").AsInterface<IParamValues>().Get(),
            CreateObjectAs<IParamValues>("ТестОбъект").Get());
  // The quotes belong to the path syntax and not to the name: the entry found is the one stored as
  // А:Б.
  container->Set_Value("А:Б", 7);
  EXPECT_EQ(Parse(">Контейнер:\"А:Б\"", container.Get()).AsInt32(), 7) << "a second \":\" stays in the path";

  // Each message ends with the text as it was passed in, not trimmed, which is why the first one
  // has two spaces before ">".
  const std::pair<const char*, const char*> failures[] = {
      {" >Фабрика", "Неверный формат строки значения:  >Фабрика"},
      {">Контейнер:", "Не указано имя объекта в строке значения: >Контейнер:"},
      {">Склад:Слой", "Неизвестный источник \"Склад\" в строке значения: >Склад:Слой"},
  };
  for (const auto& [text, message] : failures) EXPECT_EQ(FailureOf([&] { Parse(text, container.Get()); }), message);
}

TEST_F(PropValueParserTest, PropertyValuesAreWrittenByPathIntoTheTarget) {
  auto target = MakeCom<TParamValues>();
  auto inner = MakeCom<TParamValues>();
  target->Set_Value("Внутри", Variant(ComPtr<IParamValues>(inner)));
  auto owner = MakeCom<TParamValues>();
  owner->Set_Value("Год", 2020);
  // Paths on the left are walked in the target, references on the right in the owner. "Внутри.Год"
  // reaches the inner collection, and ">Контейнер:Год" reads 2020 from the owner, as the target
  // has no such entry.
  ApplyPropertyValues(Variant(ComPtr<IParamValues>(target)),
                      List({Property("Заголовок", " Расходы "), Property("Внутри.Год", ">Контейнер:Год")}).Get(),
                      owner.Get());
  EXPECT_EQ(target->Get_AsString("Заголовок"), "Расходы");
  EXPECT_EQ(inner->Get_AsInteger("Год"), 2020);
}

TEST_F(PropValueParserTest, SetupAppliesPropertiesDelegatesConnectionsAndAspects) {
  // The set-up passes the event name in as a parameter, and the class builds its delegate from it.
  // The special delegate type lets the test tell it from one the object might make by itself.
  ObjectFactory()->Registrator()->RegisterClass("Тест.ДелегатДаНет", [](IParamValues* p) -> ComPtr<IUnknown> {
    return ComPtr<IControllerDelegate>(MakeCom<TBoolResultControllerDelegate>(p->Get_AsString("ИмяСобытия"), "Ответ", 1));
  });
  auto definition = MakeCom<TComponentDef>();
  definition->properties->Add(Property("Заголовок", ">Контейнер:Имя"));
  auto delegate = MakeCom<TAbstractEntity>();
  // The two attributes say which class makes the delegate and at which connection point it is
  // placed.
  delegate->Set_AttributeValue("ИмяДелегата", "Тест.ДелегатДаНет");
  delegate->Set_AttributeValue("ИмяТочкиПодключения", "Вопрос");
  definition->delegates = List({ComPtr<IEntity>(delegate)});
  definition->connections->Add(Connection("Событие", "Тест.Счётчик"));
  definition->aspects->Add(ComPtr<IEntity>(MakeCom<TAbstractEntity>()));

  std::vector<std::string> aspectCalls;
  // Bound to no object and no controller; it serves as a marker that can be recognised in the list
  // the set-up returns.
  auto aspectConnection = MakeCom<TControllerConnection>(nullptr, nullptr, "", "Аспект");
  // Notes how many aspects came in and whether an owner did, one entry for each set-up, then hands
  // its connection back through "Подключения".
  AspectsController([&](IParamValues* p) {
    aspectCalls.push_back(std::to_string(p->Get_AsItf("Аспекты").As<IList>()->Size()) + " " +
                          (p->Get_AsItf("Владелец") ? "с владельцем" : "без владельца"));
    p->Set_AsItf("Подключения", List({ComPtr<IControllerConnection>(aspectConnection)}));
  });

  auto owner = MakeCom<TParamValues>(std::vector<std::string>{"Имя"}, std::vector<Variant>{Variant("Форма")});
  auto object = MakeCom<TPanel>();
  ComPtr<IList> connections = SetupComponentFromDef(owner.Get(), object.Get(), definition.Get());
  EXPECT_EQ(object->caption, "Форма");
  ASSERT_TRUE(object->FindDelegate("Вопрос"));
  EXPECT_TRUE(dynamic_cast<TBoolResultControllerDelegate*>(object->FindDelegate("Вопрос").Get()));
  object->FireEvent("Событие", nullptr);
  EXPECT_EQ(fired_, 1);
  ASSERT_EQ(connections->Size(), 2) << "the handler connection, then the aspects'";
  // Both sides are brought to IUnknown by the same route, through IControllerConnection, so that
  // comparing the pointers compares the objects.
  EXPECT_EQ(connections->Get(1).Get(), ComPtr<IUnknown>(ComPtr<IControllerConnection>(aspectConnection)).Get());

  // Without an owner the caption's reference has no container to read from, and the set-up must
  // still get through to the aspects.
  SetupComponentFromDef(nullptr, MakeCom<TPanel>().Get(), definition.Get());
  EXPECT_THAT(aspectCalls, ElementsAre("1 с владельцем", "1 без владельца"));
}

TEST_F(PropValueParserTest, ANonEventedObjectKeepsItsConnectionsAndFailingAspectsUndoThem) {
  auto definition = MakeCom<TComponentDef>();
  auto delegate = MakeCom<TAbstractEntity>();
  // No test registers this class, so the set-up can pass just by leaving the delegate alone, as
  // the holder is not an evented object.
  delegate->Set_AttributeValue("ИмяДелегата", "Тест.НетТакогоДелегата");
  delegate->Set_AttributeValue("ИмяТочкиПодключения", "Вопрос");
  definition->delegates = List({ComPtr<IEntity>(delegate)});
  auto target = MakeCom<TEventedObject>();
  auto holder = MakeCom<TParamValues>();
  holder->Set_Value("Цель", Variant(ComPtr<IObject>(target)));
  auto connection = MakeCom<TControllerConnectionDefImpl>();
  // The path leads from the holder to the evented object inside it, which is where the event is
  // connected.
  connection->Set_ObjectPath("Цель");
  connection->Set_ConnectionPointName("Событие");
  connection->Set_ControllerName("Тест.Счётчик");
  definition->connections->Add(ComPtr<IControllerConnectionDef>(connection));

  ComPtr<IList> connections = SetupComponentFromDef(nullptr, holder.Get(), definition.Get());
  EXPECT_EQ(connections->Size(), 1) << "delegates skipped, the connection made";
  target->FireEvent("Событие", nullptr);
  EXPECT_EQ(fired_, 1);

  definition->aspects->Add(ComPtr<IEntity>(MakeCom<TAbstractEntity>()));
  AspectsController([](IParamValues*) { throw EIllegalArgumentException("Аспекты", "аспект не создан", "Execute"); });
  // A fresh target, since the first one stays connected and its firing would change the count.
  auto second = MakeCom<TParamValues>();
  auto secondTarget = MakeCom<TEventedObject>();
  second->Set_Value("Цель", Variant(ComPtr<IObject>(secondTarget)));
  try {
    SetupComponentFromDef(nullptr, second.Get(), definition.Get());
    FAIL() << "the aspects failed";
  } catch (const EIllegalArgumentException&) {
    // The narrower type is caught first, as handlers are tried in order. The error must arrive
    // with its text kept but its type changed to a plain EBaseException.
    FAIL() << "raised again as a plain exception";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "аспект не создан");
  }
  secondTarget->FireEvent("Событие", nullptr);
  EXPECT_EQ(fired_, 1) << "the handler connection was disconnected";
}

}  // namespace
