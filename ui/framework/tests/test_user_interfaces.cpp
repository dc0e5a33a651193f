// Declared user interfaces on a throw-away database (screens_fixture.sql and
// userinterfaces_fixture.sql), offscreen: creation by name, placing into an area and a modal
// window, the changes question, finalisation, and the interface and form controllers.

#include <QTimer>

#include "engine/components/tests/uControllerTestUtils.h"
#include "platform/belmaro/uLog.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uViewComponent.h"
#include "platform/controls/uPanel.h"
#include "ui/framework/construction/tests/uScreenTestSupport.h"
#include "ui/framework/uAreaLayoutManager.h"
#include "ui/framework/uBorderLayout.h"
#include "ui/framework/uDeveloperFormsItf.h"
#include "ui/framework/uUserInterface.h"
#include "ui/framework/uUserInterfacesFactory.h"

using namespace mv;
using mv::testing::FailureOf;
using mv::testing::MakeController;
using mv::testing::Params;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The flag is kept by TBaseObject, so the object is cast down to it, and another implementation of
// IObject would make the cast throw. The caller must still hold a reference, since the finalized
// object is read.
bool IsFinalized(IUnknown* object) { return dynamic_cast<TBaseObject&>(*QueryAs<IObject>(object)).Finalized(); }

// An object that reports a fixed "ЕстьИзменения", placeable as a child view.
class TChangesFlag : public ComImplements<TBaseObject, IView> {
 public:
  explicit TChangesFlag(bool changed) : changed_(changed) {}
  // No control stands behind this view. The last test relies on that to get no script component
  // for it.
  int32_t Get_ControlHandle() override { return 0; }

 protected:
  const PropertyTable& Properties() const override {
    // The table is built once and shared by all instances. It starts from the base class's table,
    // so the inherited properties stay readable, and the getter receives the instance, so flags
    // with different answers can use the same table.
    static const PropertyTable table = PropertyTable(TBaseObject::Properties())
        .Add<TChangesFlag>("ЕстьИзменения", pkBoolean, [](TChangesFlag& f) { return f.changed_; });
    return table;
  }

 private:
  bool changed_;
};

// Starts the environment for each test, counts the runs of one controller and keeps the interfaces
// it makes, so that they can be finalized while the environment is still up.
class UserInterfaces : public mv::testing::MetadataTest {
 protected:
  UserInterfaces() : MetadataTest({"construction/tests/screens_fixture.sql", "tests/userinterfaces_fixture.sql"}) {}

  void SetUp() override {
    StartMarvesta();
    // The fixture's definitions call this controller by name, both as an initialisation step and
    // as an event handler. counted_ therefore shows how often declared behaviour ran, without a
    // test connecting anything itself.
    ControllersFactory()->Registrator()->RegisterInstance(
        "Тест.Счетчик", MakeController([this](IParamValues*) { ++counted_; }));
    StartAs("tester");
  }
  void TearDown() override {
    // The sink goes first: a test may have installed one that writes into its own local vector,
    // which no longer exists here, and the finalizing below could still log.
    Log::SetSink({});
    Log::SetLevel(0);
    // Runs before the base class's TearDown. Some tests have already finalized their interface,
    // which is fine because a second Finalize is allowed.
    for (auto& ui : made_) ui->Finalize();
    made_.clear();
    MetadataTest::TearDown();
  }

  // An unknown name gives null and is not kept, while a definition that cannot be built raises out
  // of this call.
  ComPtr<IUserInterface> Create(const std::string& name, IParamValues* params = nullptr) {
    auto ui = CreateObjectAs<IUserInterface>(name, params);
    if (ui) made_.push_back(ui);
    return ui;
  }
  // For interfaces made without the factory, so that they too are finalized at the end.
  ComPtr<IUserInterface> Keep(ComPtr<IUserInterface> ui) {
    if (ui) made_.push_back(ui);
    return ui;
  }
  // Works only for a view that is a layout control, as the fixture's screens are.
  static TControl* ControlOfView(IUserInterface& ui) { return ControlOf(QueryAs<ILayoutControl>(ui.GetView().Get()).Get()); }
  static void Run(const char* controller, IParamValues* params) { CreateController(controller)->Execute(params); }
  // Records the names of the interface's events as they are fired.
  void RecordEvents(IUserInterface& ui, std::vector<std::string>& fired) {
    auto evented = QueryAs<IEventedObject>(&ui);
    for (const char* event : {"ДоУстановки", "ПослеУстановки", "ДоУдаления", "ПослеУдаления"})
      evented->ConnectController(event, MakeController([&fired, event](IParamValues* p) {
                                   EXPECT_TRUE(p->Get_Value("Интерфейс").IsUnknown());
                                   fired.emplace_back(event);
                                 }));
  }

  int counted_ = 0;
  // The references held here keep an interface alive after the test body ends, until TearDown has
  // finalized it.
  std::vector<ComPtr<IUserInterface>> made_;
};

TEST_F(UserInterfaces, IsCreatedByNameFromItsDefinition) {
  std::vector<std::string> logged;
  Log::SetLevel(static_cast<int>(LogLevel::Info));
  // The sink is set before the interface is made, because the message looked for is written during
  // the build.
  Log::SetSink([&](LogLevel, std::string_view, std::string_view message) { logged.emplace_back(message); });
  ComPtr<IUserInterface> ui = Create("тест.ИНТЕРФЕЙС");
  ASSERT_TRUE(ui);
  EXPECT_THAT(logged, ::testing::Contains("Создание интерфейса тест.ИНТЕРФЕЙС"));
  EXPECT_EQ(counted_, 1) << "the initialisation pipeline runs once";
  // The object takes its name from the definition, while the log line above repeats the name as it
  // was asked for.
  EXPECT_EQ(QueryAs<IObject>(ui.Get())->GetInternalObjectName(), "Тест.Интерфейс");
  EXPECT_TRUE(SameObject(ui->GetProperty("Представление").AsUnknown().Get(), ui->GetView().Get()));
  // One lookup by name serves several sources: the view, an inner object and a declared setting
  // all answer through GetProperty. A name that none of them knows reads as null and does not
  // raise.
  EXPECT_EQ(ui->GetProperty("Заметка").AsString(), "текст") << "the inner object";
  EXPECT_EQ(ui->GetProperty("Заголовок").AsString(), "Главный") << "the property setting";
  EXPECT_TRUE(ui->GetProperty("Нет").IsNull());
  ui->SetProperty("Год", Variant(2026));
  EXPECT_EQ(ui->GetProperty("Год").AsInt32(), 2026);
  EXPECT_EQ(ControlOfView(*ui)->Parent(), nullptr) << "parked on the hidden form only while it was built";

  // The order matters to whoever walks the list: the view comes first and the interface itself
  // last.
  ComPtr<IList> objects = QueryAs<IOwnedObjects>(ui.Get())->GetOwnedObjects();
  ASSERT_EQ(objects->Size(), 2);
  EXPECT_TRUE(SameObject(objects->Get(0).Get(), ui->GetView().Get())) << "the view before the interface";
  EXPECT_TRUE(SameObject(objects->Get(1).Get(), ui.Get()));

  // The count goes from 1, left by the initialisation, to 2, so the handler ran exactly once for
  // this notification.
  ui->NotifyContentChanged();
  EXPECT_EQ(counted_, 2) << "the declared handler of the interface";
  EXPECT_FALSE(Create("Тест.Нет")) << "an unknown name";

  auto factory = ObjectFactory()->GetFactory(kUserInterfacesFactoryName);
  EXPECT_EQ(ObjectFactory()->FactoryCaption(kUserInterfacesFactoryName), "Интерфейсы");
  EXPECT_THAT(factory->GetSupportedClassNames(),
              ::testing::IsSupersetOf({"Тест.Интерфейс", "Тест.ЧужоеПредставление", "Тест.БезПредставления"}));
}

TEST_F(UserInterfaces, AViewNothingMakesStopsTheBuildBeforeAnythingIsBuilt) {
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"Тест.ЧужоеПредставление", "Представление с именем \"X\" не зарегистрировано"},
      {"Тест.БезПредставления", "Интерфейс \"Тест.БезПредставления\" не задаёт представления"},
      {"Тест.ПотерянноеПредставление",
       "Представление с ИД 77 интерфейса \"Тест.ПотерянноеПредставление\" не найдено"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureOf([&] { Create(c.name); }), c.message) << c.name;
    // The counter is not reset between the cases, so 0 after each of them means that no counting
    // step has run in any build so far.
    EXPECT_EQ(counted_, 0) << c.name;
  }
}

// Builds the fixture's screens and keeps the last one made.
class TRecordingViews : public ComImplements<TAbstractObjectFactory> {
 public:
  // An extra reference, so that the view can still be examined after the failed build has dropped
  // its own.
  ComPtr<IUnknown> last;

 protected:
  ComPtr<IUnknown> DoCreateObject(const std::string& name, IParamValues*) override {
    last = ComPtr<IUnknown>(ComPtr<IView>(BuildView(mv::testing::CompositeViewDef(name).Get())));
    return last;
  }
};

TEST_F(UserInterfaces, AFailedBuildLetsTheHalfBuiltInterfaceGo) {
  ControllersFactory()->Registrator()->RegisterInstance(
      "Тест.Сбой", MakeController([](IParamValues*) { throw EBaseException("test", "сбой шага"); }));
  auto views = MakeCom<TRecordingViews>();
  // Puts the recording factory behind the view name used by the definition. The test gets at the
  // view this way, since the failed build returns nothing.
  ObjectFactory()->GetFactory("System.Views")->RegisterClass("Тест.Экран", views);
  EXPECT_EQ(FailureOf([&] { Create("Тест.СбойКонвейера"); }), "сбой шага");
  // A view must have been made, or the next check would prove nothing: it shows that the failing
  // step came after the view was built.
  ASSERT_TRUE(views->last);
  EXPECT_TRUE(IsFinalized(views->last.Get())) << "the interface's cache let its view go";
}

// The chain runs from the requested name to the first repeated one. An interface that holds itself
// therefore gives two entries, and a pair that hold each other gives three. The loop is reported
// instead of being followed without end.
TEST_F(UserInterfaces, AnInterfaceThatHoldsItselfIsRefusedWithItsChain) {
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"Тест.ИнтерфейсПетля", "Описание интерфейса содержит само себя: Тест.ИнтерфейсПетля -> Тест.ИнтерфейсПетля"},
      {"Тест.ИнтерфейсВнешний",
       "Описание интерфейса содержит само себя: Тест.ИнтерфейсВнешний -> Тест.ИнтерфейсВнутренний -> "
       "Тест.ИнтерфейсВнешний"},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureOf([&] { Create(c.name); }), c.message) << c.name;
  // Follows two refused builds on purpose: names left over from them must not make a sound
  // definition look like part of a loop.
  EXPECT_TRUE(Create("Тест.Интерфейс")) << "a refused chain leaves nothing behind";
}

// The second view implements IView but not ILayoutControl, so it can be held by an interface and
// fails only when it has to be placed.
TEST_F(UserInterfaces, PlacingNeedsAViewThatIsALayoutControl) {
  struct Case {
    const char* name;
    ComPtr<IUnknown> view;
    const char* message;
  } cases[] = {
      {"no view", nullptr, "Попытка получить интерфейс ILayoutControl у неописанного представления"},
      {"a view of another kind", ComPtr<IUnknown>(static_cast<IView*>(MakeCom<TChangesFlag>(false).Get())),
       "TStdUserInterface.Install: представление не поддерживает интерфейс ILayoutControl"},
  };
  for (const Case& c : cases) {
    ComPtr<IUserInterface> ui = Keep(TStdUserInterface::Create(c.view, true, nullptr));
    // The container is null as well, yet the message is about the view, so the view is checked
    // before the container is used. ShowModal must give the same message.
    EXPECT_EQ(FailureOf([&] { ui->Install(nullptr, ""); }), c.message) << c.name;
    EXPECT_EQ(FailureOf([&] { ui->ShowModal("Окно"); }), c.message) << c.name;
  }
}

// The area's panel is a child of the host's panel. Finding the control under areaPanel, and not
// under host, shows that the area manager chose the place and not the border layout above it.
TEST_F(UserInterfaces, IsInstalledIntoAnAreaAndTakenOutAgain) {
  ComPtr<IUserInterface> ui = Create("Тест.Интерфейс");
  auto* host = new TPanel();
  auto* areaPanel = new TPanel(host);
  auto container = MakeCom<TLayoutContainer>(host, true);
  auto areaContainer = MakeCom<TLayoutContainer>(areaPanel, false);
  auto areas = MakeCom<TAreaLayoutManager>();
  // The area manager shares out space through a parent manager: "CENTER" below is a position for
  // the border layout, while "Содержимое" is the area's own name.
  areas->Set_ParentManager(MakeCom<TBorderLayout>());
  areas->AddArea("Содержимое", false, "CENTER", areaContainer.Get(), 0, 0);
  container->Set_LayoutManager(areas);
  std::vector<std::string> fired;
  RecordEvents(*ui, fired);

  // The area was added as "Содержимое", so this also checks that its name is found in any letter
  // case.
  ui->Install(container.Get(), "содержимое");
  EXPECT_EQ(ControlOfView(*ui)->Parent(), areaPanel) << "the area places the control";
  ui->Uninstall(container.Get());
  EXPECT_EQ(ControlOfView(*ui)->Parent(), nullptr);
  // ElementsAre allows no extra entries, so each event is fired once and both pairs come in order,
  // "До" before "После".
  EXPECT_THAT(fired, ElementsAre("ДоУстановки", "ПослеУстановки", "ДоУдаления", "ПослеУдаления"));
  areas->RemoveArea("Содержимое");
}

TEST_F(UserInterfaces, ShowModalAnswersTheResultTheFormIsClosedWith) {
  ComPtr<IUserInterface> ui = Create("Тест.Интерфейс");
  std::string refused;
  // ShowModal blocks in its own event loop, so the closing has to be queued beforehand. The
  // callback runs inside that loop, and the locals it captures are still alive because ShowModal
  // has not returned.
  QTimer::singleShot(0, [&] {
    ComPtr<IView> view = ui->GetView().As<IView>();
    // The refused value comes first and must leave the window open. FailureOf catches the
    // exception here, because Qt does not support exceptions that leave a callback of its event
    // loop.
    refused = FailureOf([&] {
      Run("Платформа.Интерфейсы.МодальнаяФорма.УстановитьМодальныйРезультат",
          Params({{"Представление", Variant(view)}, {"МодальныйРезультат", Variant("Yes")}}).Get());
    });
    Run("Платформа.Интерфейсы.МодальнаяФорма.УстановитьМодальныйРезультат",
        Params({{"Представление", Variant(view)}, {"МодальныйРезультат", Variant("Да")}}).Get());
  });
  // "Да" is turned into the numeric result 6. If the second call did not close the window, this
  // line would not return.
  EXPECT_EQ(ui->ShowModal("Окно"), 6);
  EXPECT_EQ(refused, "Неверное значение для свойства \"МодальныйРезультат\": Yes");
  EXPECT_EQ(ControlOfView(*ui)->Parent(), nullptr) << "taken out of the modal window";
}

// An empty optional means that this source gives no answer. A present button keeps the event from
// being fired whatever it answers, but only True ends the search. In the fourth case the button
// says False, the event count stays 0 and the model's True becomes the result.
TEST_F(UserInterfaces, HasChangesAsksTheSaveButtonThenTheEventThenTheModel) {
  struct Case {
    const char* name;
    std::optional<bool> button, handler, model;
    bool expected;
    int eventsFired;
  } cases[] = {
      {"the save button answers; the event is not fired", true, true, std::nullopt, true, 0},
      {"no button: the event answers", std::nullopt, true, std::nullopt, true, 1},
      {"the event answers False: the model is read", std::nullopt, false, true, true, 1},
      {"the button answers False: the model is read", false, std::nullopt, true, true, 0},
      {"nothing answers", std::nullopt, std::nullopt, std::nullopt, false, 1},
  };
  for (const Case& c : cases) {
    // A new interface for each case, so that a button or a model added for one cannot answer for
    // the next.
    ComPtr<IUserInterface> ui = Create("Тест.Интерфейс");
    // The save button is found by this view name, and its own "ЕстьИзменения" is what gets asked.
    if (c.button)
      ui->GetView().As<ICompositeView>()->AddView("Кнопка_Сохранение", MakeCom<TChangesFlag>(*c.button));
    if (c.model) ui->SetProperty("Модель", Variant(ComPtr<IUnknown>(MakeCom<TChangesFlag>(*c.model))));
    int fired = 0;
    // Connected in all cases, so the counter can also prove that the event was not fired. Without
    // a handler value "Результат" is left unset, and in the last case that counts as no changes.
    QueryAs<IEventedObject>(ui.Get())->ConnectController("ПолучитьНаличиеИзменений", MakeController([&](IParamValues* p) {
      ++fired;
      if (c.handler) p->Set_AsBoolean("Результат", *c.handler);
    }));
    EXPECT_EQ(ui->GetProperty("ЕстьИзменения").AsBool(), c.expected) << c.name;
    EXPECT_EQ(fired, c.eventsFired) << c.name;
  }
}

TEST_F(UserInterfaces, FinalizingUndoesTheConnectionsOnce) {
  ComPtr<IUserInterface> ui = Create("Тест.Интерфейс");
  // Taken before finalizing, because GetView gives null afterwards. The reference also keeps the
  // view alive so that its state can be checked.
  ComPtr<IUnknown> view = ui->GetView();
  ui->Finalize();
  ui->Finalize();
  EXPECT_TRUE(IsFinalized(ui.Get()));
  EXPECT_FALSE(ui->GetView());
  EXPECT_TRUE(IsFinalized(view.Get())) << "the cache owned the view";
  // Read after the finalizing, so the comparison measures the notification alone.
  const int before = counted_;
  ui->NotifyContentChanged();
  EXPECT_EQ(counted_, before) << "the declared handler is disconnected";
}

TEST_F(UserInterfaces, TheCreatingControllerKeepsInterfacesInItsCache) {
  auto* host = new TPanel();
  auto container = MakeCom<TLayoutContainer>(host, true);
  container->Set_LayoutManager(MakeCom<TBorderLayout>());
  auto cache = MakeCom<TObjectCache>();
  // Builds fresh parameters for each call, and the controller returns the interface by writing it
  // into "Интерфейс". The cache and the container are shared between the calls, which is what
  // makes the second call find the first interface.
  auto call = [&] {
    auto params = Params({{"ИмяИнтерфейса", Variant("Тест.Интерфейс")},
                          {"Подложка", Variant(ComPtr<IUnknown>(static_cast<ILayoutContainer*>(container.Get())))},
                          {"СвойстваРаскладки", Variant("CENTER")},
                          {"Кэш", Variant(ComPtr<IUnknown>(static_cast<IObjectCache*>(cache.Get())))}});
    Run("Платформа.Интерфейсы.СоздатьИВыложитьИнтерфейс", params.Get());
    return params->Get_Value("Интерфейс").AsInterface<IUserInterface>();
  };
  ComPtr<IUserInterface> first = call();
  ASSERT_TRUE(first);
  EXPECT_EQ(ControlOfView(*first)->Parent(), host);
  // Without this the control would still sit on the host, and the parent check after the second
  // call could not show that the interface was installed again.
  first->Uninstall(container.Get());
  ComPtr<IUserInterface> second = call();
  EXPECT_TRUE(SameObject(first.Get(), second.Get())) << "taken from the cache";
  EXPECT_EQ(counted_, 1) << "built once";
  EXPECT_EQ(ControlOfView(*second)->Parent(), host) << "installed again";

  // The controller that removes it by path finalizes it and clears the path.
  Run("Платформа.Интерфейсы.УдалитьИнтерфейс",
      Params({{"Владелец", Variant(ComPtr<IUnknown>(static_cast<IObjectCache*>(cache.Get())))},
              {"Подложка", Variant(ComPtr<IUnknown>(MakeCom<TControlCompositeView>(host, false)))},
              {"ПутьКИнтерфейсу", Variant("\"Тест.Интерфейс\"")}})
          .Get());
  // The test's own reference keeps the object alive, so this sees the finalizing itself and not
  // just the removal from the cache.
  EXPECT_TRUE(IsFinalized(first.Get()));
  EXPECT_FALSE(cache->Contains("Тест.Интерфейс"));

  // An entry of the wrong kind under the interface's name is reported as an error. It is neither
  // replaced nor built anew.
  cache->Put("Тест.Интерфейс", Variant("не интерфейс"), false);
  EXPECT_EQ(FailureOf(call), "Не могу получить интерфейс с именем \"Тест.Интерфейс\" из кэша");
  // The factory itself gives only null for an unknown name, and the controller turns that into an
  // error. No cache is passed here, so the call also shows that "Кэш" may be left out.
  EXPECT_EQ(FailureOf([&] {
              Run("Платформа.Интерфейсы.СоздатьИВыложитьИнтерфейс",
                  Params({{"ИмяИнтерфейса", Variant("Тест.Нет")},
                          {"Подложка", Variant(ComPtr<IUnknown>(static_cast<ILayoutContainer*>(container.Get())))}})
                      .Get());
            }),
            "Интерфейс с именем \"Тест.Нет\" не зарегистрирован");
}

// The developer form of an interface's structure, as the test sees it.
class TListFormProbe : public ComImplements<TBaseObject, IControlsListForm> {
 public:
  // Writes into the test's variable, which has to live as long as the form can be called.
  explicit TListFormProbe(ComPtr<IList>& shown) : shown_(shown) {}
  // Takes a reference of its own, so the list can still be read after the controller has returned.
  void SetObjects(IList* objects) override { shown_ = ComPtr<IList>(objects); }
  // Returns at once instead of opening a window, so the controller runs through without a user.
  int32_t ShowModal() override { return 1; }

 private:
  ComPtr<IList>& shown_;
};

TEST_F(UserInterfaces, TheStructureFormShowsTheInterfacesObjects) {
  ComPtr<IList> shown;
  ObjectFactory()->RegisterObject(kControlsListFormName, MakeCom<TListFormProbe>(shown));
  ComPtr<IUserInterface> ui = Create("Тест.Интерфейс");
  Run("Платформа.Интерфейсы.ПоказатьСтруктуруИнтерфейса", Params({{"Интерфейс", Variant(ui)}}).Get());
  ASSERT_TRUE(shown);
  // The two objects are those the interface owns: its view and itself.
  EXPECT_EQ(shown->Size(), 2);
  auto other = MakeCom<TChangesFlag>(false);
  Run("Платформа.Интерфейсы.ПоказатьСтруктуруИнтерфейса",
      Params({{"Интерфейс", Variant(ComPtr<IUnknown>(static_cast<IView*>(other.Get())))}}).Get());
  // An assertion that stops the test, because the next line reads element 0.
  ASSERT_EQ(shown->Size(), 1) << "another object shows alone";
  EXPECT_TRUE(SameObject(shown->Get(0).Get(), static_cast<IView*>(other.Get())));
}

// The developer form of an object's properties: what it was given.
class TPropFormProbe : public ComImplements<TBaseObject, IPropViewForm> {
 public:
  explicit TPropFormProbe(std::string& shown) : shown_(shown) {}
  // Overwrites the text, while SetObject appends to it, so the order of the calls is recorded too.
  // Type first and object second gives "1:TChangesFlag"; the other way round the object would be
  // lost and only "1" would remain.
  void SetSelectionType(int32_t selectionType) override { shown_ = std::to_string(selectionType); }
  void SetObject(IObject* object) override { shown_ += object ? ":" + object->ToString() : ":-"; }
  int32_t ShowModal() override { return 1; }

 private:
  std::string& shown_;
};

TEST_F(UserInterfaces, ThePropertiesFormShowsAGivenOrCreatedObject) {
  std::string shown;
  ObjectFactory()->RegisterObject(kPropViewFormName, MakeCom<TPropFormProbe>(shown));
  ObjectFactory()->RegisterObject("Тест.Объект", MakeCom<TChangesFlag>(false));
  // Without "ТипВыбора" the form gets type 1, as the first case shows, and then an object is
  // required. With type 0 the object may be missing, which the probe writes as "-".
  struct Case {
    const char* name;
    ComPtr<IParamValues> params;
    const char* shown;  // or the failure
  } cases[] = {
      {"an object to create by name", Params({{"Объект", Variant("Тест.Объект")}}), "1:TChangesFlag"},
      {"no object with a free choice", Params({{"ТипВыбора", Variant(0)}}), "0:-"},
      {"no object where one is required", Params({}), "Не задан обязательный параметр"},
      {"a name nothing creates", Params({{"Объект", Variant("Тест.Нет")}}), "Невозможно создать объект \"Тест.Нет\""},
  };
  for (const Case& c : cases) {
    shown.clear();
    const std::string failure = FailureOf([&] { Run("Платформа.Интерфейсы.ПоказатьСвойстваОбъекта", c.params.Get()); });
    // One column serves both outcomes: the text of the exception if there was one, otherwise what
    // the probe recorded.
    EXPECT_THAT(failure == "no failure" ? shown : failure, HasSubstr(c.shown)) << c.name;
  }
}

TEST_F(UserInterfaces, TheDefinitionsHandlersReachAnyObjectAndWorkplacesAreTheirRows) {
  // A plain evented object that belongs to no interface. The controller connects to it the
  // handlers declared for the inner object "Заметка", and both names are given in another letter
  // case.
  auto object = MakeCom<TEventedObject>();
  auto params = Params({{"Объект", Variant(ComPtr<IUnknown>(static_cast<IEventedObject*>(object.Get())))},
                        {"ИмяИнтерфейса", Variant("тест.интерфейс")},
                        {"ИмяОбъекта", Variant("ЗАМЕТКА")}});
  Run(kConnectControllersByItfDefName, params.Get());
  ASSERT_EQ(params->Get_Value("Подключения").AsInterface<IList>()->Size(), 1);
  // No interface is created in this test, so the count of 1 comes from the connected handler
  // alone.
  object->FireEvent("Событие", MakeCom<TParamValues>().Get());
  EXPECT_EQ(counted_, 1);
  // Reuses the same parameters with another name. A missing definition raises and is not treated
  // as one without handlers.
  params->Set_AsString("ИмяИнтерфейса", "Тест.Другой");
  EXPECT_EQ(FailureOf([&] { Run(kConnectControllersByItfDefName, params.Get()); }),
            "Описание интерфейса с именем \"Тест.Другой\" не найдено");

  ComPtr<IUnknown> row;
  // The workplace is asked for as a view, but it also answers as an entity, so its columns can be
  // read by attribute name.
  ASSERT_TRUE(ObjectFactory()->GetFactory(kURMWorkplacesFactoryName)->CreateObjectGetItf("филиал", IView::IID, row));
  EXPECT_EQ(QueryAs<IEntity>(row)->Get_AttributeValue("Наименование").AsString(), "Филиал на Садовой");
}

TEST_F(UserInterfaces, AspectsAreConnectedByNameAndAnEmptyListConnectsNone) {
  auto params = Params({{"СписокАспектов", Variant("")}, {"Интерфейс", Variant()}});
  Run("Платформа.Интерфейсы.ПодключитьАспекты", params.Get());
  // For an empty list of aspects the result parameter is written but holds no list. The
  // disconnecting controller must accept that, as it gets the same parameters next.
  EXPECT_TRUE(params->HasValue("СписокПодключенныхАспектов"));
  EXPECT_FALSE(params->Get_Value("СписокПодключенныхАспектов").AsInterface<IList>());
  Run("Платформа.Интерфейсы.ОтключитьАспекты", params.Get());

  auto failing = Params({{"СписокАспектов", Variant("Тест.НетАспекта")}, {"Интерфейс", Variant()}});
  EXPECT_EQ(FailureOf([&] { Run("Платформа.Интерфейсы.ПодключитьАспекты", failing.Get()); }),
            "Не могу создать аспект \"Тест.НетАспекта\"");
  // Size 0, unlike the null list above: after a failure the caller still has a list of what was
  // connected and can disconnect from it.
  EXPECT_EQ(failing->Get_Value("СписокПодключенныхАспектов").AsInterface<IList>()->Size(), 0)
      << "the list of what was connected is written all the same";
}

// The panels and the views are nested alike, outer, inner and leaf. Checking the hints at two
// depths shows that the controller goes down into child views and does not stop at the direct
// children.
TEST_F(UserInterfaces, HintsOfNestedChildViewsBecomeTheirNames) {
  auto* outerPanel = new TPanel();
  auto outer = MakeCom<TControlCompositeView>(outerPanel, true);
  auto* innerPanel = new TPanel(outerPanel);
  auto inner = MakeCom<TControlCompositeView>(innerPanel, false);
  auto* labelPanel = new TPanel(innerPanel);
  // The leaf is a plain control view and no composite, so the walk also has to cope with a child
  // that has no children of its own.
  auto leaf = MakeCom<TControlView>(labelPanel, false);
  leaf->SetInternalObjectName("Лист");
  inner->SetInternalObjectName("Внутренняя");
  inner->AddView("Лист", leaf);
  outer->AddView("Внутренняя", inner);
  Run("Платформа.Интерфейсы.ЗаменитьХинтыНаИмена",
      Params({{"Форма", Variant(ComPtr<IUnknown>(static_cast<IView*>(outer.Get())))}, {"Обратить", Variant(true)}})
          .Get());
  EXPECT_EQ(labelPanel->Hint().toStdString(), "Лист");
  EXPECT_EQ(innerPanel->Hint().toStdString(), "Внутренняя");
}

}  // namespace

// The fixture is declared in the unnamed namespace closed above, but it stays visible in the rest
// of this source file.
TEST_F(UserInterfaces, AViewsComponentForScriptsIsTheAdapterOfItsControl) {
  ComPtr<IUserInterface> ui = Create("тест.ИНТЕРФЕЙС");
  ASSERT_TRUE(ui);
  ComPtr<IView> view = ui->GetView().As<IView>();
  ASSERT_TRUE(view);
  TControl* control = ControlOfView(*ui);
  ASSERT_TRUE(control);
  ComPtr<IDispatch> component = ViewComponent(*view);
  ASSERT_TRUE(component) << "installed with the screens' registrations";
  std::vector<Variant> none;
  // Reads the name as a script would, through IDispatch and without arguments, and compares it
  // with the control's own to show that the component stands for this control.
  EXPECT_EQ(component->Invoke("Name", DispatchKind::PropertyGet, none).AsString(), control->Name());
  EXPECT_FALSE(ViewComponent(*MakeCom<TChangesFlag>(false))) << "a view without a control has none";
}
