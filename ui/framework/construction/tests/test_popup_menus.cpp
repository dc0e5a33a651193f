// The popup-menu controllers with the menu answered by a test chooser: the items they build, the
// number of the chosen entry and -1 on close.

#include <gtest/gtest.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "ui/framework/construction/uPopupMenuControllers.h"

using namespace mv;

namespace {

// The menu's items as "caption" and "caption[child,child]".
std::string Shape(const QMenu& menu) {
  // Recurses into submenus and puts a comma before each item once the level has text: an item A
  // with child B, followed by C, gives "A[B],C".
  std::string shape;
  for (QAction* action : menu.actions()) {
    if (!shape.empty()) shape += ",";
    shape += action->text().toStdString();
    if (action->menu()) shape += "[" + Shape(*action->menu()) + "]";
  }
  return shape;
}

class PopupMenus : public ::testing::Test {
 protected:
  // The chooser outlives a single test and captures the fixture, so it is cleared before the
  // fixture is destroyed.
  void TearDown() override { SetPopupMenuChooser({}); }

  // Chooses the item reached by the captions (none: closes the menu) and keeps the menu's shape.
  void Choose(std::vector<QString> path) {
    // `path` is captured by copy because the lambda runs later, inside Execute, when Choose has
    // already returned.
    SetPopupMenuChooser([this, path](QMenu& menu) -> QAction* {
      // Taken before the search, so the shape is known even when the path leads nowhere.
      shape = Shape(menu);
      QMenu* level = &menu;
      QAction* chosen = nullptr;
      for (const QString& caption : path) {
        // Reset on each level, so a missing caption returns null, as if the menu were closed, and
        // not the item found one level up.
        chosen = nullptr;
        for (QAction* action : level->actions())
          if (action->text() == caption) chosen = action;
        if (!chosen) return nullptr;
        // Null for a leaf, so only the last caption of a path may name one.
        level = chosen->menu();
      }
      return chosen;
    });
  }
  // The number becomes the value's name as decimal text: {3, "Четвертый"} is stored under "3".
  static ComPtr<IParamValues> Entries(std::vector<std::pair<int, std::string>> entries) {
    auto values = MakeCom<TParamValues>();
    for (const auto& [number, text] : entries) values->Set_AsString(std::to_string(number), text);
    return values;
  }
  // Without groups the parameter is left out altogether, not passed as null. The result is read
  // from the same object the controller was given.
  int32_t Run(IController& controller, ComPtr<IParamValues> names, ComPtr<IParamValues> groups = {}) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("СписокИмен", names);
    if (groups) params->Set_AsItf("НастройкаГрупп", groups);
    controller.Execute(params.Get());
    return params->Get_AsInteger("Индекс");
  }

  std::string shape;
};

TEST_F(PopupMenus, TheFlatMenuEndsAtTheFirstMissingNumber) {
  auto menu = MakeCom<TShowPopupMenuForStrings>();
  Choose({"Второй"});
  EXPECT_EQ(Run(*menu, Entries({{0, "Первый"}, {1, "Второй"}, {3, "Четвертый"}})), 1);
  EXPECT_EQ(shape, "Первый,Второй");
  // Number 2 is missing, so entry 3 never reaches the menu; the chooser finds no such caption and
  // the answer is -1.
  Choose({"Четвертый"});
  EXPECT_EQ(Run(*menu, Entries({{0, "Первый"}, {1, "Второй"}, {3, "Четвертый"}})), -1);
  Choose({});
  EXPECT_EQ(Run(*menu, Entries({{1, "Второй"}})), -1) << "no entry 0: an empty menu";
  EXPECT_EQ(shape, "");
}

TEST_F(PopupMenus, TheExtendedMenuBuildsSubmenusFromPathsAndGroups) {
  auto menu = MakeCom<TShowPopupMenuEx>();
  auto names = Entries({{0, "Бюджет.Расходы"}, {1, "Бюджет.Доходы"}, {2, "Отчет"}, {3, "Итог"}, {4, "Бюджет.Расходы"},
                        {5, "Сумма(a.b)"}});
  // Groups are keyed by entry number: 2 puts "Отчет" under a new level "Печать", while entries 0,
  // 1 and 4 share "Бюджет" through their own paths.
  auto groups = Entries({{2, "Печать"}, {3, ""}});
  Choose({"Бюджет", "Доходы"});
  EXPECT_EQ(Run(*menu, names, groups), 1);
  EXPECT_EQ(shape, "Бюджет[Расходы,Доходы],Печать[Отчет],Итог,Сумма(a.b)")
      << "dots inside brackets do not split; an empty group adds no level";
  Choose({"Бюджет", "Расходы"});
  EXPECT_EQ(Run(*menu, names, groups), 4) << "the later entry of one path wins";
  Choose({"Печать", "Отчет"});
  EXPECT_EQ(Run(*menu, names, groups), 2);
  // The chooser does return an item here, but it was made only as a level of the paths and has no
  // number of its own.
  Choose({"Бюджет"});
  EXPECT_EQ(Run(*menu, names, groups), -1) << "a submenu is no entry";
}

// Entry 0 first makes "А" a plain item, then "А.Б" needs it as a level. The same item gains the
// submenu and keeps number 0, unlike "Бюджет" above.
TEST_F(PopupMenus, ALeafOfAnEarlierEntryBecomesASubmenu) {
  auto menu = MakeCom<TShowPopupMenuEx>();
  Choose({"А"});
  EXPECT_EQ(Run(*menu, Entries({{0, "А"}, {1, "А.Б"}})), 0);
  EXPECT_EQ(shape, "А[Б]");
}

TEST_F(PopupMenus, TheListOfNamesIsRequired) {
  auto params = MakeCom<TParamValues>();
  EXPECT_THROW(MakeCom<TShowPopupMenuForStrings>()->Execute(params.Get()), EIllegalArgumentException);
  EXPECT_THROW(MakeCom<TShowPopupMenuEx>()->Execute(params.Get()), EIllegalArgumentException);
  // The refusal comes before any result is written, so not even -1 is there.
  EXPECT_FALSE(params->HasValue("Индекс"));
}

}  // namespace
