// The class browser's tree: where each registered name lands, with which image, and what the
// memo says of a name.

#include <gmock/gmock.h>

#include "devtools/ide/uClassFactoriesTree.h"
#include "devtools/ide/uIDEControllers.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// A map whose names are served by factories known by their text.
ComPtr<IStringKeyMap> MapOf(std::initializer_list<std::pair<const char*, std::vector<std::string>>> names) {
  // A name with an empty factory list is still put into the map, which lets the tests below cover
  // names nobody serves.
  auto map = MakeCom<TStringKeyMap>();
  for (const auto& [name, factories] : names) {
    auto list = MakeCom<TArrayList>();
    for (const std::string& factory : factories) list->Add(MakeCom<TStringValue>(factory));
    map->Put(name, list);
  }
  return map;
}

// Writes one line per node: indentation, text, a space and the image number. A leaf adds "=" and
// its full name, which tells a leaf from a group with the same text. Children follow their parent,
// two spaces deeper.
void Render(const std::vector<std::unique_ptr<TClassTreeNode>>& nodes, const std::string& indent,
            std::vector<std::string>& lines) {
  for (const auto& node : nodes) {
    lines.push_back(indent + node->text + " " + std::to_string(node->image) + (node->IsLeaf() ? " =" + node->name : ""));
    Render(node->children, indent + "  ", lines);
  }
}

std::vector<std::string> Tree(IStringKeyMap& map) {
  std::vector<std::string> lines;
  // The tree is a temporary that lives until the end of this statement, so its nodes stay valid
  // while Render walks them.
  Render(BuildClassFactoriesTree(map)->Roots(), "", lines);
  return lines;
}

}  // namespace

// The names are given out of order and one has a lower-case path, so the expected lines check
// sorting and group matching together. "Платформа.Слои" is both a name and the path of other
// names, and must appear as a leaf beside the group. Leaves keep their full name as registered,
// even where the group above is spelled differently.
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

// A name with two factories gets image 25 instead of 24, and the groups on its path get 29 instead
// of 28. The mark goes upwards only: "Свой" keeps 24 under the marked "А", and the separate root
// "Пусто" keeps 28.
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
  // Comparing raw character codes would put the capital "Б" before the small "а", so this order
  // fails unless letter case is ignored.
  auto map = MapOf({{"в", {}}, {"Б", {}}, {"а", {}}});
  EXPECT_THAT(SortedClassNames(*map), ElementsAre("а", "Б", "в"));
}

TEST(ClassFactoriesTree, TheMemoListsTheFactoriesOfAName) {
  // Covers the three layouts: a single factory on the "Factory:" line itself, several as a list
  // numbered from 1 below it, and none, where the memo ends after the blank line. The trailing
  // space in "Factory: " is part of the expected text.
  auto map = MapOf({{"Один", {"System.Controllers"}}, {"Два", {"System.Controllers", "System.Views"}}, {"Нет", {}}});
  EXPECT_THAT(ClassNameMemoLines(*map, "Один"), ElementsAre("Name: Один", "", "Factory: System.Controllers"));
  EXPECT_THAT(ClassNameMemoLines(*map, "Два"),
              ElementsAre("Name: Два", "", "Factory: ", "1) System.Controllers", "2) System.Views"));
  EXPECT_THAT(ClassNameMemoLines(*map, "Нет"), ElementsAre("Name: Нет", ""));
}

namespace {

// A child factory whose names cannot be listed, used below to check that one failure does not
// spoil the listing of the others.
class TUnlistableFactory : public ComImplements<TDynamicObjectFactory> {
 public:
  std::vector<std::string> GetSupportedClassNames() override {
    throw EBaseException("TUnlistableFactory", "Слой не найден: Тест.Описания");
  }
};

}  // namespace

TEST(ClassFactoriesMap, TheChildFactoriesOfTheObjectFactoryServeTheirNamesAsRows) {
  // "Общий" is registered in both factories and "Свой" in the first alone, which should give two
  // entries for one name and one for the other.
  auto first = MakeCom<TDynamicObjectFactory>();
  first->Registrator()->RegisterInstance("Общий", MakeCom<TStringValue>("1"));
  first->Registrator()->RegisterInstance("Свой", MakeCom<TStringValue>("2"));
  auto second = MakeCom<TDynamicObjectFactory>();
  second->Registrator()->RegisterInstance("Общий", MakeCom<TStringValue>("3"));
  ObjectFactory()->RegisterFactory("Тест.Первая", first, "Первая");
  // The failing factory is registered between the two working ones, so names from "Тест.Вторая"
  // show that listing goes on after the exception.
  ObjectFactory()->RegisterFactory("Тест.Сломанная", MakeCom<TUnlistableFactory>(), "Сломанная");
  ObjectFactory()->RegisterFactory("Тест.Вторая", second, "Вторая");
  // An object that is not a factory stands among the children too; it must add no row.
  ObjectFactory()->RegisterObject("Тест.НеФабрика", MakeCom<TStringValue>("4"));

  auto params = MakeCom<TParamValues>();
  // Both results come back through the same parameter object: the map under "Карта" and the rows
  // under "ИменаКлассов".
  MakeCom<TGetClassNamesList>()->Execute(params.Get());
  auto map = QueryAs<IStringKeyMap>(params->Get_Value("Карта").AsUnknown());
  // An assertion that ends the test, because the lines after it dereference the map.
  ASSERT_TRUE(map);
  EXPECT_EQ(QueryAs<IList>(map->Get("Общий"))->Size(), 2) << "served by both";
  // Index 1 is the second entry, so this checks that the factories of a name keep their
  // registration order, and that the list holds the very same object.
  EXPECT_TRUE(SameObject(QueryAs<IList>(map->Get("Общий"))->Get(1).Get(), static_cast<IObject*>(second.Get())));
  auto rows = QueryAs<IStaticSet>(params->Get_Value("ИменаКлассов").AsUnknown());
  ASSERT_TRUE(rows);
  std::vector<std::string> shown;
  for (rows->DataSet().First(); !rows->DataSet().Eof(); rows->DataSet().Next())
    shown.push_back(rows->DataSet().FieldByName("Имя").AsString() + " " + rows->DataSet().FieldByName("Вид").AsString());
  // One row is expected for each pair of name and factory, hence "Общий" twice. The match is
  // exact, so the test relies on no other child of the object factory serving names at this point.
  EXPECT_THAT(shown, ElementsAre("Общий TDynamicObjectFactory", "Общий TDynamicObjectFactory",
                                 "Свой TDynamicObjectFactory"));
  FreeGlobalVars();
}
