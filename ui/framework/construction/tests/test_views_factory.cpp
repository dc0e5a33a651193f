// "System.Views" on a throw-away database (screens_fixture.sql): composite views built by name
// (children, layout, styles, defaults, their initialisation pipeline), registered view kinds with
// the defaults of their definitions, the refusals of the composite-view factory, and what a
// failed build leaves behind.

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>

#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uFictiveForm.h"
#include "platform/controls/uStdControls.h"
#include "ui/framework/construction/tests/uScreenTestSupport.h"
#include "ui/framework/construction/uViewsFactory.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Adds a recording controller to the started engine. The fixture's initialisation pipeline calls
// it by name, so a test can see how often the pipeline ran and with how many parameters.
class ViewsByName : public ScreenTest {
 protected:
  void SetUp() override {
    // The engine has to be started first, since the controller is registered in the factory of the
    // running engine.
    ScreenTest::SetUp();
    ControllersFactory()->Registrator()->RegisterInstance(
        "Тест.ИнициализацияОкна", ComPtr<IUnknown>(MakeController([this](IParamValues* params) {
          ++initRuns;
          initParamCount = params->GetCount();
        })));
  }

  // Expects a view that has a control: the result of the query is dereferenced without a check, so
  // tests assert the view itself beforehand.
  static TControl* ControlOf(IUnknown* view) { return QueryAs<IViewControl>(view)->GetControl(); }
  static std::string Hint(IUnknown* view) { return ControlOf(view)->Hint().toStdString(); }

  int initRuns = 0;
  // Starts at -1 so that a step run with an empty collection, which records 0, differs from a step
  // that never ran.
  int32_t initParamCount = -1;
};

// Follows one name through the object factory: children, layout, defaults and the initialisation
// pipeline all have to be done by the time the view is returned.
TEST_F(ViewsByName, ACompositeViewIsBuiltByNameLaidOutWithItsDefaultsAndInitialisedOnce) {
  auto view = CreateObjectAs<ICompositeView>("Тест.Окно");
  ASSERT_TRUE(view);
  EXPECT_EQ(initRuns, 1) << "the initialisation pipeline runs once";
  EXPECT_EQ(initParamCount, 0) << "its step starts from an empty collection";
  TControl* panel = ControlOf(view.Get());
  EXPECT_EQ(Hint(view.Get()), "Окно по умолчанию") << "the composite view's own default";
  EXPECT_FALSE(panel->Parent()) << "the view leaves the fictive form once built";

  ComPtr<IView> button = view->GetView("Кнопка");
  ASSERT_TRUE(button);
  EXPECT_EQ(Hint(button.Get()), "Кнопка по умолчанию") << "a child made through System.Views gets its kind's default";
  EXPECT_EQ(ControlOf(button.Get())->Parent(), panel);
  panel->SetBounds(0, 0, 300, 200);
  QueryAs<ILayoutContainer>(view.Get())->DoLayout();
  // The button is the only thing laid out here, so it takes the full 300 by 200 of the panel.
  EXPECT_EQ(ControlOf(button.Get())->BoundsRect(), QRect(0, 0, 300, 200)) << "laid out over the whole view";
  view->Finalize();
}

// Two spellings of one name must find the same definition but give separate objects. Both views
// are held at the same time, so different pointers really mean different views and controls.
TEST_F(ViewsByName, NamesInAnyLetterCaseBuildNewStyledViewsEachTime) {
  auto first = CreateObjectAs<ICompositeView>("тест.экран");
  auto second = CreateObjectAs<ICompositeView>("ТЕСТ.ЭКРАН");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_NE(ControlOf(first.Get()), ControlOf(second.Get()));
  auto* grid = dynamic_cast<TCoolGrid*>(ControlOf(second->GetView("Грид").Get()));
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->GetRowHeight(), 31) << "styled by the sheet";
  EXPECT_EQ(ControlOf(second->GetView("Кнопка").Get())->Name(), "knopka") << "named after the component";
  first->Finalize();
  second->Finalize();
}

// A name registered with its own factory must not be caught by the route for composite
// definitions. The hint shows that the defaults from metadata are applied on this route too.
TEST_F(ViewsByName, ARegisteredNameReachesItsOwnFactoryAndStillGetsItsDefaults) {
  ComPtr<IDynamicObjectFactory> views = ViewsFactory();
  ComPtr<IObjectFactory> child = views->GetChild("Платформа.Представления.Кнопка");
  EXPECT_TRUE(dynamic_cast<TControlViewsFactory*>(child.Get())) << "not the composite-view factory";
  auto button = CreateObjectAs<IView>("Платформа.Представления.Кнопка");
  ASSERT_TRUE(button);
  EXPECT_TRUE(dynamic_cast<TButton*>(ControlOf(button.Get())));
  EXPECT_EQ(Hint(button.Get()), "Кнопка по умолчанию");
  button->Finalize();
}

TEST_F(ViewsByName, ADefinitionWithoutLayoutIsRefusedAndLeavesNothingBehind) {
  // Taken before the build, because Qt lists every widget without a parent as a top-level one,
  // even a hidden one. A panel left over from the failed build would raise the count.
  const size_t windows = QApplication::topLevelWidgets().size();
  EXPECT_EQ(MessageOf([] { CreateObjectAs<IView>("Тест.БезРаскладки"); }),
            "Не задана раскладка для составного представления: Тест.БезРаскладки");
  EXPECT_TRUE(FictiveForm()->Controls().empty()) << "the panel left the fictive form";
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows) << "the finalised view took its panel with it";
}

TEST_F(ViewsByName, TheCompositeViewFactoryRefusesWhatItCannotBuild) {
  // An unregistered name leads to the composite-view factory, even when no definition has that
  // name, so the test can call the factory directly.
  ComPtr<IObjectFactory> composites = ViewsFactory()->GetChild("Нет.Такого");
  ComPtr<IUnknown> object;
  EXPECT_THROW(composites->CreateObjectGetItf("Нет.Такого", IView::IID, object), EClassNotSupported);
  EXPECT_THROW(composites->CreateObjectGetItf("X", IView::IID, object), EClassNotSupported) << "not composite";
  // The definition is fine but the finished view does not offer the requested interface. This can
  // only be found out after building, which is why the pipeline has run once.
  EXPECT_THROW(composites->CreateObjectGetItf("Тест.Окно", ILayoutDescription::IID, object), EClassNotSupported);
  EXPECT_EQ(initRuns, 1) << "the refused view was built first";
  // This factory makes objects only for a requested interface; the form without one is refused
  // even for a name it supports.
  EXPECT_THROW(composites->CreateObject("Тест.Окно"), ECreateObjectNotSupported);
  EXPECT_TRUE(composites->SupportsClass("тест.окно"));
  EXPECT_FALSE(composites->SupportsClass("X"));
  // Through the object factory an unknown name gives null and no exception, the result that
  // AddComponent turns into its own error.
  EXPECT_FALSE(CreateObjectAs<IView>("Нет.Такого")) << "the root routes only definition names here";
}

// The list joins two sources, registered classes and metadata definitions. A name found in both
// must appear once, and "X" is listed although the composite-view factory refuses to build it.
TEST_F(ViewsByName, SupportedNamesAreTheRegisteredOnesThenEveryDefinitionOnce) {
  std::vector<std::string> names = ViewsFactory()->GetSupportedClassNames();
  // Counts exact matches, so a duplicate gives 2 where a plain search would still succeed.
  auto count = [&](const char* name) { return std::count(names.begin(), names.end(), name); };
  EXPECT_EQ(count("Платформа.Представления.Грид"), 1) << "registered and defined";
  EXPECT_EQ(count("Тест.Окно"), 1);
  EXPECT_EQ(count("X"), 1) << "control definitions too";
  EXPECT_EQ(count("TForm"), 1);
  auto source = ViewsFactory().As<IFactoryMetadataSource>();
  ASSERT_TRUE(source);
  EXPECT_EQ(source->MetadataLayerName(), "Платформа.Представления.ОписаниеПредставлений");
  EXPECT_EQ(source->NameFieldName(), "ИмяПредставления");
}

TEST_F(ViewsByName, TheViewsFactoryKeepsTheChildrenRegisteredBeforeIt) {
  auto plain = MakeCom<TDynamicObjectFactory>();
  auto earlier = MakeCom<TControlsFactory>([] { return new TButton(); });
  plain->RegisterClass("Ранний", earlier);
  // Puts an ordinary dynamic factory under the name of the views factory, so the next call finds
  // something there that is not a TViewsFactory.
  ObjectFactory()->RegisterFactory(kViewsFactoryName, plain, "Представления");
  ComPtr<IDynamicObjectFactory> views = EnsureViewsFactory();
  EXPECT_TRUE(dynamic_cast<TViewsFactory*>(views.Get()));
  // The child must be the same object and not a new factory of the same kind. The caption given at
  // registration has to survive the exchange as well.
  EXPECT_EQ(views->FindChild("Ранний").Get(), static_cast<IObjectFactory*>(earlier.Get()));
  EXPECT_EQ(EnsureViewsFactory().Get(), views.Get()) << "made once";
  EXPECT_EQ(ObjectFactory()->FactoryCaption(kViewsFactoryName), "Представления");
}

}  // namespace
