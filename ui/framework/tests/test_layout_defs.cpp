// Layout descriptions read from metadata (layouts_fixture.sql) on a throw-away database: the
// installed registration, item kinds, null and negative sizes and alignments, the operations
// metadata does not support, the factory "System.LayoutsDef", and a workplace layout filled
// into a container offscreen (its geometry) next to a layout that contains itself.

#include "engine/components/tests/uMetadataFixture.h"
#include "engine/manager/uLayersManagerRegistrations.h"
#include "ui/framework/tests/uLayoutTestSupport.h"
#include "ui/framework/uLayoutDefs.h"
#include "com/uMarvestaStartup.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Reads layouts stored as metadata and checks them as descriptions and as filled containers.
// Layout finds a layout by name through the layout factory, Item takes one of its items, and the
// filling tests hand the result to the same constructor that serves descriptions built in code.
// Items are entities over database rows, so a setter changes a stored field, and the operations
// that metadata does not support throw ENotImplemented. SetUp calls StartMarvesta and then starts
// as "tester" before each test body.
class LayoutDefs : public MetadataTest {
 protected:
  LayoutDefs() : MetadataTest("layouts_fixture.sql") {}
  void SetUp() override {
    StartMarvesta();
    StartAs("tester");
  }

  // The layout factory is passed explicitly, so the name is looked up among layouts. EXPECT is
  // used because gtest's fatal ASSERT cannot be used in a function that returns a value; on
  // failure the null goes back to the caller.
  ComPtr<ILayoutStyle> Layout(const std::string& name) {
    auto layout = CreateObjectAs<ILayoutStyle>(name, nullptr, ObjectFactory()->GetFactory(kLayoutDefFactoryName).Get());
    EXPECT_TRUE(layout) << name;
    return layout;
  }
  ComPtr<ILayoutDescriptionItem> Item(const std::string& layout, int32_t index) {
    return Layout(layout)->Get_Items()->Item(index);
  }
  // Returns the method name carried by the exception, so a test can tell which operation refused.
  // Another type of exception passes through and fails the test, and a call that succeeds gives a
  // text that matches no method name.
  template <class F>
  static std::string MethodOfNotImplemented(F call) {
    try {
      call();
    } catch (const ENotImplemented& e) {
      return e.MethodName();
    }
    return "no ENotImplemented";
  }
};

}  // namespace

TEST_F(LayoutDefs, TheUserInterfaceFillsItsPlaceInTheRegistrationTable) {
  bool found = false;
  // Comparing the function pointer shows that the entry runs this library's procedure, which the
  // name alone would not prove. Should the name occur twice, the last entry decides.
  for (const auto& procedure : RegistrationProcedures())
    if (std::string(procedure.name) == "RegisterLayerLayouts") found = procedure.run == &RegisterLayerLayouts;
  EXPECT_TRUE(found);
  EXPECT_TRUE(ObjectFactory()->GetFactory(kLayoutDefFactoryName));
}

TEST_F(LayoutDefs, ItemKindsSizesAndAlignments) {
  // The lookup ignores case, while Get_Name returns the spelling stored in the metadata.
  ComPtr<ILayoutStyle> workplace = Layout("тест.рабочееместо");
  EXPECT_EQ(workplace->Get_Name(), "Тест.РабочееМесто");
  EXPECT_EQ(workplace->Get_LayoutManager(), kBorderLayoutName);
  EXPECT_EQ(workplace->Get_StyleVersion(), 100);
  EXPECT_EQ(workplace->Get_LayoutManagerParams(), "");
  ComPtr<ILayoutDescriptionItemList> items = workplace->Get_Items();
  // Fatal, because the lines below index into the list.
  ASSERT_EQ(items->Count(), 4);
  EXPECT_TRUE(QueryAs<ILayoutDescriptionControl>(items->Item(0)));
  EXPECT_FALSE(QueryAs<ILayoutDescriptionContainer>(items->Item(0)));
  EXPECT_TRUE(QueryAs<ILayoutDescriptionContainer>(items->Item(1)));
  EXPECT_TRUE(QueryAs<ILayoutDescriptionArea>(items->Item(2)));
  EXPECT_EQ(items->Item(0)->Get_LayoutProperties(), "NORTH");

  ComPtr<ILayoutDescriptionItem> caption = items->Item(0);
  EXPECT_EQ(caption->Get_MinWidth(), -1) << "null reads -1";
  // A stored zero is a real size and must not be confused with null, which reads as -1.
  EXPECT_EQ(caption->Get_MinHeight(), 0);
  EXPECT_EQ(caption->Get_AlignmentX(), 0.0);
  EXPECT_EQ(caption->Get_AlignmentY(), -1.0);
  // -1 is both what null reads as and what writes null, so copying a value from one item to
  // another keeps it unset.
  caption->Set_MinHeight(-1);
  EXPECT_EQ(caption->Get_MinHeight(), -1);
  EXPECT_TRUE(QueryAs<IEntity>(caption)->IsNull("МинимальнаяВысота")) << "a negative size stores null";
  caption->Set_MinWidth(0);
  EXPECT_EQ(caption->Get_MinWidth(), 0);
  caption->Set_AlignmentY(0.0);
  EXPECT_EQ(caption->Get_AlignmentY(), 0.0);
  // Any negative alignment is stored as null, so -0.5 is not kept and reads back as -1.0.
  caption->Set_AlignmentX(-0.5);
  EXPECT_TRUE(QueryAs<IEntity>(caption)->IsNull("ВыравниваниеПоГоризонтали"));
  EXPECT_EQ(caption->Get_AlignmentX(), -1.0);

  // This item is neither a control nor an area, and such a plain item cannot be cloned.
  ComPtr<ILayoutDescriptionItem> plain = Item("Тест.Элементы", 0);
  EXPECT_FALSE(QueryAs<ILayoutDescriptionControl>(plain));
  EXPECT_FALSE(QueryAs<ILayoutDescriptionArea>(plain));
  EXPECT_EQ(MethodOfNotImplemented([&] { plain->Clone(); }), "Clone");
  EXPECT_EQ(Layout("Тест.Элементы")->Get_LayoutManager(), "") << "no manager row: empty name";
  EXPECT_EQ(plain->Get_LayoutProperties(), "") << "no property row: empty text";
  auto empty = QueryAs<ILayoutDescriptionContainer>(Item("Тест.Элементы", 1));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Get_LayoutDescription()->Get_Items()->Count(), 0) << "a missing description is an empty one";
}

TEST_F(LayoutDefs, OperationsMetadataDoesNotSupportAndCopies) {
  ComPtr<ILayoutStyle> workplace = Layout("Тест.РабочееМесто");
  EXPECT_EQ(MethodOfNotImplemented([&] { workplace->Set_LayoutManager("x"); }), "Set_LayoutManager");
  EXPECT_EQ(MethodOfNotImplemented([&] { workplace->Set_StyleVersion(1); }), "Set_StyleVersion");
  EXPECT_EQ(MethodOfNotImplemented([&] { workplace->Assign(workplace.Get(), true); }), "Assign");
  ComPtr<ILayoutDescriptionItem> area = workplace->Get_Items()->Item(2);
  EXPECT_EQ(MethodOfNotImplemented([&] { area->Set_LayoutProperties("x"); }), "Set_LayoutProperties");

  // Cloning yields a description that no longer stands on database rows, which is why it does not
  // answer IEntity. The copy is deep: the nested container arrives with its own two items.
  auto copy = QueryAs<ILayoutStyle>(workplace->Clone());
  ASSERT_TRUE(copy);
  EXPECT_FALSE(QueryAs<IEntity>(copy)) << "the copy is built in code";
  EXPECT_EQ(copy->Get_Name(), "Тест.РабочееМесто");
  ASSERT_EQ(copy->Get_Items()->Count(), 4);
  auto nested = QueryAs<ILayoutDescriptionContainer>(copy->Get_Items()->Item(1));
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->Get_LayoutDescription()->Get_Items()->Count(), 2);
  EXPECT_TRUE(QueryAs<ILayoutDescriptionArea>(copy->Get_Items()->Item(2)));
  // Copying follows nested descriptions, so a layout that contains itself has to end in an
  // exception here as well.
  EXPECT_NE(FailureOf([&] { Layout("Тест.Цикл")->Clone(); }), "no failure");
}

TEST_F(LayoutDefs, TheFactoryListsRegisteredNamesThenEveryLayout) {
  auto factory = ObjectFactory()->GetFactory(kLayoutDefFactoryName);
  // A class registered by hand joins the stored layouts under its own name. ElementsAre checks
  // order and count, so "Своя" must come first and nothing else may appear.
  factory->RegisterClass("Своя", MakeCom<TSingletoneBasedFactory>(MakeCom<TLayoutStyle>()));
  EXPECT_THAT(factory->GetSupportedClassNames(),
              ::testing::ElementsAre("Своя", "Тест.РабочееМесто", "Тест.Навигатор", "Тест.Цикл", "Тест.Элементы",
                                     "Тест.Строки", "Тест.Неизвестное"));
  ComPtr<IUnknown> none;
  // For an unknown name this call returns false instead of throwing.
  EXPECT_FALSE(factory->CreateObjectGetItf("Нет такой", ILayoutDescription::IID, none));
}

TEST_F(LayoutDefs, TheWorkplaceLayoutFillsAContainer) {
  TFilledContainer filled;
  filled.constructor->FillContainer(filled.container.Get(), Layout("Тест.РабочееМесто").Get(), true);
  filled.container->DoLayout();
  auto areas = QueryAs<IAreaLayoutManager>(filled.container->Get_LayoutManager());
  ASSERT_TRUE(areas);
  // The two area controls are taken straight from the test source, since the layout only declares
  // the areas and creates nothing for them.
  auto content = MakeCom<TLayoutControl>(filled.source->GetControl("Содержание", "TLabel"), false);
  areas->AddLayoutControl(content.Get(), "СОДЕРЖИМОЕ");
  auto inNavigator = MakeCom<TLayoutControl>(filled.source->GetControl("Вверху", "TLabel"), false);
  inNavigator->Get_PreferredSize().Set_Height(30);
  // "left" lies inside the navigator panel but is reached through the outer container's manager,
  // in any case of letters.
  areas->AddLayoutControl(inNavigator.Get(), "left");

  EXPECT_EQ(filled.Control("Заголовок")->BoundsRect(), QRect(0, 0, 800, 40)) << "caption band across the top";
  EXPECT_EQ(filled.Control("Строка")->BoundsRect(), QRect(0, 578, 800, 22)) << "status line at the bottom";
  EXPECT_EQ(filled.Control("Навигатор")->BoundsRect(), QRect(0, 40, 200, 538)) << "navigator at the left";
  EXPECT_EQ(filled.Control("Содержание")->BoundsRect(), QRect(200, 40, 600, 538)) << "content fills the rest";
  EXPECT_EQ(filled.Control("Вверху")->Parent(), filled.Control("Навигатор"));
  // A bevel of 1 on each side turns the navigator's width of 200 into 198, and the height of 30 is
  // the preferred height set above.
  EXPECT_EQ(filled.Control("Вверху")->BoundsRect(), QRect(1, 1, 198, 30)) << "inside the navigator's bevel";
}

TEST_F(LayoutDefs, SizesLinesAndAreasOfAMetadataLayout) {
  for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    TFilledContainer filled;
    filled.panel->Widget()->setLayoutDirection(direction);
    filled.constructor->FillContainer(filled.container.Get(), Layout("Тест.Строки").Get(), true);
    // Hidden before the layout runs, so the checks below see a first line that holds its position
    // without being shown.
    filled.Control("Первая")->SetVisible(false);
    filled.container->DoLayout();

    ILayoutControl* sized = BorderOf(*filled.container).Slot(TBorderLayout::SOUTH);
    EXPECT_EQ(sized->Get_MaximumSize(), TDimension(0, -1)) << "0 is applied, null is not";
    // The height of 0 comes from the metadata, and the width of 77 is the control's own because
    // none was stored.
    EXPECT_EQ(sized->Get_PreferredSize(), TDimension(77, 0));
    EXPECT_EQ(sized->Get_AlignmentX(), 0.0);
    EXPECT_EQ(sized->Get_AlignmentY(), 0.5);

    EXPECT_EQ(filled.Control("Север")->Align(), TAlign::alNone) << "a hidden first line leaves the top empty";
    EXPECT_EQ(filled.Control("Первая")->Align(), TAlign::alNone);
    const bool leftToRight = direction == Qt::LeftToRight;
    // The line start takes the left edge when reading left to right and displaces the west
    // control. Read right to left, it moves to the right edge and the west control gets the left
    // one back.
    EXPECT_EQ(filled.Control("НачалоСтроки")->Align(), leftToRight ? TAlign::alLeft : TAlign::alRight);
    EXPECT_EQ(filled.Control("Запад")->Align(), leftToRight ? TAlign::alNone : TAlign::alLeft);

    auto areas = QueryAs<IAreaLayoutManager>(filled.container->Get_LayoutManager());
    auto first = Wrapped(filled, "Первый"), second = Wrapped(filled, "Второй");
    areas->AddLayoutControl(first.Get(), "LEFT");
    areas->AddLayoutControl(second.Get(), "Left");
    EXPECT_EQ(first->GetControl()->Parent(), nullptr) << "one area under both names, holding one control";
    // The area gives its control alClient here, as a central position does, whereas the west area
    // built in code gives alLeft.
    EXPECT_EQ(second->GetControl()->Align(), TAlign::alClient);
  }
}

TEST_F(LayoutDefs, AnUnknownConstraintInMetadataRaisesItsMessage) {
  TFilledContainer filled;
  // The text is the same as for a description built in code, because the constraint is judged when
  // the item is placed and not by where the description came from.
  EXPECT_EQ(FailureOf([&] { filled.constructor->FillContainer(filled.container.Get(), Layout("Тест.Неизвестное").Get(), true); }),
            "Не могу добавить элеамент раскладки, неизвестное ограничение \"НЕТАКОГО\"");
}

TEST_F(LayoutDefs, AMetadataLayoutThatContainsItselfEndsInAnError) {
  TFilledContainer filled;
  // The message quotes the stored name of the layout, which tells a maintainer which metadata
  // entry to look at.
  EXPECT_EQ(FailureOf([&] { filled.constructor->FillContainer(filled.container.Get(), Layout("Тест.Цикл").Get(), true); }),
            "TLayoutConstructor.FillContainer: раскладка \"Тест.Цикл\" содержит саму себя или вложена глубже 64 уровней");
}
