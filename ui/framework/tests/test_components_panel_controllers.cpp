// The controllers that put the components panel group "Тест.Группа" of screendefs_fixture.sql
// (panel "Тест.Файл" with three buttons, "Тест.Правка" with two) on a tool bar, take it out again
// and swap a button's click handler.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/components/uControllersStd.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uLog.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "ui/framework/tests/uScreenBarsTestSupport.h"
#include "ui/framework/uComponentsPanelsControllers.h"
#include "ui/framework/uComponentsPanelsModel.h"
#include "ui/framework/uToolBarLayout.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Builds the model of the group by name and watches two traces of placing: the log lines about
// created views and the setup requests sent for buttons. Counting both lets a test tell new views
// from those taken out of the cache.
class PanelControllers : public ScreenBarsTest {
 protected:
  void SetUp() override {
    ScreenBarsTest::SetUp();
    // The level and the sink belong to the whole log, not to this fixture, so the old level is
    // kept for TearDown to restore.
    logLevel_ = static_cast<int>(Log::Level());
    Log::SetLevel(static_cast<int>(LogLevel::Info));
    // The sink holds this fixture's pointer and must be removed before the fixture goes. It keeps
    // just the lines with this beginning, so other log output does not upset the counts.
    Log::SetSink([this](LogLevel, std::string_view, std::string_view message) {
      if (message.starts_with("Создание представления")) created.emplace_back(message);
    });
    model = CreateObjectAs<IComponentsPanels>("Тест.Группа");
    // Records the name of the button being set up. For "Первая" it also answers by writing "Текст"
    // into the same collection; the other buttons get no answer and keep their own captions.
    QueryAs<IConnectionPoints>(model)->ConnectController(kButtonSetupEvent, MakeController([this](IParamValues* params) {
      setups.push_back(params->Get_AsString("Имя"));
      if (params->Get_AsString("Имя") == "Первая") params->Set_AsString("Текст", "Печать");
    }));
  }
  void TearDown() override {
    Log::SetSink({});
    Log::SetLevel(logLevel_);
    // Lets go of the cached views before the base class takes its own objects down.
    cache->Clear();
    ScreenBarsTest::TearDown();
  }

  // A tool bar view laid out by the tool-bar layout.
  ComPtr<TToolBarView> Substrate() {
    ComPtr<TToolBarView> view = BarView();
    view->Set_LayoutManager(MakeCom<TToolBarLayout>());
    return view;
  }
  void Run(const char* controller, std::initializer_list<std::pair<const char*, Variant>> values) {
    CreateController(controller)->Execute(Params(values).Get());
  }
  // With withCache false the "Кэш" parameter is left out altogether, not passed as Null.
  void Place(IView* substrate, bool withCache = true) {
    if (withCache)
      Run(kInjectPanelsControllerName, {{"Модель", Variant(model)}, {"Подложка", Variant(ComPtr<IView>(substrate))},
                                        {"Кэш", Variant(ComPtr<IObjectCache>(cache))}});
    else
      Run(kInjectPanelsControllerName, {{"Модель", Variant(model)}, {"Подложка", Variant(ComPtr<IView>(substrate))}});
  }
  // Both numbers are positions in the lists, counted from 0: Element(0, 1) is "Вторая" of
  // "Тест.Файл". They are not the element's own GetIndex(), which starts at 1 for the first
  // button.
  ComPtr<IComponentsPanelElement> Element(int32_t panel, int32_t index) {
    auto panels = model->GetPanels();
    return QueryAs<IComponentsPanelElement>(QueryAs<IComponentsPanel>(panels->Get(panel))->GetElements()->Get(index));
  }
  // Looks the button up by its original name, not by the transliterated one that ChildNames
  // reports. A view over another control makes the cast throw.
  static TToolBarButton& Button(TToolBarView& substrate, const char* name) {
    return dynamic_cast<TToolBarButton&>(*QueryAs<IViewControl>(substrate.GetView(name))->GetControl());
  }

  ComPtr<IComponentsPanels> model;
  ComPtr<TObjectCache> cache = MakeCom<TObjectCache>();
  std::vector<std::string> created, setups;

 private:
  int logLevel_ = 0;
};

// Three buttons and a separator, then two buttons and a separator: seven children. The separators
// are numbered by panel, from 0.
const std::vector<std::string> kPlacedOrder = {"Первая", "Вторая", "Третья", "separator0", "Вырезать", "Вставить",
                                               "separator1"};

// Child names on the bar are compared in transliterated form, while GetView and the cache keys
// take the original names.
std::vector<std::string> Transliterated(const std::vector<std::string>& names) {
  std::vector<std::string> result;
  for (const std::string& name : names) result.push_back(TransliterateText(name));
  return result;
}

TEST_F(PanelControllers, PlacingPutsEveryPanelsButtonsAndASeparatorAfterEachPanel) {
  ComPtr<TToolBarView> substrate = Substrate();
  Place(substrate.Get());
  EXPECT_EQ(ChildNames(*substrate), Transliterated(kPlacedOrder));
  // A button's key is the panel's name, a dot and the element's name; a separator's key is its
  // bare name.
  for (const char* key : {"Тест.Файл.Первая", "Тест.Правка.Вставить", "separator0", "separator1"})
    EXPECT_TRUE(cache->Contains(key)) << key;
  EXPECT_EQ(created.size(), 5u) << "one log line per element view, none for separators";
  EXPECT_EQ(created.front(),
            "Создание представления Первая(Платформа.Представления.ПанельИнструментов.Кнопка) в компонентной панели Тест.Файл");
  // Setup is asked once for a button, in placing order, and not for separators.
  EXPECT_EQ(setups, (std::vector<std::string>{"Первая", "Вторая", "Третья", "Вырезать", "Вставить"}));
  EXPECT_FALSE(QueryAs<IViewControl>(cache->Get("separator0").AsInterface<IView>())->GetControl()->Enabled());

  // The element's own properties reach the button: "Down" 1 of the first, its hint, its picture.
  TToolBarButton& first = Button(*substrate, "Первая");
  EXPECT_TRUE(first.Down());
  EXPECT_EQ(first.Hint().toStdString(), "первая кнопка");
  EXPECT_EQ(first.ImageIndex(), 1);

  // Placing again with the same cache creates nothing, logs nothing and asks no setup.
  ComPtr<IView> kept = cache->Get("Тест.Файл.Первая").AsInterface<IView>();
  // A second bar with the same cache, so the views made for the first one must turn up here. Had
  // they been made anew, both counts below would be 10 instead of 5.
  ComPtr<TToolBarView> again = Substrate();
  Place(again.Get());
  EXPECT_EQ(created.size(), 5u);
  EXPECT_EQ(setups.size(), 5u);
  EXPECT_EQ(again->GetView("Первая").Get(), kept.Get()) << "the kept views are placed";
  EXPECT_EQ(ChildNames(*again), Transliterated(kPlacedOrder));
}

TEST_F(PanelControllers, ASetupAnswerBecomesTheButtonsCaptionForGood) {
  ComPtr<TToolBarView> substrate = Substrate();
  Place(substrate.Get(), false);
  EXPECT_EQ(Button(*substrate, "Первая").Caption().toStdString(), "Печать");
  EXPECT_EQ(Button(*substrate, "Вторая").Caption().toStdString(), "Вторая") << "the caption is the element's name";
  // The answer given as "Текст" is stored in the element's "Caption" property. That is what
  // carries it over to buttons made later, when no handler answers any more.
  EXPECT_EQ(Element(0, 0)->GetProperties()->Get_Value("Caption"), Variant("Печать"));

  // Without the handler, a later placing (no cache: new views) keeps the caption the element kept.
  QueryAs<IEventedObject>(model)->DisableEvents(kButtonSetupEvent);
  ComPtr<TToolBarView> later = Substrate();
  Place(later.Get(), false);
  EXPECT_EQ(Button(*later, "Первая").Caption().toStdString(), "Печать");
}

TEST_F(PanelControllers, HandlersOfAnElementRunForItsButtonAndCanBeSwapped) {
  std::vector<std::string> clicks;
  auto old = MakeController([&](IParamValues*) { clicks.push_back("старый"); });
  auto swapped = MakeController([&](IParamValues*) { clicks.push_back("новый"); });
  // The replacing controller takes the new handler by name, so the handler has to be registered
  // with the factory before the swap.
  ControllersFactory()->Registrator()->RegisterInstance("Тест.НовыйОбработчик", swapped);
  // The handler is connected to the element before placing, and the click on the placed button
  // below must reach it.
  Element(0, 1)->ConnectController("Клик", MakeCom<TStdControllerCaller>(nullptr, "", old));

  ComPtr<TToolBarView> substrate = Substrate();
  Place(substrate.Get());
  Button(*substrate, "Вторая").Click();
  EXPECT_EQ(clicks, (std::vector<std::string>{"старый"}));

  // The swap reaches the placed button: the element's delegate is what the button runs.
  Run(kReplacePanelButtonControllerName, {{"Панель", Variant(model)},
                                          {"Представление", Variant(ComPtr<IView>(substrate))},
                                          {"Кнопка", Variant("Вторая")},
                                          {"НовыйОбработчик", Variant("Тест.НовыйОбработчик")}});
  // Just one word may be added by this click. If the swap had added the new handler beside the old
  // one, "старый" would come up a second time and the listener count would be 2.
  Button(*substrate, "Вторая").Click();
  EXPECT_EQ(clicks, (std::vector<std::string>{"старый", "новый"}));
  EXPECT_EQ(Element(0, 1)->Get_ConnectionPoints()->FindDelegate("Клик")->ListenerCount(), 1);

  // An element without "Клик", and a name no element carries, are left as they are.
  for (const char* button : {"Первая", "Нет такой"})
    EXPECT_EQ(FailureOf([&] {
                Run(kReplacePanelButtonControllerName, {{"Панель", Variant(model)},
                                                        {"Представление", Variant(ComPtr<IView>(substrate))},
                                                        {"Кнопка", Variant(button)},
                                                        {"НовыйОбработчик", Variant("Тест.НовыйОбработчик")}});
              }),
              "no failure")
        << button;
  // Asking for a swap must not create the event on an element that had no handler for it.
  EXPECT_FALSE(Element(0, 0)->Get_ConnectionPoints()->FindDelegate("Клик"));
}

TEST_F(PanelControllers, TakingOutRemovesTheCachedViewsAndKeepsThemForTheNextPlacing) {
  ComPtr<TToolBarView> substrate = Substrate();
  Place(substrate.Get());
  // Without a cache nothing can be found, and nothing changes.
  Run(kReInjectPanelsControllerName, {{"Модель", Variant(model)}, {"Подложка", Variant(ComPtr<IView>(substrate))}});
  // The controller finds the views to remove through the cache, so a call without one leaves the
  // seven children where they are.
  EXPECT_EQ(ChildNames(*substrate).size(), kPlacedOrder.size());

  Run(kReInjectPanelsControllerName, {{"Модель", Variant(model)},
                                      {"Подложка", Variant(ComPtr<IView>(substrate))},
                                      {"Кэш", Variant(ComPtr<IObjectCache>(cache))}});
  // The views leave the bar but stay in the cache, so the next placing puts the same ones back and
  // the count of created views stays at 5.
  EXPECT_TRUE(ChildNames(*substrate).empty());
  EXPECT_TRUE(cache->Contains("Тест.Файл.Первая"));
  Place(substrate.Get());
  EXPECT_EQ(ChildNames(*substrate), Transliterated(kPlacedOrder));
  EXPECT_EQ(created.size(), 5u);
}

TEST_F(PanelControllers, ASubstrateWithoutAParentGetsNothing) {
  // This bar is given no parent. Placing on it must stop before any view is made: there is no
  // child, no log line and not even a cached separator, though a cache was passed.
  auto* bar = new TToolBar();
  auto loose = MakeCom<TToolBarView>(bar, true);
  loose->Set_LayoutManager(MakeCom<TToolBarLayout>());
  Place(loose.Get());
  EXPECT_TRUE(ChildNames(*loose).empty());
  EXPECT_TRUE(created.empty());
  EXPECT_FALSE(cache->Contains("separator0"));
  // The view was made outside the fixture's helpers, so the test finalizes it.
  loose->Finalize();
}

}  // namespace
