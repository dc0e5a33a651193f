// Object binds and aspects declared in metadata (binds_fixture.sql over controllers_fixture.sql),
// with the layers manager started for a host project.

#include <gmock/gmock.h>

#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/components/tests/uMetadataFixture.h"

#include "engine/components/uAspectControllers.h"
#include "engine/components/uCoreEntitiesDef.h"
#include "engine/components/uObjectPaths.h"
#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uPropValueParser.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uEventedObject.h"

using namespace mv;
using mv::testing::FailureOf;
using mv::testing::Params;
using mv::testing::MakeController;
using ::testing::ElementsAre;

namespace {

// An evented object whose property "Детали" holds another object.
class TTestLayer : public ComImplements<TEventedObject> {
 public:
  // While details is empty the name falls through to the base class, so the property behaves like
  // any other that the object does not define itself.
  Variant Get_PropValue(const std::string& name) override {
    return name == "Детали" && details ? Variant(details) : TEventedObject::Get_PropValue(name);
  }
  ComPtr<IObject> details;
};

// What the engine's object cache would be, as far as binds use it.
class TTestCache : public ComImplements<TParamValues, IRefreshable> {
 public:
  // Counts the calls, so that a test can see how often a bind emptied its cache.
  void Refresh() override { ++refreshed; }
  int refreshed = 0;
};

// Handlers in the fixture's metadata lead to "Тест.Счётчик", so counted_ tells how many
// connections an event reached. The tests compare running totals, which makes the order of the
// events in a test matter.
class ObjectBindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The controller refers to the fixture, so no event may reach it once the test is over. As it
    // is registered before the project starts, the engine finds it when connections are made.
    ControllersFactory()->Registrator()->RegisterInstance("Тест.Счётчик", MakeController([this](IParamValues*) { ++counted_; }));
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  // Binds are finalized first, while the manager and the objects they are connected to still
  // exist. The system properties are emptied because aspect contexts read them, and values left
  // over could switch aspects on in another test.
  void TearDown() override {
    for (const auto& bind : made_) bind->Finalize();
    manager_.Reset();
    SystemProperties().Set("Режим", "");
    SystemProperties().Set("Год", "");
    FreeGlobalVars();
  }
  // Makes a new bind and remembers it for TearDown, so tests need not finalize their own. An
  // unknown name gives an empty pointer; other failures come through as exceptions.
  ComPtr<IObjectsBind> Bind(const std::string& name) {
    auto bind = CreateObjectAs<IObjectsBind>(name, nullptr, ObjectFactory()->GetFactory(kObjectBindsFactoryName).Get());
    if (bind) made_.push_back(bind);
    return bind;
  }
  // Finds a row by its "ИД" and asks it for the interface I; without such a row the result is an
  // empty pointer.
  template <class I>
  ComPtr<I> Row(const char* layer, int32_t id) {
    ComPtr<IUnknown> found;
    if (!manager_->GetSystemEntityManager()->GetEntityList(layer)->FindByKeyFields("ИД", Variant(id), I::IID, found))
      return {};
    return found.As<I>();
  }
  // Reads a property path starting at the bind, the way metadata refers to its slots and children.
  static Variant Path(const ComPtr<IObjectsBind>& bind, const char* path) { return GetValueByPath(Variant(bind), path); }

  // The binds script comes second because it builds on the tables and rows of the controllers
  // script; the line break keeps the two from running together.
  TestDatabase db_{mv::testing::ReadComponentsFixture("controllers_fixture.sql") + "\n" +
                  mv::testing::ReadComponentsFixture("binds_fixture.sql")};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  std::vector<ComPtr<IObjectsBind>> made_;
  int counted_ = 0;
};

TEST_F(ObjectBindsTest, TheFactoryBuildsANewBindPerLookupFromItsDefinition) {
  auto factory = ObjectFactory()->GetFactory(kObjectBindsFactoryName);
  ASSERT_TRUE(factory);
  EXPECT_EQ(ObjectFactory()->FactoryCaption(kObjectBindsFactoryName), "СоединенияОбъектов");
  EXPECT_EQ(factory.As<IFactoryMetadataSource>()->MetadataLayerName(), kBindDefsLayer);
  EXPECT_THAT(factory->GetSupportedClassNames(), ::testing::IsSupersetOf({"Тест.Связь", "Тест.Аспект"}));

  auto first = Bind("тест.связь");
  auto second = Bind("Тест.Связь");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_EQ(first->GetInternalObjectName(), "Тест.Связь");
  // A slot of the kind that is not filled gives an empty pointer, while a name that is no slot of
  // the kind is an error.
  EXPECT_FALSE(first->Get_Obj("Слой"));
  EXPECT_THROW(first->Get_Obj("Деталь"), EIllegalArgumentException) << "slots are those of its kind";
  // Children are reached by index from 0, by quoted name or counted with "Количество". The quotes
  // keep the dot in "тест.деталь" from splitting the path.
  EXPECT_EQ(Path(first, "Элемент.Количество").AsInt32(), 2);
  EXPECT_EQ(Path(first, "Элемент.0").AsInterface<IObjectsBind>()->GetInternalObjectName(), "Тест.Второй")
      << "highest priority first";
  // Both ways lead to the same object, so a child is not built anew for each access, unlike the
  // bind itself.
  EXPECT_EQ(Path(first, "Элемент.\"тест.деталь\"").AsInterface<IObjectsBind>().Get(),
            Path(first, "Элемент.1").AsInterface<IObjectsBind>().Get());
  // An index past the end reads as null and does not throw.
  EXPECT_TRUE(Path(first, "Элемент.2").IsNull());

  auto plain = Bind("Тест.БезВида");
  ASSERT_TRUE(plain) << "a kind that leads nowhere, not required: no slots";
  EXPECT_TRUE(Path(plain, "Элемент").IsNull());
  EXPECT_TRUE(Path(plain, "Элемент.Количество").IsNull());

  // Bind turns an unknown name into an empty pointer, but asking the factory directly throws.
  EXPECT_FALSE(Bind("Тест.НетТакого"));
  EXPECT_THROW(ObjectFactory()->GetFactory(kObjectBindsFactoryName)->GetChild("Тест.НетТакого"), EClassNotSupported);
  // A definition that contains itself is refused while it is being built, with the chain in the
  // message, before any bind is handed out.
  EXPECT_EQ(FailureOf([&] { Bind("Тест.Цикл"); }), "Соединение \"Тест.Цикл\" содержит само себя: Тест.Цикл -> Тест.Цикл");
}

// Follows one object set into a parent slot down to the child binds, then counts events to see
// which connections exist at each stage.
TEST_F(ObjectBindsTest, SlotsFillChildBindsByPathAndConnectionsFollowTheObjects) {
  auto bind = Bind("Тест.Связь");
  auto details = MakeCom<TEventedObject>();
  auto layer = MakeCom<TTestLayer>();
  layer->details = details;
  auto document = MakeCom<TEventedObject>();

  // Setting a slot also refills the children whose paths start there: child 1 takes "Деталь" from
  // Слой.Детали, which is the details object.
  bind->Set_Obj("Слой", layer);
  auto detailChild = Path(bind, "Элемент.1").AsInterface<IObjectsBind>();
  auto secondChild = Path(bind, "Элемент.0").AsInterface<IObjectsBind>();
  // The pointers are compared as IObject because one object can have different addresses for its
  // different interfaces.
  EXPECT_EQ(detailChild->Get_Obj("Деталь").Get(), static_cast<IObject*>(details.Get())) << "from Слой.Детали";
  EXPECT_FALSE(secondChild->Get_Obj("Деталь")) << "its path starts at Документ";
  bind->Set_Obj("Документ", document);
  EXPECT_EQ(secondChild->Get_Obj("Деталь").Get(), static_cast<IObject*>(document.Get()));

  EXPECT_EQ(bind.As<IStdObjectsBind>()->Get_Connections()->Size(), 1) << "the bind's own event is not in the list";
  layer->FireEvent("Изменение", nullptr);
  EXPECT_EQ(counted_, 0) << "not connected yet";
  // Setting objects alone connects nothing. After Connect the layer's event and the bind's own
  // event count once each, which makes 2.
  EXPECT_TRUE(bind->Connect());
  layer->FireEvent("Изменение", nullptr);
  bind.As<IEventedObject>()->Get_ConnectionPoints()->FireEvent("Своё", nullptr);
  EXPECT_EQ(counted_, 2);

  // Disconnect lets go of the objects in the slots, but not of the handler on the bind itself. Of
  // the two events fired next, one still counts, so the total is 3.
  bind->Disconnect();
  layer->FireEvent("Изменение", nullptr);
  bind.As<IEventedObject>()->Get_ConnectionPoints()->FireEvent("Своё", nullptr);
  EXPECT_EQ(counted_, 3) << "only the bind's own event still counts";
  // Naming the slot restores the connections of its object without a full Connect, so the layer's
  // event counts again.
  bind->ReconnectObjects("Слой");
  layer->FireEvent("Изменение", nullptr);
  EXPECT_EQ(counted_, 4);
}

TEST_F(ObjectBindsTest, ChildNamesMapFromTheParentsPaths) {
  auto bind = Bind("Тест.Связь");
  auto standard = dynamic_cast<TStdObjectsBind*>(bind.Get());
  ASSERT_TRUE(standard);
  ComPtr<IList> children = standard->ChildBinds();
  auto detail = dynamic_cast<TChildObjectsBind*>(children->Get(1).Get());
  ASSERT_TRUE(detail);
  std::string mapped;
  // The part of the name that matches the child's path, Слой.Детали, is replaced by the child's
  // slot, and the rest is kept. Case is ignored. A name outside that path is reported with false.
  ASSERT_TRUE(detail->MapName("слой.Детали.Строки", mapped));
  EXPECT_EQ(mapped, "Деталь.Строки");
  EXPECT_FALSE(detail->MapName("Документ", mapped));
}

TEST_F(ObjectBindsTest, TheOwnerComesFromItsEventAndTheCacheIsMadeOnce) {
  int made = 0;
  // The bind creates its cache through this registered class; the counter shows how often that
  // happens.
  ObjectFactory()->Registrator()->RegisterClass(kObjectCacheClassName, [&](IParamValues*) -> ComPtr<IUnknown> {
    ++made;
    return ComPtr<IObject>(MakeCom<TTestCache>());
  });
  auto bind = Bind("Тест.Связь");
  // Nobody answers the owner event yet, so the owner reads as null.
  EXPECT_TRUE(Path(bind, "Объект").IsNull());
  auto owner = MakeCom<TEventedObject>();
  // The bind does not store its owner but asks for it with an event; a handler answers by writing
  // "Объект" into the event's parameters.
  bind.As<IEventedObject>()->ConnectController(kOwnerLookupEvent, MakeController([&](IParamValues* p) {
    p->Set_Value("Объект", Variant(ComPtr<IObject>(owner)));
  }));
  EXPECT_EQ(Path(bind, "Объект").AsInterface<IObject>().Get(), static_cast<IObject*>(owner.Get()));

  // The first read creates the cache and the second must return the same object, so made stays at
  // 1.
  auto cache = Path(bind, "Кэш").AsInterface<IParamValues>();
  ASSERT_TRUE(cache);
  EXPECT_EQ(Path(bind, "Кэш").AsInterface<IParamValues>().Get(), cache.Get());
  EXPECT_EQ(made, 1);
  // Disconnecting refreshes the cache so that it holds on to no values of the objects let go, but
  // it keeps the cache object.
  bind->Disconnect();
  EXPECT_EQ(dynamic_cast<TTestCache*>(cache.Get())->refreshed, 1) << "disconnecting empties the cache";

  // The slots of the kind are listed along with the bind's built-in properties, so code that
  // enumerates properties sees both.
  std::vector<std::string> names;
  ComPtr<IList> props = bind.As<IObjectPropsAccessor>()->EnumPropsList();
  for (int32_t i = 0; i < props->Size(); ++i) names.push_back(props->Get(i).As<IParamValues>()->Get_AsString(AccPropParams::Name));
  EXPECT_THAT(names, ::testing::IsSupersetOf({"Слой", "Документ", "Кэш", "Элемент", "Объект"}));
}

TEST_F(ObjectBindsTest, AspectRowsReadTheirColumnsAndRefuseAMissingBind) {
  auto aspect = Row<IAspectConnectDef>(kAspectConnectionDefsLayer, 33);
  ASSERT_TRUE(aspect);
  EXPECT_EQ(aspect->Get_Aspect()->Get_Name(), "Тест.Аспект");
  EXPECT_EQ(aspect->Get_Context(), "Режим=1;Год=2020");
  EXPECT_EQ(aspect->Get_HeaderID(), 1);
  aspect->Set_Disabled(true);
  // The flag is stored as -1 here, so code reading the column must test for non-zero and not for
  // 1.
  EXPECT_EQ(aspect->Get_AttributeValue("Отключено").AsInt32(), -1);
  EXPECT_THROW(aspect->Set_Aspect(nullptr), ENotImplemented);
  // The row itself loads although its aspect 99 does not exist; the failure comes when the aspect
  // is asked for.
  EXPECT_EQ(FailureOf([&] { Row<IAspectConnectDef>(kAspectConnectionDefsLayer, 34)->Get_Aspect(); }),
            "Не удалось найти аспект 99");
}

TEST_F(ObjectBindsTest, AspectContextsHoldOnlyWhenEverySystemPropertyMatches) {
  SystemProperties().Set("Режим", "1");
  SystemProperties().Set("Год", "2020");
  struct Case {
    const char* context;
    bool holds;
  };
  // Names ignore case, but spaces count: they are accepted around the first pair, not before the
  // second or after the last. A name without a value fails, and so does the empty entry after a
  // closing semicolon. An empty context holds.
  for (const auto& c : {Case{"", true}, Case{"Режим=1;Год=2020", true}, Case{" Режим=1 ;Год=2020", true},
                        Case{"Режим=1; Год=2020", false}, Case{"Режим=1;Год=2020 ", false}, Case{"режим=1", true},
                        Case{"Режим=1;Год=2021", false}, Case{"Режим", false}, Case{"Режим=1;", false}}) {
    EXPECT_EQ(AspectContextHolds(c.context), c.holds) << "[" << c.context << "]";
  }
  // The comparison is by text, so "01" does not match "1".
  SystemProperties().Set("Режим", "01");
  EXPECT_FALSE(AspectContextHolds("Режим=1;Год=2020")) << "values compare as written";
}

// Aspects attached to a component turn into binds that live on the component's own events. The
// totals show how many binds were made.
TEST_F(ObjectBindsTest, AComponentsAspectsBecomeBindsOfItsEvents) {
  auto composition = Row<IEventedObjectDef>(kObjectCompositionDefsLayer, 1);
  ASSERT_TRUE(composition);
  auto detail = MakeCom<TEventedObject>();
  auto owner = Params({{"Деталь", Variant(ComPtr<IObject>(detail))}});
  auto earlier = MakeCom<TArrayList>();
  // Stands for connections that were collected before; the controller may add to this list but
  // must not replace its content.
  earlier->Add(ComPtr<IObject>(MakeCom<TBaseObject>()));

  // Runs the controller for one object. The owner is passed so that aspect settings can take
  // objects from it, such as its "Деталь".
  auto run = [&](IObject* object) {
    auto params = Params({{"Аспекты", Variant(composition->GetAspectConnections())},
                          {"Объект", Variant(ComPtr<IObject>(object))},
                          {"Владелец", Variant(ComPtr<IObject>(owner))},
                          {"Подключения", Variant(ComPtr<IList>(earlier))}});
    CreateController(kConnectAspectsControllerName)->Execute(params.Get());
  };
  auto component = MakeCom<TEventedObject>();
  run(component.Get());
  component->FireEvent("Событие", nullptr);
  // The system properties are still empty, so an aspect that needs "Режим=1;Год=2020" is left out.
  EXPECT_EQ(counted_, 1) << "one bind: the disabled aspect and the one out of context made none";
  detail->FireEvent("Изменение", nullptr);
  EXPECT_EQ(counted_, 2) << "the setting put the owner's Деталь into the bind, then its connection reached it";
  EXPECT_EQ(earlier->Size(), 1) << "earlier entries stay; the aspect bind has no connections of its own";

  // Now the context holds and a second bind is made: one event counts twice and takes the total
  // from 2 to 4.
  SystemProperties().Set("Режим", "1");
  SystemProperties().Set("Год", "2020");
  auto second = MakeCom<TEventedObject>();
  run(second.Get());
  second->FireEvent("Событие", nullptr);
  EXPECT_EQ(counted_, 4) << "two binds in context";

  // The order matters: a usable aspect comes first and the broken row 34 second, so a bind already
  // exists when the failure happens.
  auto aspects = MakeCom<TArrayList>();
  aspects->Add(composition->GetAspectConnections()->Get(1));
  aspects->Add(ComPtr<IAspectConnectDef>(Row<IAspectConnectDef>(kAspectConnectionDefsLayer, 34)));
  auto third = MakeCom<TEventedObject>();
  auto params = Params({{"Аспекты", Variant(ComPtr<IList>(aspects))}, {"Объект", Variant(ComPtr<IObject>(third))}});
  EXPECT_EQ(FailureOf([&] { CreateController(kConnectAspectsControllerName)->Execute(params.Get()); }),
            "Не удалось найти аспект 99");
  // If that first bind had stayed connected, this event would raise the total to 5.
  third->FireEvent("Событие", nullptr);
  EXPECT_EQ(counted_, 4) << "the bind made before the failure was finalized";

  // Objects that go take their aspect binds with them.
  for (auto* object : {component.Get(), second.Get(), third.Get(), detail.Get()}) object->Finalize();
}

// Here the aspect is chosen by name and not through a component's rows, and its name is found
// regardless of case.
TEST_F(ObjectBindsTest, OneAspectByNameConnectsItsBindsAndChildren) {
  auto object = MakeCom<TEventedObject>();
  auto params = Params({{"ИмяАспекта", "тест.аспект"}, {"Объект", Variant(ComPtr<IObject>(object))}});
  CreateController(kConnectAspectControllerName)->Execute(params.Get());
  // No "Подключения" list was passed in, so the controller has to create one and return it in the
  // parameters.
  EXPECT_EQ(params->Get_AsItf("Подключения").As<IList>()->Size(), 1) << "the child's connection";
  object->FireEvent("Изменение", nullptr);
  EXPECT_EQ(counted_, 1);

  EXPECT_EQ(FailureOf([&] {
              CreateController(kConnectAspectControllerName)
                  ->Execute(Params({{"ИмяАспекта", "Нет"}, {"Объект", Variant(ComPtr<IObject>(object))}}).Get());
            }),
            "Не могу получить описание аспекта \"Нет\"");
  // The same definition is refused by the bind factory with other words; here the message speaks
  // of an aspect that connects itself.
  EXPECT_EQ(FailureOf([&] {
              CreateController(kConnectAspectControllerName)
                  ->Execute(Params({{"ИмяАспекта", "Тест.Цикл"}, {"Объект", Variant(ComPtr<IObject>(object))}}).Get());
            }),
            "Аспект \"Тест.Цикл\" подключает сам себя: Тест.Цикл -> Тест.Цикл");
}

TEST_F(ObjectBindsTest, BindControllersSetSlotsConnectAndDisconnect) {
  auto bind = Bind("Тест.Связь");
  auto layer = MakeCom<TTestLayer>();
  // The names in the comma list are matched to "Объект0", "Объект1" and so on by position. A null
  // object leaves its slot empty and does not stop the bind from being connected.
  auto params = Params({{"Связь", Variant(bind)},
                        {"ИменаОбъектов", "Слой,Документ"},
                        {"Объект0", Variant(ComPtr<IObject>(layer))},
                        {"Объект1", Variant::Null()}});
  CreateController("Платформа.Компоненты.Соединения.УстановитьСоединение")->Execute(params.Get());
  EXPECT_TRUE(params->Get_AsBoolean("СоединениеУстановлено"));
  EXPECT_EQ(bind->Get_Obj("Слой").Get(), static_cast<IObject*>(layer.Get()));
  EXPECT_FALSE(bind->Get_Obj("Документ"));
  // The controller has connected the bind as well as filled it, so the event counts without a
  // separate Connect.
  layer->FireEvent("Изменение", nullptr);
  EXPECT_EQ(counted_, 1);

  CreateController("Платформа.Компоненты.Соединения.РазорватьСоединение")->Execute(Params({{"Связь", Variant(bind)}}).Get());
  layer->FireEvent("Изменение", nullptr);
  EXPECT_EQ(counted_, 1);
  // A value that is no object at all is reported with the interface it was expected to have.
  EXPECT_EQ(FailureOf([&] {
              CreateController("Платформа.Компоненты.Соединения.РазорватьСоединение")
                  ->Execute(Params({{"Связь", 5}}).Get());
            }),
            "Объект не поддерживает интерфейс IObjectsBind. Объект не задан");
}

}  // namespace
