// Components panels declared in screendefs_fixture.sql: a group of two panels built by its name
// (three buttons stored in the order 3, 1, 2), an empty group, unknown names, the factories'
// names and routing, and the named properties and events of the model.

#include "engine/components/tests/uControllerTestUtils.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "ui/framework/tests/uScreenDefsTestSupport.h"
#include "ui/framework/uComponentsPanelsDefs.h"
#include "ui/framework/uComponentsPanelsModel.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Compared as a whole with the exception's text, so the two must agree letter for letter.
constexpr const char* kMissing = "TComponentsPanelsModel.Init: Описание компонентной панели отсутвует";

// Starts the screen definitions and offers short ways to build a group by name, take a panel out
// of it and list a panel's elements. Panels and elements come out of the lists as plain objects
// and are queried for their interfaces.
class ComponentsPanels : public ScreenDefsTest {
 protected:
  void SetUp() override { Start(); }

  ComPtr<IComponentsPanels> Group(const std::string& name) { return CreateObjectAs<IComponentsPanels>(name); }
  static ComPtr<IComponentsPanel> PanelAt(IComponentsPanels& group, int32_t index) {
    return QueryAs<IComponentsPanel>(group.GetPanels()->Get(index));
  }
  static std::vector<std::string> ElementNames(IComponentsPanel& panel) {
    std::vector<std::string> names;
    ComPtr<IList> elements = panel.GetElements();
    for (int32_t i = 0; i < elements->Size(); ++i) names.push_back(QueryAs<IComponentsPanelElement>(elements->Get(i))->GetName());
    return names;
  }
  // An empty panel that has nothing but a name, for putting into a group by hand.
  static ComPtr<IComponentsPanel> NewPanel(const std::string& name) {
    auto panel = MakeCom<TComponentsPanel>();
    panel->SetName(name);
    return panel;
  }
};

}  // namespace

TEST_F(ComponentsPanels, AGroupIsBuiltByNameWithItsPanelsAndButtonsInOrder) {
  // The request is in lower case and the model answers with the stored spelling, so the lookup
  // ignores case.
  ComPtr<IComponentsPanels> group = Group("тест.группа");
  ASSERT_TRUE(group) << "the object factory routes a bare group name";
  EXPECT_EQ(group->GetName(), "Тест.Группа");
  ASSERT_EQ(group->GetPanels()->Size(), 2) << "members naming no panel, or none, are left out";

  ComPtr<IComponentsPanel> file = PanelAt(*group, 0), edit = PanelAt(*group, 1);
  EXPECT_EQ(file->GetName(), "Тест.Файл");
  // A panel's index matches its place in the group, from 0. An element's index, checked below, is
  // its stored number: the first button stands at place 0 but has index 1. Elements are sorted by
  // that number, which turns the stored order 3, 1, 2 into 1, 2, 3.
  EXPECT_EQ(file->GetIndex(), 0);
  EXPECT_EQ(edit->GetIndex(), 1);
  EXPECT_EQ(ElementNames(*file), (std::vector<std::string>{"Первая", "Вторая", "Третья"}));
  EXPECT_EQ(ElementNames(*edit), (std::vector<std::string>{"Вырезать", "Вставить"}));

  auto first = QueryAs<IComponentsPanelElement>(file->GetElements()->Get(0));
  EXPECT_EQ(first->GetIndex(), 1);
  EXPECT_EQ(first->GetViewKind(), kPanelButtonViewKind);
  ComPtr<IParamValues> properties = first->GetProperties();
  // The whole list is compared, so a property too many fails as surely as a missing one.
  EXPECT_EQ(properties->Names(), (std::vector<std::string>{"Caption", "Down", "Hint", "ImageIndex", "Style"}));
  EXPECT_EQ(properties->Get_Value("Caption"), Variant("Первая"));
  EXPECT_EQ(properties->Get_Value("Down"), Variant(int32_t{1}));
  EXPECT_EQ(properties->Get_Value("Hint"), Variant("первая кнопка"));
  EXPECT_EQ(properties->Get_Value("ImageIndex"), Variant(int32_t{1}));
  EXPECT_EQ(properties->Get_Value("Style"), Variant(int32_t{1}));
  EXPECT_EQ(QueryAs<IComponentsPanelElement>(file->GetElements()->Get(2))->GetProperties()->Get_Value("Caption"),
            Variant("Третья")) << "the caption is the name, never the note";

  // The first group is still held here, so the two addresses can differ only if a second object
  // was made.
  EXPECT_NE(Group("Тест.Группа").Get(), group.Get()) << "every request builds a new model";
  // The assertion guards the next line, which would otherwise go through a null pointer.
  ASSERT_TRUE(Group("Тест.Пустая"));
  EXPECT_EQ(Group("Тест.Пустая")->GetPanels()->Size(), 0) << "a group without members has no panels";
}

TEST_F(ComponentsPanels, TheFactoriesListTheirRowsAndRefuseUnknownNames) {
  auto groups = ObjectFactory()->GetFactory(kPanelGroupsFactoryName);
  auto panels = ObjectFactory()->GetFactory(kPanelFactoryName);
  ASSERT_TRUE(groups && panels);
  EXPECT_EQ(ObjectFactory()->FactoryCaption(kPanelGroupsFactoryName), "Платформа.Интерфейсы.ПанелиИнструментов");
  // ElementsAre checks the order as well as the names, so an extra or moved row fails.
  EXPECT_THAT(groups->GetSupportedClassNames(), ::testing::ElementsAre("Тест.Группа", "Тест.Пустая"));
  EXPECT_THAT(panels->GetSupportedClassNames(), ::testing::ElementsAre("Тест.Файл", "Тест.Правка"));
  // Asking for an unknown child gives back the factory itself, not null.
  EXPECT_EQ(panels->GetChild("Нет такой").Get(), panels.Get());
  EXPECT_TRUE(QueryAs<IComponentsPanel>(CreateObjectAs<IUnknown>("тест.правка"))) << "a bare panel name";
  // The object factory answers an unknown name with null, whereas the two panel factories, asked
  // directly below, throw for it. An empty name is treated there like an unknown one.
  EXPECT_FALSE(CreateObjectAs<IUnknown>("Нет такой")) << "an unknown name is not routed here";

  for (auto factory : {groups, panels})
    for (const char* name : {"", "Нет такой"}) EXPECT_EQ(FailureOf([&] { factory->CreateObject(name); }), kMissing) << name;
  ComPtr<IUnknown> object;
  // "Тест.Файл" exists but is a panel, not a group. The mismatch is reported by the result and an
  // empty pointer, without an exception.
  EXPECT_FALSE(panels->CreateObjectGetItf("Тест.Файл", IComponentsPanels::IID, object));
  EXPECT_FALSE(object);

  // From here on the object factory gives a parameter collection for this panel's name. The group
  // gets its members through that factory, so building it must fail, not drop the member. This
  // stands last because the registration spoils the name for the rest of the test.
  ObjectFactory()->RegisterObject("Тест.Правка", MakeCom<TParamValues>());
  EXPECT_EQ(FailureOf([&] { Group("Тест.Группа"); }), "Объект \"Тест.Правка\" не является компонентной панелью")
      << "a panel name the object factory answers with something else";
}

TEST_F(ComponentsPanels, PanelsAndButtonsAreNamedPropertiesOfTheModel) {
  ComPtr<IComponentsPanels> group = Group("Тест.Группа");
  // The property and event methods used below are called on the class itself. The raw pointer is
  // good for as long as group holds the object.
  auto model = dynamic_cast<TComponentsPanels*>(group.Get());
  ASSERT_TRUE(model);
  std::vector<std::string> inserted;
  // The handler captures the local variables by reference, so it must not be fired after the test
  // body has ended.
  model->ConnectController(kAfterPanelInsertEvent, MakeController([&](IParamValues* p) {
                             EXPECT_EQ(p->Get_Value("Модель").AsInterface<IComponentsPanels>().Get(), group.Get());
                             inserted.push_back(p->Get_Value("Панель").AsInterface<IComponentsPanel>()->GetName());
                           }));

  // Reading a panel by name ignores case and returns the very object in the list, not a copy. An
  // unknown name reads as Null.
  EXPECT_EQ(model->Get_PropValue("тест.правка").AsInterface<IComponentsPanel>().Get(), PanelAt(*group, 1).Get());
  EXPECT_TRUE(model->Get_PropValue("Нет такой").IsNull());

  auto replacement = NewPanel("Другая");
  // The name given to Set_PropValue picks the place, not the name of the new panel: "Другая" takes
  // position 0, where "Тест.Файл" was. Replacing does not fire the insert event.
  model->Set_PropValue("Тест.Файл", Variant(replacement));
  EXPECT_EQ(PanelAt(*group, 0).Get(), replacement.Get()) << "replaced in place whatever its own name";
  EXPECT_TRUE(inserted.empty());
  // No panel has this name, so the panel is appended, the count goes from 2 to 3 and the event
  // fires once.
  model->Set_PropValue("Новая", Variant(NewPanel("Новая")));
  EXPECT_EQ(group->GetPanels()->Size(), 3);
  EXPECT_EQ(inserted, std::vector<std::string>{"Новая"});

  auto element = MakeCom<TComponentsPanelElement>();
  element->SetName("Печать");
  // A plain number, and an object that lacks the panel interface: both must be turned down before
  // the list is touched, which the count of 3 after the loop confirms.
  for (const Variant& wrong : {Variant(int32_t{5}), Variant(ComPtr<IComponentsPanelElement>(element))}) {
    // Caught by hand because the method name in the exception is checked along with its text.
    try {
      model->Set_PropValue("Тест.Правка", wrong);
      ADD_FAILURE() << "no error";
    } catch (const EBaseException& e) {
      EXPECT_STREQ(e.what(), "Не верный тип свойства.");
      EXPECT_EQ(e.MethodName(), "Установка свойства");
    }
  }
  EXPECT_EQ(group->GetPanels()->Size(), 3);

  ComPtr<IList> descriptions = model->EnumProps();
  // At least three, since the model may list other properties as well as its panels. The panel
  // added last is described last.
  ASSERT_GE(descriptions->Size(), 3);
  auto last = QueryAs<IParamValues>(descriptions->Get(descriptions->Size() - 1));
  EXPECT_EQ(last->Get_Value(AccPropParams::Name), Variant("Новая"));
  EXPECT_EQ(last->Get_Value(AccPropParams::Kind), Variant(int32_t{pkObject}));

  // A panel follows the same rules for its elements: a new name goes to the end, reading ignores
  // case and a value of the wrong type is refused, even for a name already present.
  auto panel = dynamic_cast<TComponentsPanel*>(PanelAt(*group, 1).Get());
  panel->Set_PropValue("Печать", Variant(ComPtr<IComponentsPanelElement>(element)));
  EXPECT_EQ(ElementNames(*panel), (std::vector<std::string>{"Вырезать", "Вставить", "Печать"}));
  EXPECT_EQ(panel->Get_PropValue("вставить").AsInterface<IComponentsPanelElement>()->GetName(), "Вставить");
  EXPECT_EQ(FailureOf([&] { panel->Set_PropValue("Печать", Variant("текст")); }), "Не верный тип свойства.");
}

TEST_F(ComponentsPanels, TheGroupOffersButtonSetupAndButtonsTakeHandlersForAnyEvent) {
  ComPtr<IComponentsPanels> group = Group("Тест.Группа");
  auto model = dynamic_cast<TComponentsPanels*>(group.Get());
  ComPtr<IList> points = model->EnumConnectionPoints();
  // Only the button setup event is listed, although the preceding test also connects to the one
  // fired after an insert.
  ASSERT_EQ(points->Size(), 1);
  EXPECT_EQ(QueryAs<IParamValues>(points->Get(0))->Get_Value("Name"), Variant(kButtonSetupEvent));
  model->ConnectController(kButtonSetupEvent, MakeController([](IParamValues* p) { p->Set_Value("Hint", "настроено"); }));
  auto setup = Params({});
  // Fired by hand with an empty collection. Whoever fires the event reads the handlers' answers
  // from that same collection afterwards.
  model->FireEvent(kButtonSetupEvent, setup.Get());
  EXPECT_EQ(setup->Get_Value("Hint"), Variant("настроено")) << "handlers write into the fired collection";

  auto button = QueryAs<IComponentsPanelElement>(PanelAt(*group, 0)->GetElements()->Get(0));
  int clicks = 0;
  // Connecting is enough to bring the event into being; nothing has to declare "Клик" beforehand.
  // The assertion below guards against firing it while it has no delegate.
  button->ConnectController("Клик", MakeController([&](IParamValues*) { ++clicks; }));
  ASSERT_TRUE(button->Get_ConnectionPoints()->FindDelegate("Клик"));
  button->Get_ConnectionPoints()->FireEvent("Клик", Params({}).Get());
  EXPECT_EQ(clicks, 1);
}
