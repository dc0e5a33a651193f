// Menus from metadata on a throw-away database (screens_fixture.sql): items in position order,
// submenus and the item map's paths, clicks reaching controllers also after the menu is built
// again, unknown and self-containing menus, "System.PopupMenu" and the pop-up controller.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/controls/uStdControls.h"
#include "ui/framework/construction/tests/uScreenTestSupport.h"
#include "ui/framework/uMenuView.h"
#include "ui/framework/uPopupMenuFactory.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Builds menu views by assigning a described menu's name to the view's "Имя" property, then
// compares the resulting Qt menu and item map with the fixture's descriptions. MainMenu creates
// and names the view, Root reaches its Qt widget, Items its map, and Captions and TriggerAll walk
// the widget's actions recursively. The tests look at both sides because controllers are connected
// through the map while clicks come from the Qt actions. A test that creates a view without
// MainMenu must add it to views_ itself, so that TearDown finalizes it before the base fixture
// goes down.
class Menus : public ScreenTest {
 protected:
  void TearDown() override {
    for (auto& view : views_) view->Finalize();
    ScreenTest::TearDown();
  }

  ComPtr<IView> MainMenu(const char* name) {
    auto view = CreateObjectAs<IView>("Платформа.Представления.ГлавноеМеню");
    // Stored before the name is set: if building the menu throws, TearDown still finalizes the
    // view.
    views_.push_back(view);
    Props(*view).SetPropValue("Имя", Variant(name));
    return view;
  }
  static IObjectPropsAccessor& Props(IView& view) { return *QueryAs<IObjectPropsAccessor>(&view); }
  static QWidget& Root(IView& view) {
    // Serves pop-up menus as well as main menus, since a pop-up's control also casts to
    // TMenuControl.
    return dynamic_cast<TMenuControl*>(QueryAs<IViewControl>(&view)->GetControl())->RootMenu();
  }
  static ComPtr<IInterfaceMap> Items(IView& view) {
    // Read from the property on every call, so a test that has the menu built again must call this
    // again to get the new items.
    return QueryAs<IInterfaceMap>(Props(view).GetPropValue("Элемент").AsUnknown().Get());
  }
  // The captions of a menu's items, submenus in brackets after their item.
  static std::string Captions(QWidget& menu) {
    std::string text;
    for (QAction* action : menu.actions()) {
      if (!text.empty()) text += ", ";
      text += action->text().toStdString();
      if (QMenu* opened = action->menu()) text += " [" + Captions(*opened) + "]";
    }
    return text;
  }
  // Triggers every item of the menu and its submenus.
  static void TriggerAll(QWidget& menu) {
    for (QAction* action : menu.actions()) {
      // An item fires before its submenu, which is the order of the map's keys: "Файл", then
      // "Файл.Открыть". The click tests compare against that sequence directly.
      action->trigger();
      if (QMenu* opened = action->menu()) TriggerAll(*opened);
    }
  }

  std::vector<ComPtr<IView>> views_;
};

TEST_F(Menus, ItemsFollowTheirPositionsAndSubmenusRegisterDottedPaths) {
  ComPtr<IView> menu = MainMenu("Тест.Главное");
  EXPECT_EQ(Captions(Root(*menu)), "Правка, Вид, &Файл [Открыть…, Выход, Закрыть]")
      << "positions 30, 10, 20 show as 10, 20, 30; equal positions keep the description's order";
  ComPtr<IInterfaceMap> items = Items(*menu);
  ASSERT_TRUE(items);
  std::vector<std::string> keys;
  for (int32_t i = 0; i < items->Count(); ++i) keys.push_back(items->Key(i));
  // Keys carry neither the accelerator mark nor the ellipsis of the captions: "&Файл" is found as
  // "Файл" and "Открыть…" as "Файл.Открыть". A parent comes right before its children.
  EXPECT_EQ(keys, (std::vector<std::string>{"Правка", "Вид", "Файл", "Файл.Открыть", "Файл.Выход", "Файл.Закрыть"}));
  EXPECT_EQ(Props(*menu).GetPropValue("Имя").AsString(), "Тест.Главное");
}

TEST_F(Menus, AfterARebuildEveryItemCallsALiveHandlerOnce) {
  ComPtr<IView> menu = MainMenu("Тест.Главное");
  std::vector<std::string> clicked;
  auto connect = [&](IInterfaceMap& items) {
    for (int32_t i = 0; i < items.Count(); ++i) {
      // The handler outlives this loop pass, so it captures its own copy of the key, while
      // `clicked` is shared by reference to collect all the clicks in order.
      const std::string key = items.Key(i);
      // "Клик" in any letter case.
      QueryAs<IEventedObject>(items.Value(i).Get())
          ->ConnectController(i % 2 ? "клик" : "КЛИК", MakeController([&clicked, key](IParamValues* params) {
                                clicked.push_back(key);
                                EXPECT_EQ(params->GetCount(), 0);
                              }));
    }
  };
  connect(*Items(*menu));
  // Assigning the same name still builds the menu anew. The handlers connected above belong to the
  // first set of items, hence the second connect on a freshly read map.
  Props(*menu).SetPropValue("Имя", Variant("Тест.Главное"));
  ComPtr<IInterfaceMap> rebuilt = Items(*menu);
  connect(*rebuilt);
  EXPECT_EQ(Captions(Root(*menu)), "Правка, Вид, &Файл [Открыть…, Выход, Закрыть]") << "no second set of items";

  // The first round clicks while the removed items may still await deletion, the second after they
  // are gone. A handler left on an old item that still fired would show up as a duplicate key.
  for (int round = 0; round < 2; ++round) {
    clicked.clear();
    TriggerAll(Root(*menu));
    EXPECT_EQ(clicked, (std::vector<std::string>{"Правка", "Вид", "Файл", "Файл.Открыть", "Файл.Выход", "Файл.Закрыть"}));
    // The removed items go with the pending deletions; the live ones stay.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(Menus, UnknownAndSelfContainingMenusAreRefused) {
  ComPtr<IView> menu = MainMenu("Тест.Главное");
  try {
    Props(*menu).SetPropValue("Имя", Variant("Нет.Такого"));
    ADD_FAILURE() << "an unknown menu was accepted";
  } catch (const EBaseException& error) {
    EXPECT_EQ(error.Message(), "Не удалось получить описание меню. Возможно оно не зарегистрировано.");
    EXPECT_EQ(error.MethodName(), "Set_PropValue");
  }
  EXPECT_EQ(Props(*menu).GetPropValue("Имя").AsString(), "Нет.Такого") << "the name was stored first";
  EXPECT_EQ(Captions(Root(*menu)), "Правка, Вид, &Файл [Открыть…, Выход, Закрыть]") << "the menu is unchanged";

  // Here the failure comes later than for an unknown name: the old items are already removed when
  // the loop is found, so the menu ends up empty instead of unchanged.
  EXPECT_EQ(MessageOf([&] { Props(*menu).SetPropValue("Имя", Variant("Тест.Петля")); }),
            "Описание меню содержит само себя: Тест.Петля -> Тест.Петля");
  EXPECT_EQ(Captions(Root(*menu)), "");
}

TEST_F(Menus, ThePopupMenuFactoryBuildsAMenuOfAnyDescribedName) {
  ComPtr<IDynamicObjectFactory> factory = ObjectFactory()->GetFactory(kPopupMenuFactoryName);
  ASSERT_TRUE(factory);
  EXPECT_EQ(ObjectFactory()->FactoryCaption(kPopupMenuFactoryName), "КонтекстноеМеню");
  auto popup = CreateObjectAs<IView>("Тест.Файл");
  ASSERT_TRUE(popup) << "the root routes a menu's name to the factory";
  views_.push_back(popup);
  EXPECT_TRUE(dynamic_cast<TPopupMenuControl*>(QueryAs<IViewControl>(popup.Get())->GetControl()));
  EXPECT_EQ(Captions(Root(*popup)), "Открыть…, Выход, Закрыть");
  EXPECT_FALSE(CreateObjectAs<IView>("Нет.Такого")) << "other names are not routed here";
  // Asking the factory directly skips the root's routing, so the unknown name now gives an error
  // where the root returned null.
  EXPECT_EQ(MessageOf([&] { factory->GetChild("Нет.Такого")->CreateObject("Нет.Такого"); }),
            "Не удалось получить описание меню. Возможно оно не зарегистрировано.");
  std::vector<std::string> names = factory->GetSupportedClassNames();
  // Listing names does not build the menus: "Тест.Петля" is included although building it fails.
  EXPECT_EQ(names, (std::vector<std::string>{"Тест.Главное", "Тест.Файл", "Тест.Петля"}));
}

TEST_F(Menus, TheMenuControllerPopsAPopupMenuUp) {
  auto popup = CreateObjectAs<IView>("Тест.Файл");
  views_.push_back(popup);
  auto controller = CreateObjectAs<IController>(kViewMenuControllerName);
  ASSERT_TRUE(controller);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Меню", Variant(ComPtr<IUnknown>(popup)));
  controller->Execute(params.Get());
  // The cast relies on a pop-up's root widget being a QMenu, which is what gives it a visible
  // state of its own to check and hide.
  auto& menu = static_cast<QMenu&>(Root(*popup));
  EXPECT_TRUE(menu.isVisible());
  menu.hide();

  ComPtr<IView> bar = MainMenu("Тест.Главное");
  params->Set_Value("Меню", Variant(ComPtr<IUnknown>(bar)));
  // rfind with position 0 is a prefix test, so the message may go on after these words. A main
  // menu is a valid view but not one that can pop up.
  EXPECT_EQ(MessageOf([&] { controller->Execute(params.Get()); }).rfind("Неверное приведение типа", 0), 0u);
}

}  // namespace
