// The class browser's tree: where each registered name lands, with which image, and what the
// memo says of a name.

#include <gmock/gmock.h>

#include "devtools/ide/uClassFactoriesTree.h"
#include "platform/belmaro/uCollections.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// A map whose names are served by factories known by their text.
ComPtr<IStringKeyMap> MapOf(std::initializer_list<std::pair<const char*, std::vector<std::string>>> names) {
  auto map = MakeCom<TStringKeyMap>();
  for (const auto& [name, factories] : names) {
    auto list = MakeCom<TArrayList>();
    for (const std::string& factory : factories) list->Add(MakeCom<TStringValue>(factory));
    map->Put(name, list);
  }
  return map;
}

void Render(const std::vector<std::unique_ptr<TClassTreeNode>>& nodes, const std::string& indent,
            std::vector<std::string>& lines) {
  for (const auto& node : nodes) {
    lines.push_back(indent + node->text + " " + std::to_string(node->image) + (node->IsLeaf() ? " =" + node->name : ""));
    Render(node->children, indent + "  ", lines);
  }
}

std::vector<std::string> Tree(IStringKeyMap& map) {
  std::vector<std::string> lines;
  Render(BuildClassFactoriesTree(map)->Roots(), "", lines);
  return lines;
}

}  // namespace

TEST(ClassFactoriesTree, NamesShareTheirGroupsAndGroupsComeBeforeLeaves) {
  auto map = MapOf({{"Платформа.Слои.Б", {"F"}},
                    {"Платформа.Слои.А", {"F"}},
                    {"Платформа.Итог", {"F"}},
                    {"Платформа.Слои", {"F"}},
                    {"Одиночка", {"F"}},
                    {"платформа.слои.В", {"F"}}});
  EXPECT_THAT(Tree(*map), ElementsAre("Платформа 28",  // groups go before the leaves among their siblings
                                      "  Слои 28",     // a group of the leaf's text, placed first
                                      "    А 24 =Платформа.Слои.А",
                                      "    Б 24 =Платформа.Слои.Б",
                                      "    В 24 =платформа.слои.В",  // groups match in any letter case
                                      "  Итог 24 =Платформа.Итог",
                                      "  Слои 24 =Платформа.Слои",
                                      "Одиночка 24 =Одиночка"));
}

TEST(ClassFactoriesTree, ANameOfSeveralFactoriesMarksItsLeafAndEveryGroupAbove) {
  auto map = MapOf({{"А.Б.Общий", {"F1", "F2"}}, {"А.Свой", {"F1"}}, {"Пусто..Имя", {"F1"}}});
  EXPECT_THAT(Tree(*map), ElementsAre("А 29",  //
                                      "  Б 29",
                                      "    Общий 25 =А.Б.Общий",
                                      "  Свой 24 =А.Свой",
                                      "Пусто 28",
                                      "   28",  // an empty part is a part
                                      "    Имя 24 =Пусто..Имя"));
}

TEST(ClassFactoriesTree, NamesSortAscendingWithoutRegardToCase) {
  auto map = MapOf({{"в", {}}, {"Б", {}}, {"а", {}}});
  EXPECT_THAT(SortedClassNames(*map), ElementsAre("а", "Б", "в"));
}

TEST(ClassFactoriesTree, TheMemoListsTheFactoriesOfAName) {
  auto map = MapOf({{"Один", {"System.Controllers"}}, {"Два", {"System.Controllers", "System.Views"}}, {"Нет", {}}});
  EXPECT_THAT(ClassNameMemoLines(*map, "Один"), ElementsAre("Name: Один", "", "Factory: System.Controllers"));
  EXPECT_THAT(ClassNameMemoLines(*map, "Два"),
              ElementsAre("Name: Два", "", "Factory: ", "1) System.Controllers", "2) System.Views"));
  EXPECT_THAT(ClassNameMemoLines(*map, "Нет"), ElementsAre("Name: Нет", ""));
}
