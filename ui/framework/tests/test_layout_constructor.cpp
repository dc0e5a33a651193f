// Filling containers from layout descriptions built in code, offscreen: the sizes an item gives,
// areas (replacing, names in any case, alignment additions), the border layout's positions by
// reading direction and visibility, and the constructor's errors, a description that contains
// itself among them.

#include <chrono>

#include "platform/controls/uControlView.h"
#include "ui/framework/tests/uLayoutTestSupport.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Builds layout descriptions in code, fills an offscreen container from them and checks the slots,
// bounds, areas and error texts that result. The helpers make items and gather them into a border
// description, which FillContainer turns into controls placed through the container's layout
// manager. Items name the source "Тест", from which the constructor fetches their controls;
// another source name is an error. Constraints are stored as plain text and are judged only during
// the fill. Tests of final geometry call DoLayout after filling and before reading bounds.
ComPtr<TLayoutDescriptionControl> ControlItem(const std::string& name, const std::string& constraint,
                                              const std::string& controlClass = "TLabel") {
  auto item = MakeCom<TLayoutDescriptionControl>();
  item->Set_Name(name);
  item->Set_ControlClass(controlClass);
  item->Set_Source("Тест");
  item->Set_LayoutProperties(constraint);
  return item;
}

// An area has no source or class because it creates no control: it names a place that a control is
// added to later. `multiple` decides whether a second control joins the first or pushes it out.
ComPtr<TLayoutDescriptionArea> AreaItem(const std::string& name, const std::string& constraint, bool multiple) {
  auto item = MakeCom<TLayoutDescriptionArea>();
  item->Set_Name(name);
  item->Set_LayoutProperties(constraint);
  item->Set_Multiple(multiple);
  return item;
}

// Each description made here has the same name, and that name is what the messages about
// self-containing or too deep layouts quote.
ComPtr<TLayoutDescription> BorderDescription(std::initializer_list<ComPtr<ILayoutDescriptionItem>> items) {
  auto description = MakeCom<TLayoutStyle>();
  description->Set_Name("Тест.Раскладка");
  description->Set_LayoutManager(kBorderLayoutName);
  for (const auto& item : items) description->Get_Items()->Add(item);
  return description;
}

}  // namespace

TEST(LayoutConstructor, SizesOfMinusOneAreNotAppliedAndZeroIs) {
  TFilledContainer filled;
  auto given = ControlItem("Заданы", "NORTH");
  // Maximum height and vertical alignment are left unset on this item, and everything is left
  // unset on the second one, so each check below tells a given value from an absent one.
  given->Set_MinWidth(0);
  given->Set_MinHeight(5);
  given->Set_MaxWidth(0);
  given->Set_PreferredHeight(0);
  given->Set_PreferredWidth(120);
  given->Set_AlignmentX(0.0);
  auto absent = ControlItem("НеЗаданы", "SOUTH");
  filled.constructor->FillContainer(filled.container.Get(), BorderDescription({given, absent}).Get(), true);

  ILayoutControl* withSizes = BorderOf(*filled.container).Slot(TBorderLayout::NORTH);
  EXPECT_EQ(withSizes->Get_MinimumSize(), TDimension(0, 5));
  // The given 0 is applied to the width, while the height keeps the control's own -1.
  EXPECT_EQ(withSizes->Get_MaximumSize(), TDimension(0, -1));
  // 120 and 0 replace the control's own 77 and 33, seen below on the item without sizes, so zero
  // counts as a size and not as a missing value.
  EXPECT_EQ(withSizes->Get_PreferredSize(), TDimension(120, 0));
  EXPECT_EQ(withSizes->Get_AlignmentX(), 0.0);
  EXPECT_EQ(withSizes->Get_AlignmentY(), 0.5) << "an alignment of -1 leaves the control's own";

  ILayoutControl* without = BorderOf(*filled.container).Slot(TBorderLayout::SOUTH);
  EXPECT_EQ(without->Get_MinimumSize(), TDimension(0, 0)) << "the control's constraints";
  EXPECT_EQ(without->Get_MaximumSize(), TDimension(-1, -1));
  EXPECT_EQ(without->Get_PreferredSize(), TDimension(77, 33)) << "the control's own size";
}

TEST(LayoutConstructor, ForceDecidesWhetherTheContainerKeepsItsManager) {
  TFilledContainer filled;
  auto own = MakeCom<TBorderLayout>();
  filled.container->Set_LayoutManager(own);
  // Without force the container keeps the manager it has, and the item goes into that manager.
  filled.constructor->FillContainer(filled.container.Get(), BorderDescription({ControlItem("А", "")}).Get(), false);
  EXPECT_EQ(filled.container->Get_LayoutManager().Get(), static_cast<ILayoutManager*>(own.Get()));
  EXPECT_TRUE(own->Slot(TBorderLayout::CENTER)) << "an empty constraint is the centre";
  // With force the manager is replaced even though the description has no items to place.
  filled.constructor->FillContainer(filled.container.Get(), BorderDescription({}).Get(), true);
  // `own` still holds the old manager, so its address cannot have been reused for the new one and
  // the comparison is meaningful.
  EXPECT_NE(filled.container->Get_LayoutManager().Get(), static_cast<ILayoutManager*>(own.Get()));
}

TEST(LayoutConstructor, ErrorsNameTheSourceTheItemAndTheClass) {
  struct Case {
    ComPtr<ILayoutDescriptionItem> item;
    const char* message;
  };
  auto unknownSource = ControlItem("А", "NORTH");
  unknownSource->Set_Source("Чужой");
  auto notContainer = MakeCom<TLayoutDescriptionContainer>();
  notContainer->Set_Name("Метка");
  notContainer->Set_Source("Тест");
  notContainer->Set_ControlClass("TLabel");
  // One case for each stage that can fail: finding the source, getting the control from it, using
  // the control as a container, and placing it by its constraint.
  const Case cases[] = {
      {unknownSource, "TLayoutConstructor.GetControlFormSource: неизвестный источник элементов управления: Чужой"},
      {ControlItem("Нет", "NORTH"),
       "TLayoutConstructor.GetControlFormSource: не удалось получить элемент управления Нет из источника Тест"},
      {notContainer, "TLayoutConstructor.FillContainerItem: класс TLabel не может являться контейнером"},
      {ControlItem("Б", "НЕТАКОГО"), "Не могу добавить элеамент раскладки, неизвестное ограничение \"НЕТАКОГО\""},
  };
  for (const auto& c : cases) {
    // A new container for each case, so a fill that failed partway leaves nothing behind for the
    // next.
    TFilledContainer filled;
    EXPECT_EQ(FailureOf([&] {
                filled.constructor->FillContainer(filled.container.Get(), BorderDescription({c.item}).Get(), true);
              }),
              c.message);
  }
}

TEST(LayoutConstructor, ADescriptionThatContainsItselfEndsInAnError) {
  TFilledContainer filled;
  auto loop = MakeCom<TLayoutDescriptionContainer>();
  loop->Set_Name("Петля");
  loop->Set_Source("Тест");
  loop->Set_ControlClass("TPanel");
  auto description = BorderDescription({loop});
  // Closes the ring: the description holds the container item, and the item now holds the
  // description.
  loop->Set_LayoutDescription(description);
  const std::string expected = "TLayoutConstructor.FillContainer: раскладка \"Тест.Раскладка\" содержит саму себя или вложена глубже 64 уровней";
  // The plain constructor recurses through the fill, the area constructor first through its search.
  EXPECT_EQ(FailureOf([&] { filled.constructor->TLayoutConstructor::FillContainer(filled.container.Get(), description.Get(), true); }),
            expected);
  EXPECT_EQ(FailureOf([&] { filled.constructor->FillContainer(filled.container.Get(), description.Get(), true); }), expected);
  EXPECT_NE(FailureOf([&] { description->Clone(); }), "no failure") << "a copy is bounded too";
  // The two keep each other alive through counted references, so the ring has to be opened here
  // for either to be freed.
  loop->Set_LayoutDescription(nullptr);
}

TEST(LayoutConstructor, NestingIsBoundedAt64Levels) {
  // Each level a new description with a container of its own name: no cycle, only depth.
  auto chain = [](int levels) {
    // The chain is built from the inside out. The innermost description holds only a label, and
    // each pass wraps what exists so far in one more container and description, ending with
    // "Уровень1" on the outside.
    ComPtr<ILayoutDescription> inner = BorderDescription({ControlItem("Лист", "CENTER")});
    for (int level = levels; level > 0; --level) {
      auto container = MakeCom<TLayoutDescriptionContainer>();
      container->Set_Name("Уровень" + std::to_string(level));
      container->Set_Source("Тест");
      container->Set_ControlClass("TPanel");
      container->Set_LayoutDescription(inner);
      inner = BorderDescription({container});
    }
    return inner;
  };
  TFilledContainer deep, deeper;
  // 63 containers plus the innermost description make 64 nested descriptions, the deepest that is
  // accepted. chain(64) makes 65 and fails with the same message as a true cycle.
  EXPECT_EQ(FailureOf([&] { deep.constructor->FillContainer(deep.container.Get(), chain(63).Get(), true); }), "no failure");
  EXPECT_EQ(FailureOf([&] { deeper.constructor->FillContainer(deeper.container.Get(), chain(64).Get(), true); }),
            "TLayoutConstructor.FillContainer: раскладка \"Тест.Раскладка\" содержит саму себя или вложена глубже 64 уровней");
}

TEST(AreaLayouts, ASecondControlInANonMultipleAreaReplacesTheFirst) {
  TFilledContainer filled;
  filled.constructor->FillContainer(filled.container.Get(),
                                    BorderDescription({AreaItem("Left", "WEST", false), AreaItem("Все", "CENTER", true)}).Get(),
                                    true);
  // Once the description declares areas, the container's manager answers IAreaLayoutManager.
  // Controls are added to it by area name, and BorderOf gives the border layout whose slots they
  // end up in.
  auto areas = QueryAs<IAreaLayoutManager>(filled.container->Get_LayoutManager());
  ASSERT_TRUE(areas);
  auto first = Wrapped(filled, "Первый"), second = Wrapped(filled, "Второй");
  areas->AddLayoutControl(first.Get(), "LEFT");
  EXPECT_EQ(first->GetControl()->Parent(), filled.panel);
  EXPECT_EQ(BorderOf(*filled.container).Slot(TBorderLayout::WEST), static_cast<ILayoutControl*>(first.Get()));
  EXPECT_EQ(first->GetControl()->Align(), TAlign::alLeft) << "the area lays its container out";

  areas->AddLayoutControl(second.Get(), "Left");
  // The control pushed out loses its parent but is not destroyed; it can still be asked for its
  // parent here.
  EXPECT_EQ(first->GetControl()->Parent(), nullptr) << "\"Left\" and \"LEFT\" are one area, holding one control";
  EXPECT_EQ(BorderOf(*filled.container).Slot(TBorderLayout::WEST), static_cast<ILayoutControl*>(second.Get()));

  auto third = Wrapped(filled, "Третий"), fourth = Wrapped(filled, "Четвёртый");
  // Case is ignored for Cyrillic names too: "все" and "ВСЕ" both reach "Все", which folding only
  // ASCII letters would not achieve.
  areas->AddLayoutControl(third.Get(), "все");
  areas->AddLayoutControl(fourth.Get(), "ВСЕ");
  EXPECT_EQ(third->GetControl()->Parent(), filled.panel) << "a multiple area keeps both";
  EXPECT_EQ(fourth->GetControl()->Parent(), filled.panel);

  EXPECT_EQ(FailureOf([&] { areas->AddLayoutControl(Wrapped(filled, "Лишний").Get(), "Нет"); }),
            "TAreaLayoutManager.AddLayoutControl: не найдена область с именем: Нет");
  // The failed call must leave the control unattached, as it was before.
  EXPECT_EQ(filled.Control("Лишний")->Parent(), nullptr);
}

TEST(AreaLayouts, AlignmentAdditionsAboveZeroOnlyAndAParentlessManager) {
  TFilledContainer filled;
  auto shifted = AreaItem("Сдвиг", "NORTH", false);
  // An area's alignment is added to the control's own: 0.5 + 0.25 gives 0.75. The -1 below means
  // not set and is skipped; added, it would turn 0.5 into -0.5.
  shifted->Set_AlignmentX(0.25);
  shifted->Set_AlignmentY(-1);
  filled.constructor->FillContainer(filled.container.Get(), BorderDescription({shifted}).Get(), true);
  auto control = Wrapped(filled, "А");
  QueryAs<IAreaLayoutManager>(filled.container->Get_LayoutManager())->AddLayoutControl(control.Get(), "сдвиг");
  EXPECT_DOUBLE_EQ(control->Get_AlignmentX(), 0.75);
  EXPECT_DOUBLE_EQ(control->Get_AlignmentY(), 0.5);

  // A manager with no parent manager to ask still answers: the middle alignment of 0.5 and no
  // preferred size.
  auto parentless = MakeCom<TAreaLayoutManager>();
  EXPECT_EQ(parentless->GetLayoutAlignmentX(filled.container.Get()), 0.5);
  EXPECT_FALSE(parentless->PreferredLayoutSize(filled.container.Get()));
}

TEST(AreaLayouts, AViewHoldingAreasGoesWithoutCallingItselfHalfGone) {
  TFilledContainer filled;
  auto view = MakeCom<TControlCompositeView>(new TPanel(), true);
  // The view is filled in place of the usual container; `filled` only lends its constructor and
  // its control source.
  filled.constructor->FillContainer(view.Get(), BorderDescription({AreaItem("Все", "CENTER", false)}).Get(), true);
  auto control = Wrapped(filled, "А");
  QueryAs<IAreaLayoutManager>(view->Get_LayoutManager())->AddLayoutControl(control.Get(), "Все");
  EXPECT_EQ(control->GetControl()->Parent(), view->GetControl());
  // QPointer turns null when its object is deleted, so the check after the reset can tell a
  // detached control from a destroyed one without touching freed memory.
  QPointer<TControl> child = control->GetControl();
  view.Reset();  // the area empties itself into the view as the view goes
  ASSERT_TRUE(child) << "the area's control is not the view's to delete";
  EXPECT_EQ(child->Parent(), nullptr);
}

TEST(AreaLayouts, AnAreaInANestedContainerIsDeclaredInTheTopLevelManager) {
  TFilledContainer filled;
  auto nested = MakeCom<TLayoutDescriptionContainer>();
  nested->Set_Name("Вложенный");
  nested->Set_Source("Тест");
  nested->Set_ControlClass("TPanel");
  nested->Set_LayoutProperties("WEST");
  // "WEST" places the panel in the outer container, while "CENTER" places the area inside the
  // panel. A control added to "Внутри" therefore gets the panel as its parent and alClient as its
  // alignment.
  nested->Set_LayoutDescription(BorderDescription({AreaItem("Внутри", "CENTER", false)}));
  filled.constructor->FillContainer(filled.container.Get(), BorderDescription({nested}).Get(), true);
  // The manager is taken from the outer container, since callers look up an area by name there
  // without knowing which nested panel holds it.
  auto areas = QueryAs<IAreaLayoutManager>(filled.container->Get_LayoutManager());
  ASSERT_TRUE(areas);
  auto control = Wrapped(filled, "А");
  areas->AddLayoutControl(control.Get(), "Внутри");
  EXPECT_EQ(control->GetControl()->Parent(), filled.Control("Вложенный"));
  EXPECT_EQ(control->GetControl()->Align(), TAlign::alClient);
}

TEST(BorderLayout, BeforeLineBeginsGoesWestLeftToRightAndEastRightToLeft) {
  for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    TFilledContainer filled;
    filled.panel->Widget()->setLayoutDirection(direction);
    // This position is relative to the reading direction. It competes with "west" for the left
    // edge when reading left to right, and takes the right edge when reading right to left, where
    // both controls find room.
    auto line = ControlItem("НачалоСтроки", "BEFORE_LINE_BEGINS");
    line->Set_PreferredWidth(100);
    filled.constructor->FillContainer(filled.container.Get(),
                                      BorderDescription({ControlItem("Запад", "west"), line}).Get(), true);
    filled.container->DoLayout();
    TControl* lineControl = filled.Control("НачалоСтроки");
    if (direction == Qt::LeftToRight) {
      EXPECT_EQ(lineControl->Align(), TAlign::alLeft);
      EXPECT_EQ(lineControl->BoundsRect(), QRect(0, 0, 100, 600));
      EXPECT_EQ(filled.Control("Запад")->Align(), TAlign::alNone) << "the west control is left alone";
    } else {
      EXPECT_EQ(lineControl->Align(), TAlign::alRight);
      // The container is 800 wide, so a control of width 100 at the right edge starts at 700.
      EXPECT_EQ(lineControl->BoundsRect(), QRect(700, 0, 100, 600));
      EXPECT_EQ(filled.Control("Запад")->Align(), TAlign::alLeft) << "lower-case \"west\" is found too";
    }
  }
}

TEST(BorderLayout, AHiddenBeforeFirstLineLeavesTheTopEmpty) {
  TFilledContainer filled;
  filled.constructor->FillContainer(
      filled.container.Get(),
      BorderDescription({ControlItem("Север", "NORTH"), ControlItem("Первая", "BEFORE_FIRST_LINE"),
                         ControlItem("Центр", "CENTER")}).Get(),
      true);
  // The choice between the first line and north goes by which positions are filled, not by what is
  // visible. The hidden control still displaces the north one, nothing occupies the top, and the
  // centre gets the full 800 by 600.
  filled.Control("Первая")->SetVisible(false);
  filled.container->DoLayout();
  EXPECT_EQ(filled.Control("Север")->Align(), TAlign::alNone);
  EXPECT_EQ(filled.Control("Первая")->Align(), TAlign::alNone);
  EXPECT_EQ(filled.Control("Центр")->BoundsRect(), QRect(0, 0, 800, 600));
}

TEST(BorderLayout, SlotsPreferredSizeAndRemoval) {
  TFilledContainer filled;
  auto layout = MakeCom<TBorderLayout>();
  auto south = Wrapped(filled, "Юг"), twice = Wrapped(filled, "Дважды");
  // Get_PreferredSize returns a reference, so the assignment changes the control's stored size.
  south->Get_PreferredSize() = TDimension(10, 25);
  south->GetControl()->SetVisible(false);
  layout->AddLayoutControl(south.Get(), "SOUTH");
  // A control in the south contributes its height of 25 and not its width of 10.
  EXPECT_EQ(layout->PreferredLayoutSize(filled.container.Get()), TDimension(0, 25)) << "a hidden control counts";
  layout->AddLayoutControl(twice.Get(), "EAST");
  // The same control is given two positions, and a single removal must leave neither slot pointing
  // at it.
  layout->AddLayoutControl(twice.Get(), "AFTER_LINE_ENDS");
  layout->RemoveLayoutControl(twice.Get());
  EXPECT_FALSE(layout->Slot(TBorderLayout::EAST));
  EXPECT_FALSE(layout->Slot(TBorderLayout::AFTER_LINE_ENDS));
  EXPECT_EQ(FailureOf([&] { layout->AddLayoutControl(twice.Get(), "MIDDLE"); }),
            "Не могу добавить элеамент раскладки, неизвестное ограничение \"MIDDLE\"");
  // An unknown constraint places nothing, whereas an empty one means the centre.
  EXPECT_FALSE(layout->Slot(TBorderLayout::CENTER));
}

TEST(LayoutConstructor, FiftyThousandItemsFillInTimeInProportionToThem) {
  constexpr int kItems = 50000;
  TFilledContainer filled;
  auto description = BorderDescription({});
  for (int i = 0; i < kItems; ++i) description->Get_Items()->Add(ControlItem("Метка" + std::to_string(i), "NORTH"));
  // The clock starts after the description is built, so only the fill is measured.
  const auto start = std::chrono::steady_clock::now();
  filled.constructor->FillContainer(filled.container.Get(), description.Get(), true);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  // Aligning every child at each control placed took minutes; once per fill it takes seconds.
  EXPECT_LT(took.count(), 60.0);
  // All the items name the same border position, yet each control must still become a child of the
  // panel.
  EXPECT_EQ(filled.panel->Controls().size(), static_cast<size_t>(kItems));
}
