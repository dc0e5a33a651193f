// Composite views built from metadata on a throw-away database (screens_fixture.sql): the
// children by kind, their layout, styles and settings; unknown kinds, definitions that contain
// themselves, and the constructors' argument errors.

#include <gtest/gtest.h>

#include "platform/orvanta/uTransliterate.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/framework/construction/uCompositeViewConstructor.h"
#include "platform/controls/uStdControls.h"
#include "ui/framework/construction/tests/uScreenTestSupport.h"

using namespace mv;
using namespace mv::testing;

namespace {

using ViewConstruction = ScreenTest;

// Looks a child view up by component name and casts its control to T. The result is null when the
// child offers no IViewControl or when its control is of another class, so a wrong control class
// shows up as a null pointer. The pointer is raw and holds no reference on the view.
template <class T>
T* ChildControl(ICompositeView& view, const char* name) {
  auto child = view.GetView(name).As<IViewControl>();
  return child ? dynamic_cast<T*>(child->GetControl()) : nullptr;
}

// Runs the whole road from definition to geometry: BuildView makes the children and the layout,
// and the bounds are set by hand because no window gives the panel a size.
TEST_F(ViewConstruction, AScreenBuildsLaidOutAndStyledOffscreen) {
  ComPtr<TControlCompositeView> screen = BuildView(CompositeViewDef("Тест.Экран").Get());
  TControl* panel = screen->GetControl();
  panel->SetBounds(0, 0, 400, 300);
  // The layout is computed from the panel's current size, so the bounds have to be set before this
  // call.
  screen->DoLayout();

  auto* grid = ChildControl<TCoolGrid>(*screen, "Грид");
  auto* button = ChildControl<TButton>(*screen, "Кнопка");
  ASSERT_TRUE(grid && button);
  EXPECT_EQ(grid->GetRowHeight(), 31) << "the component's style wins over the style of its kind";
  EXPECT_EQ(grid->GetTitleSize(), 40) << "what the component's style leaves comes from the kind's style";
  EXPECT_EQ(button->Caption().toStdString(), "Сохранить") << "the component's own setting";
  EXPECT_EQ(grid->Parent(), panel);
  EXPECT_EQ(grid->Name(), "grid") << "controls take the transliterated component name";
  // Border layout: the panel on top, the button at the bottom, the factory's label at the west,
  // the grid in what is left.
  TControl* header = ChildControl<TControl>(*screen, "Панель");
  EXPECT_EQ(header->BoundsRect(), QRect(0, 0, 400, 30));
  // The bottom strip is 25 high and as wide as the panel, so its top is at 300 - 25 = 275.
  EXPECT_EQ(button->BoundsRect(), QRect(0, 275, 400, 25));
  // The label belongs to no component, so GetView cannot reach it. It is looked up in the view's
  // control storage under its transliterated name.
  TControl* label = screen->FindControl(TransliterateText("Подпись"));
  ASSERT_TRUE(label) << "the factory's control is kept by the view";
  EXPECT_EQ(label->ClassName(), "TLabel");
  EXPECT_EQ(label->Parent(), panel);
  // The grid gets the remainder: it starts 80 from the left and 30 from the top, is 400 - 80 = 320
  // wide and 300 - 30 - 25 = 245 high.
  EXPECT_EQ(grid->BoundsRect(), QRect(80, 30, 320, 245));
  EXPECT_FALSE(panel->Parent()) << "the view leaves the fictive form once built";
  screen->Finalize();
}

TEST_F(ViewConstruction, UnknownKindsAndDefinitionsThatContainThemselvesAreRefused) {
  EXPECT_EQ(MessageOf([] { BuildView(CompositeViewDef("Тест.Неизвестный").Get()); }), "Представление не найдено: X");
  // The definition holds a component of its own kind, so the nested build meets a name already in
  // the chain and reports the chain with that name at both ends.
  EXPECT_EQ(MessageOf([] { BuildView(CompositeViewDef("Тест.Петля").Get()); }),
            "Описание представления содержит само себя: Тест.Петля -> Тест.Петля");
  // Here the loop closes one level further down: the inner definition leads back to the outer one,
  // and the message lists all three steps.
  EXPECT_EQ(MessageOf([] { BuildView(CompositeViewDef("Тест.Внешний").Get()); }),
            "Описание представления содержит само себя: Тест.Внешний -> Тест.Внутренний -> Тест.Внешний");
  // A refused build leaves nothing behind on this thread: the same definition builds again.
  EXPECT_EQ(MessageOf([] { BuildView(CompositeViewDef("Тест.Экран").Get())->Finalize(); }), "no error");
}

// Calls the constructor directly with an owner the test holds, so the owner can be examined after
// the exception. The button is added before the unknown kind is reached, and the failing component
// is refused before AddView.
TEST_F(ViewConstruction, ComponentsBeforeAnUnknownKindStayInTheOwner) {
  auto owner = MakeCom<TControlCompositeView>(new TPanel(), true);
  auto constructor = MakeCom<TCompositeViewConstructor>();
  EXPECT_THROW(constructor->BuildCompositeView(CompositeViewDef("Тест.Неизвестный").Get(), owner.Get()), EBaseException);
  EXPECT_TRUE(owner->GetView("Кнопка"));
  EXPECT_FALSE(owner->GetView("Неизвестный"));
}

// Checks message and method separately, since callers of both constructors rely on the method name
// to tell where a bad argument came in.
TEST_F(ViewConstruction, ArgumentErrorsNameTheirMethod) {
  auto constructor = MakeCom<TCompositeViewConstructor>();
  auto owner = MakeCom<TControlCompositeView>(new TPanel(), true);
  auto def = CompositeViewDef("Тест.Экран");
  struct Case {
    std::function<void()> call;
    const char* message;
    const char* method;
  };
  const Case cases[] = {
      {[&] { constructor->BuildCompositeView(nullptr, owner.Get()); }, "Def = nil", "BuildCompositeView"},
      {[&] { constructor->BuildCompositeView(def.Get(), nullptr); }, "Owner = nil", "BuildCompositeView"},
      {[&] {
         // A label's view is no layout container. SetViewLayout checks that before it uses the
         // definition, so a valid layout does not change the outcome.
         auto label = MakeCom<TControlView>(new TLabel(), true);
         MakeCom<TViewLayoutConstructor>()->SetViewLayout(def->Get_Layout().Get(),
                                                          ComPtr<IUnknown>(label).As<ICompositeView>().Get());
       },
       "Представление не поддерживает раскладки", "SetViewLayout"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached only when the call returns without throwing. An exception of another type is not
      // caught here and fails the test by itself.
      ADD_FAILURE() << c.message;
    } catch (const EIllegalArgumentException& e) {
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(e.MethodName(), c.method);
    }
  }
}

// Lays the same view out twice from the same definition. The second pass has to drop the old
// manager yet reuse the controls that the first pass made.
TEST_F(ViewConstruction, ANewLayoutReplacesTheOldOne) {
  ComPtr<TControlCompositeView> screen = BuildView(CompositeViewDef("Тест.Экран").Get());
  // The reference keeps the first manager alive. Otherwise the new one could be allocated at the
  // same address and the comparison of pointers below would prove nothing.
  ComPtr<ILayoutManager> first = screen->Get_LayoutManager();
  MakeCom<TViewLayoutConstructor>()->SetViewLayout(CompositeViewDef("Тест.Экран")->Get_Layout().Get(), screen.Get());
  EXPECT_NE(screen->Get_LayoutManager().Get(), first.Get());
  screen->GetControl()->SetBounds(0, 0, 200, 100);
  screen->DoLayout();
  EXPECT_EQ(ChildControl<TControl>(*screen, "Панель")->BoundsRect(), QRect(0, 0, 200, 30));
  int labels = 0;
  // Adds one for each direct child of the panel whose class is TLabel; a second label made by the
  // new layout would give 2.
  for (TControl* child : static_cast<TWinControl*>(screen->GetControl())->Controls()) labels += child->ClassName() == "TLabel";
  EXPECT_EQ(labels, 1) << "the factory's label is found in the view's storage, not made again";
  screen->Finalize();
}

}  // namespace
