// Tool bars declared in toolbars_fixture.sql: the holder "System.ToolBars" builds, its named
// properties, unknown names, and the inject controller putting the buttons on a tool bar.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/components/uObjectPaths.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/controls/uPanel.h"
#include "ui/framework/tests/uScreenBarsTestSupport.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "ui/framework/uToolBars.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Each helper goes through the registered factory or controller, so the tests exercise the same
// lookup by name that other callers use.
class ToolBars : public ScreenBarsTest {
 protected:
  ComPtr<IDynamicObjectFactory> Factory() { return ObjectFactory()->GetFactory(kToolBarsFactoryName); }
  // Gives null when the made object is of another class, which is why the tests assert the result.
  // An unknown bar name does not reach the cast, because CreateObject raises for it.
  ComPtr<TButtonListHolder> Holder(const std::string& name) {
    ComPtr<IUnknown> made = Factory()->CreateObject(name);
    return ComPtr<TButtonListHolder>(dynamic_cast<TButtonListHolder*>(QueryAs<IObject>(made).Get()));
  }
  // The cast to a reference throws when the control is not a TToolBarButton, so a wrong kind of
  // control fails the test at once. The index must lie within Views().
  static TToolBarButton& ButtonAt(TButtonListHolder& holder, int32_t index) {
    return dynamic_cast<TToolBarButton&>(*QueryAs<IViewControl>(holder.Views()->Get(index))->GetControl());
  }
  // Both parameters are passed even when a pointer is null, so a null target here means "present
  // but empty". That is a different case from leaving the parameter out, which the last test does
  // by calling the controller directly.
  void Inject(IUnknown* source, IView* target) {
    CreateController(kInjectToolBarControllerName)
        ->Execute(Params({{"Источник", Variant(ComPtr<IUnknown>(source))}, {"Назначение", Variant(ComPtr<IView>(target))}}).Get());
  }
};

TEST_F(ToolBars, AHolderKeepsTheButtonsOfItsBarInIndexOrder) {
  ComPtr<TButtonListHolder> holder = Holder("тест.главная");
  ASSERT_TRUE(holder) << "the bar is found by its name in any letter case";
  EXPECT_TRUE(holder->ShowHints());
  ASSERT_EQ(holder->Views()->Size(), 3);
  std::vector<std::string> captions, hints;
  std::vector<int> tags, images;
  // One pass fills four lists that are compared whole, so a button in the wrong place shows up in
  // its caption, tag and image together.
  for (int32_t i = 0; i < 3; ++i) {
    TToolBarButton& button = ButtonAt(*holder, i);
    captions.push_back(button.Caption().toStdString());
    hints.push_back(button.Hint().toStdString());
    tags.push_back(static_cast<int>(button.Tag()));
    images.push_back(button.ImageIndex());
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Создать", "Сохранить", "Печать"})) << "stored as 3, 1, 2";
  EXPECT_EQ(tags, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(images, (std::vector<int>{0, 2, 6}));
  EXPECT_EQ(hints.front(), "Новая строка");
  EXPECT_TRUE(ButtonAt(*holder, 0).Down()) << "\"Нажата\" 5 counts as pressed";
  EXPECT_EQ(ButtonAt(*holder, 0).Style(), TToolBarButtonStyle::tbsCheck);
  EXPECT_FALSE(ButtonAt(*holder, 1).Down());

  // "Элемент" maps the views by name; "Объект" carries the holder's own handle.
  auto byName = holder->GetPropValue("Элемент").AsInterface<IInterfaceMap>();
  ASSERT_TRUE(byName);
  // Compares pointers: the map must hand out the very view kept at position 1 of the list, not an
  // equal copy.
  EXPECT_EQ(byName->Get("Сохранить").Get(), holder->Views()->Get(1).Get());
  EXPECT_EQ(ResolveHandleAs<TButtonListHolder>(holder->GetPropValue("Объект").AsInt64()), holder.Get());
  std::vector<std::string> listed;
  ComPtr<IList> props = holder->EnumPropsList();
  for (int32_t i = 0; i < props->Size(); ++i) listed.push_back(QueryAs<IParamValues>(props->Get(i))->Get_AsString("Имя"));
  // Only a superset is asked for, since the holder may list further properties besides these two.
  EXPECT_THAT(listed, ::testing::IsSupersetOf({"Элемент", "Объект"}));

  EXPECT_EQ(Holder("Тест.Пустая")->Views()->Size(), 0) << "a bar without buttons gives an empty holder";
}

TEST_F(ToolBars, TheFactoryNamesItsBarsAndRefusesUnknownOnes) {
  ComPtr<IDynamicObjectFactory> factory = Factory();
  ASSERT_TRUE(factory);
  EXPECT_EQ(ObjectFactory()->FactoryCaption(kToolBarsFactoryName), "ПанелиКнопок");
  EXPECT_THAT(factory->GetSupportedClassNames(), ::testing::ElementsAre("Тест.Главная", "Тест.Пустая"));
  // An unknown child name answers the factory itself and not null. The cast brings both sides to
  // the same interface pointer type before they are compared.
  EXPECT_EQ(factory->GetChild("Нет такой").Get(), static_cast<IObjectFactory*>(factory.Get()));

  const std::string message = "Не удалось получить описание панели кнопок [Нет такой]. Возможно оно не зарегистрировано.";
  ComPtr<IUnknown> made;
  // The first member of each pair is both the label and the expected MethodName, because the
  // exception must name the entry point that was called.
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"CreateObject", [&] { factory->CreateObject("Нет такой"); }},
      {"CreateObjectGetItf", [&] { factory->CreateObjectGetItf("Нет такой", IObject::IID, made); }},
  };
  for (const auto& [method, call] : calls) {
    try {
      call();
      ADD_FAILURE() << method << " raised nothing";
    } catch (const EBaseException& e) {
      EXPECT_EQ(std::string(e.what()), message);
      EXPECT_EQ(e.MethodName(), method);
    }
  }

  // The requested interface decides before the name is looked up. IView gives false for a known
  // and an unknown bar alike, while the same unknown name with IObject raised above.
  EXPECT_FALSE(factory->CreateObjectGetItf("Тест.Главная", IView::IID, made))
      << "the holder is no view, whatever the name";
  // A refused request must leave the output pointer empty.
  EXPECT_FALSE(made);
  EXPECT_FALSE(factory->CreateObjectGetItf("Нет такой", IView::IID, made)) << "nothing is read for such a question";
  ASSERT_TRUE(factory->CreateObjectGetItf("Тест.Главная", IConnectionPoints::IID, made));
  EXPECT_TRUE(QueryAs<IConnectionPoints>(made));
}

TEST_F(ToolBars, TheObjectFactoryMakesAHolderFromABareBarName) {
  // As metadata reaches it: a path from the object factory naming the bar.
  const Variant made = GetValueByPath(Variant(ComPtr<IUnknown>(ObjectFactory())), "Объект[Тест.Главная]");
  auto* holder = dynamic_cast<TButtonListHolder*>(QueryAs<IObject>(made.IfUnknown()).Get());
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->Views()->Size(), 3);
  EXPECT_FALSE(ObjectFactory()->SupportsClass("Нет такой")) << "other bare names are not routed to the bars";
}

TEST_F(ToolBars, InjectingPutsTheButtonsOnTheTargetBarInOrder) {
  ComPtr<TButtonListHolder> holder = Holder("Тест.Главная");
  ComPtr<TToolBarView> target = BarView();
  auto& bar = dynamic_cast<TToolBar&>(*target->GetControl());
  // Hints are switched off first, so the true value checked below can only come from the
  // injection, which takes it from the holder's ShowHints.
  bar.SetShowHint(false);
  Inject(static_cast<IObject*>(holder.Get()), target.Get());
  // Compares names in child order, so this also proves that the buttons were not placed in
  // reverse.
  EXPECT_EQ(ChildNames(*target), ControlNames({"Создать", "Сохранить", "Печать"}));
  EXPECT_TRUE(bar.ShowHint());
  EXPECT_TRUE(bar.List());
  EXPECT_TRUE(target->GetView("Печать")) << "the target holds the placed views";

  ComPtr<TToolBarView> second = BarView();
  Inject(static_cast<IObject*>(Holder("Тест.Пустая").Get()), second.Get());
  EXPECT_TRUE(ChildNames(*second).empty());
  auto& secondBar = dynamic_cast<TToolBar&>(*second->GetControl());
  EXPECT_FALSE(secondBar.ShowHint()) << "an empty bar only sets the hint and list options";
  EXPECT_TRUE(secondBar.List());
}

TEST_F(ToolBars, InjectingWithoutAHolderOrATargetDoesNothingAndAnotherControlIsRefused) {
  ComPtr<TButtonListHolder> holder = Holder("Тест.Главная");
  ComPtr<TToolBarView> target = BarView();
  auto& bar = dynamic_cast<TToolBar&>(*target->GetControl());
  // A controller stands in as a source that is a valid object but holds no buttons. Such a source
  // is passed over without an error.
  auto stranger = MakeController([](IParamValues*) {});
  Inject(stranger.Get(), target.Get());
  Inject(static_cast<IObject*>(holder.Get()), nullptr);
  EXPECT_TRUE(ChildNames(*target).empty()) << "a source without a holder, or no target, places nothing";
  // List() is switched on by every injection that goes through, even that of an empty bar, so
  // false here shows that the controller left before touching the target.
  EXPECT_FALSE(bar.List());

  auto* panel = new TPanel();
  panel->SetParent(Form());
  auto panelView = MakeCom<TControlCompositeView>(panel, false);
  // A null target is ignored, but a target whose control is no tool bar raises, with the expected
  // class in the message.
  EXPECT_THAT(FailureOf([&] { Inject(static_cast<IObject*>(holder.Get()), panelView.Get()); }), ::testing::HasSubstr("TToolBar"));
  // Here "Назначение" is left out altogether, and that is an error. Only the fact of a failure is
  // checked, as FailureOf answers "no failure" when nothing was raised.
  EXPECT_NE(FailureOf([&] {
              CreateController(kInjectToolBarControllerName)->Execute(Params({{"Источник", Variant(ComPtr<IObject>(holder.Get()))}}).Get());
            }),
            "no failure");
  panelView->Finalize();
}

}  // namespace
