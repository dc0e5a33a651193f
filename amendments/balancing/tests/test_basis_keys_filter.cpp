// A basis narrowed to the rows of some keys: which rows the filter admits, how it sits on the
// dataset's own record filter, and the work that must still see every row of the basis (the
// distribution into the upper basis, operations fixture).

#include <gtest/gtest.h>

#include <vector>

#include "amendments/balancing/tests/uBasisOperationsFixture.h"
#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisKeysFilter.h"
#include "amendments/balancing/uBasisOperations.h"
#include "platform/com/uObjectHandles.h"

using namespace mv;
using namespace mv::testing;

namespace {

using Line = std::pair<const char*, const char*>;  // КБК and account ("" for none)

// Lines keyed by КБК and an account, one of them with no account.
class KeysFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    lines_.AddField("КБК", FieldType::String, 20);
    lines_.AddField("FacialAccCls", FieldType::String, 20);
    lines_.AddField("Сумма", FieldType::Float);
    lines_.Open();
    for (const auto& [code, account] : std::vector<Line>{{"A", "01"}, {"A", "02"}, {"a", "01"}, {"B", "01"}, {"C", ""}}) {
      lines_.Append();
      lines_.FieldByName("КБК").SetAsString(code);
      if (*account) lines_.FieldByName("FacialAccCls").SetAsString(account);
      lines_.Post();
    }
  }
  // A filter of these key rows; a null account where none is given.
  static ComPtr<TFilterRecordQueryEx> Filter(const std::string& mapping, const std::vector<Line>& rows) {
    TStaticSet keys;
    keys.AddField("КБК", FieldType::String, 20);
    keys.AddField("FacialAccCls", FieldType::String, 20);
    keys.Open();
    for (const auto& [code, account] : rows) {
      keys.Append();
      keys.FieldByName("КБК").SetAsString(code);
      if (*account) keys.FieldByName("FacialAccCls").SetAsString(account);
      keys.Post();
    }
    return MakeCom<TFilterRecordQueryEx>(mapping, keys);
  }
  // The shown lines as "КБК/account " in storage order.
  std::string Shown() {
    std::string out;
    for (lines_.First(); !lines_.Eof(); lines_.Next())
      out += lines_.FieldByName("КБК").AsString() + "/" + lines_.FieldByName("FacialAccCls").AsString() + " ";
    return out;
  }
  TStaticSet lines_;
};

TEST_F(KeysFilter, TheBasisShowsTheLinesOfTheFiltersKeysOnly) {
  const struct {
    const char* title;
    const char* mapping;
    std::vector<Line> keys;
    const char* shown;
  } cases[] = {
      {"one key, several rows of it", "КБК=КБК", {{"A", ""}}, "A/01 A/02 "},
      {"keys compare exactly", "КБК=КБК", {{"a", ""}, {"B", ""}}, "a/01 B/01 "},
      {"two keys", "КБК=КБК,FacialAccCls=FacialAccCls", {{"A", "02"}, {"B", "01"}}, "A/02 B/01 "},
      {"a null key matches a null key only", "КБК=КБК,FacialAccCls=FacialAccCls", {{"C", ""}, {"A", ""}}, "C/ "},
      {"no rows selected", "КБК=КБК", {}, ""},
      {"no key names narrow nothing", "", {{"B", ""}}, "A/01 A/02 a/01 B/01 C/ "},
      {"a key the lines lack narrows nothing", "Код=КБК", {{"B", ""}}, "A/01 A/02 a/01 B/01 C/ "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    HoldRowsFilter(lines_, Filter(c.mapping, c.keys).Get());
    EXPECT_TRUE(lines_.Filtered());
    EXPECT_EQ(Shown(), c.shown);
    HoldRowsFilter(lines_, nullptr);
    EXPECT_EQ(Shown(), "A/01 A/02 a/01 B/01 C/ ") << "removed, every line shows again";
  }
}

TEST_F(KeysFilter, TheFilterSitsOnTheDatasetsOwnRecordFilterAndGoesWithItsLastHolder) {
  // A handler of the dataset's own (a group tree's, say) hides account 02.
  lines_.SetOnFilterRecord([](TStaticSet& set, RecBuf record) {
    return set.FieldByName("FacialAccCls").Sector().AsString(record) != "02";
  });
  lines_.SetFiltered(true);
  ComPtr<TFilterRecordQueryEx> first = Filter("КБК=КБК", {{"A", ""}, {"C", ""}});
  const int32_t firstHandle = first->ObjectHandle();
  HoldRowsFilter(lines_, first.Get());
  first.Reset();
  EXPECT_EQ(Shown(), "A/01 C/ ") << "both decide";
  ASSERT_EQ(RowsFilterOf(lines_), ResolveHandleAs<TFilterRecordQueryEx>(firstHandle));

  HoldRowsFilter(lines_, Filter("КБК=КБК", {{"B", ""}}).Get());
  EXPECT_FALSE(ResolveHandle(firstHandle)) << "the replaced filter is released";
  EXPECT_EQ(Shown(), "B/01 ") << "the new keys over the same handler, not over the old filter";

  HoldRowsFilter(lines_, nullptr);
  EXPECT_EQ(RowsFilterOf(lines_), nullptr);
  EXPECT_EQ(Shown(), "A/01 a/01 B/01 C/ ") << "the dataset's own handler is back";
}

// The operations fixture's first basis "Тест.Базис1" over the lower "Тест.Базис2".
class KeysFilterOfALowerBasis : public BasisOperations {};

TEST_F(KeysFilterOfALowerBasis, LowerLinesTheFilterHidesStillCountAsDistributed) {
  ComPtr<ITruncBalanceManItf> manager = Manager();
  ComPtr<ILayer> basis = Basis(manager);
  ASSERT_EQ(Cell(*basis, "A", "СуммаDist"), "317");
  ComPtr<ILayer> lower = Prop(manager, "СледующийБазис").AsInterface<ILayer>();
  ASSERT_EQ(AliasOf(lower), "Тест.Базис2");
  Prop(manager, "ПредыдущийБазис");
  TStaticSet keys;
  keys.AddField("КБК", FieldType::String, 20);
  keys.Open();
  keys.Append();
  keys.FieldByName("КБК").SetAsString("B");
  keys.Post();
  TStaticSet& lowerRows = *lower->GetData();
  HoldRowsFilter(lowerRows, MakeCom<TFilterRecordQueryEx>("КБК=КБК", keys).Get());
  ASSERT_FALSE(lowerRows.Locate("КБК", Variant("A"))) << "line A of the lower basis is hidden";
  ASSERT_TRUE(lowerRows.Locate("КБК", Variant("B")));

  GroupIntoBasis(*basis->GetData(), nullptr, "СуммаDist=0");
  GroupOperationsIntoBasis(*manager, true);
  EXPECT_EQ(Cell(*basis, "A", "СуммаDist"), "317");
  EXPECT_NE(RowsFilterOf(lowerRows), nullptr);
  EXPECT_FALSE(lowerRows.Locate("КБК", Variant("A"))) << "the lower basis stays narrowed";
}

}  // namespace
