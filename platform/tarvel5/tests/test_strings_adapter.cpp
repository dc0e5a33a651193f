// The shared name list and its strings adapter: sorted lists keep one of each name in order
// without regard to case, and scripts change the owner's list through the adapter.

#include <gmock/gmock.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/tarvel5/uStringsAdapter.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// MethodOrPropertyGet lets one helper both call methods such as Add and read properties such as
// Count.
Variant Call(IDispatch& object, std::string_view name, std::vector<Variant> args = {}) {
  return object.Invoke(name, DispatchKind::MethodOrPropertyGet, args);
}

}  // namespace

TEST(NameList, SortedListsKeepOneOfEachNameUnsortedKeepTheOrderOfAdding) {
  struct Case {
    bool sorted;
    std::vector<std::string> added;
    std::vector<std::string> texts;
  };
  // In the sorted case "id" and the second "сумма" match names already held, so five additions
  // leave three names, each in its first spelling.
  for (const Case& c : std::vector<Case>{
           {true, {"Сумма", "ID", "id", "Код", "сумма"}, {"ID", "Код", "Сумма"}},
           {false, {"Сумма", "ID", "id"}, {"Сумма", "ID", "id"}},
       }) {
    TNameList list(c.sorted);
    for (const std::string& text : c.added) list.Add(text);
    EXPECT_EQ(list.Texts(), c.texts) << c.sorted;
  }
  TNameList list(true);
  // The blank before A is trimmed and the empty item between the two commas is skipped.
  list.SetCommaText("b, A,,c");
  EXPECT_THAT(list.Texts(), ElementsAre("A", "b", "c"));
  EXPECT_TRUE(list.Remove("B"));
  EXPECT_FALSE(list.Remove("B"));
  // The list is now A, c. Putting "z" at position 0 replaces A, and the sorted list then moves it
  // behind c; position 2 is one past the end.
  list.Put(0, "z");
  EXPECT_EQ(list.CommaText(), "c,z");
  EXPECT_THROW(list.At(2), EIndexOutOfBoundsException);
}

TEST(StringsAdapter, ScriptsSeeAndChangeTheOwnersList) {
  auto list = std::make_shared<TNameList>(false);
  list->Add("ID");
  ComPtr<IDispatch> strings = GetStringsAdapter(list);
  // Add answers the position of the new name, 1 behind "ID".
  EXPECT_EQ(Call(*strings, "Add", {Variant("Сумма")}).AsInt32(), 1);
  EXPECT_THAT(list->Texts(), ElementsAre("ID", "Сумма"));
  // The adapter shares the list through the shared_ptr and holds no copy, so a name added directly
  // is seen by the next call.
  list->Add("Код");
  EXPECT_EQ(Call(*strings, "Count").AsInt32(), 3);
  EXPECT_EQ(Call(*strings, "Item", {Variant(2)}).AsString(), "Код");
  EXPECT_EQ(Call(*strings, "IndexOf", {Variant("сумма")}).AsInt32(), 1);
  Call(*strings, "Delete", {Variant(0)});
  EXPECT_EQ(Call(*strings, "CommaText").AsString(), "Сумма,Код");
  Call(*strings, "Clear");
  EXPECT_EQ(list->Count(), 0);
  try {
    Call(*strings, "Item", {Variant(5)});
    // Without this line a call that raises nothing would let the test pass.
    ADD_FAILURE() << "a position outside the list";
  } catch (const std::exception& error) {
    EXPECT_THAT(error.what(), HasSubstr("Индекс 5 вне списка"));
  }
}
