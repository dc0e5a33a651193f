/*
 * Checks how TGroupHelper builds, totals, refreshes and removes group rows as the grouping fields,
 * keys and records of a grid's set change. A test attaches the helper first and then sets the
 * grouping fields, which builds the rows at once. Tree() lists the whole stored tree, as "[field:
 * key|count]" for a group row and "key/subkey" for a record, whether or not the groups are
 * expanded. The set's RecordCount() counts just the rows now shown, so the two are checked side by
 * side.
 */
#include <gtest/gtest.h>

#include "platform/zelmar5/qt/uGridFooter.h"
#include "ui/layer/grouping/tests/uGroupingTestGrid.h"

using namespace mv;
using mv::testing::TGroupingGrid;
using Rows = std::vector<std::string>;

namespace {

// The two A records are kept apart by the B record, so a correct tree proves that rows were really
// regrouped. The helper is declared after the grid it attaches to and is therefore destroyed
// before it.
struct GroupTree : ::testing::Test {
  TGroupingGrid g{{{Variant("A"), "x", 10.5, 1}, {Variant("B"), "z", 5, 7}, {Variant("A"), "y", 20, 2}}};
  TGroupHelper helper;
  void SetUp() override { helper.Attach(g.grid); }
  // The total a group row shows for a field.
  std::string Total(const std::string& heading, const char* field) {
    // Going to the group row moves the set's cursor, which the field below reads from. The cursor
    // stays there, so a test that needs a record afterwards has to locate it again. EXPECT is used
    // because ASSERT cannot return from a function with a result.
    EXPECT_TRUE(g.GotoGroupRow(heading));
    return helper.GroupRowText(g.set.FieldByName(field));
  }
};

}  // namespace

TEST_F(GroupTree, GroupRowsHeadTheirGroupsWithCountsAndTotalsAndOnlyTheyShow) {
  g.grid.SetGroupingFields({"Ключ"});
  EXPECT_EQ(g.Tree(), (Rows{"[Ключ: A|2]", "A/x", "A/y", "[Ключ: B|1]", "B/z"}));
  EXPECT_EQ(g.set.RecordCount(), 2) << "collapsed: the group rows alone";
  EXPECT_FALSE(g.set.UpdatesPending()) << "group rows are no change to save";
  // A's records hold 10.5 and 20, which gives 30.5; the average below is (1 + 2) / 2 = 1.5.
  EXPECT_EQ(Total("Ключ: A", "Сумма"), TotalNumberText(30.5));
  EXPECT_EQ(Total("Ключ: A", "Кол"), TotalNumberText(1.5)) << "the average over the group's records";
  EXPECT_EQ(Total("Ключ: B", "Сумма"), TotalNumberText(5));
  EXPECT_EQ(Total("Ключ: A", "Отметка"), "0") << "a sum of whole numbers stays whole";
  g.set.First();
  EXPECT_NE(g.Cell(0, 0).find("Ключ: A"), std::string::npos) << "the node column shows the heading";
  EXPECT_EQ(g.Cell(0, g.SectionOf("Ключ")), "A") << "a group row holds its group's key";

  // Row 0 is the group row of A. Opening it adds x and y to the two group rows, hence 4 rows, with
  // x directly below at row 1.
  g.grid.ToggleNode(0);
  EXPECT_EQ(g.set.RecordCount(), 4) << "the expanded group shows its records";
  EXPECT_EQ(g.Cell(1, g.SectionOf("Подключ")), "x");

  g.grid.SetGroupingFields({});
  // Dropping the grouping also brings back the order in which the records were loaded.
  EXPECT_EQ(g.Tree(), (Rows{"A/x", "B/z", "A/y"}));
  EXPECT_EQ(g.set.RecordCount(), 3);
  EXPECT_FALSE(g.set.UpdatesPending());
}

TEST(GroupTreeKeys, NullAndTheDefaultFormOneGroupAndLevelsNest) {
  TGroupingGrid g({{Variant::Null(), "x", 1, 1}, {Variant(""), "y", 2, 1}, {Variant("A"), "x", 3, 1},
                   {Variant("A"), "y", 4, 1}, {Variant("A"), "x", 5, 1}});
  TGroupHelper helper;
  helper.Attach(g.grid);
  g.grid.SetGroupingFields({"Ключ"});
  EXPECT_EQ(g.Tree()[0], "[Ключ: |2]");
  // Five records and two group rows; the null key and the empty one share the first.
  EXPECT_EQ(g.Tree().size(), 7u);

  g.grid.SetGroupingFields({"Ключ", "Подключ"});
  // Two top groups, four sub-groups and five records. The two x records of A come third and fifth
  // in the data and still end up in one sub-group.
  EXPECT_EQ(g.Tree(), (Rows{"[Ключ: |2]", "[Подключ: x|1]", "/x", "[Подключ: y|1]", "/y", "[Ключ: A|3]",
                            "[Подключ: x|2]", "A/x", "A/x", "[Подключ: y|1]", "A/y"}));
  // With everything collapsed, row 1 is the group row of A, so two top rows and its two sub-group
  // rows show.
  g.grid.ToggleNode(1);
  EXPECT_EQ(g.set.RecordCount(), 4) << "the second top group's two sub-groups show, not their records";
}

TEST(GroupTreeKeys, WholeNumberKeysGroupByValueWithNullBesideZero) {
  // Equal keys far apart in storage; one record's key is null and groups with the zeros.
  TGroupingGrid g({{Variant("A"), "a", 1, 5}, {Variant("B"), "b", 2, 0}, {Variant("C"), "c", 4, 7},
                   {Variant("D"), "d", 8, 5}, {Variant("E"), "e", 16, 3}});
  // Index 4 is the fifth record, E, whose 3 becomes null here. That its 16 turns up in the sum 18
  // shows that it joined B's zero.
  g.set.FieldByName("Кол").Sector().Clear(g.set.Relation().RecordAt(4));
  TGroupHelper helper;
  helper.Attach(g.grid);
  g.grid.SetGroupingFields({"Кол"});
  std::vector<std::string> counters, sums, subs;
  // TreeOrder also passes over the records of collapsed groups, so all five are met although no
  // node was opened.
  for (RecBuf record : TGroupHelper::TreeOrder(g.set)) {
    if (!g.Fictive(record)) {
      subs.push_back(g.set.FieldByName("Подключ").Sector().AsString(record));
      continue;
    }
    counters.push_back(g.set.FieldByName(kGroupCounterField).Sector().AsString(record));
    sums.push_back(g.set.FieldByName("Сумма").Sector().AsString(record));
  }
  EXPECT_EQ(counters, (Rows{"2", "2", "1"})) << "null and 0, the two 5s, the 7";
  EXPECT_EQ(sums, (Rows{"18", "9", "4"}));
  EXPECT_EQ(subs.size(), 5u);
}

TEST(GroupTreeKeys, AnEmptySetHasNoGroupRows) {
  TGroupingGrid g({});
  TGroupHelper helper;
  helper.Attach(g.grid);
  g.grid.SetGroupingFields({"Ключ"});
  EXPECT_TRUE(g.Tree().empty());
}

TEST_F(GroupTree, AKeepRefreshRecomputesTheCurrentGroupInPlace) {
  g.grid.SetGroupingFields({"Ключ"});
  g.grid.ToggleNode(0);
  ASSERT_TRUE(g.set.Locate("Подключ", Variant("y")));
  const RecBuf record = g.set.CurrentRecord();
  // Writing through the sector bypasses Edit and Post, so the total changes only through the
  // RefreshGroup call, which works on the group of the current record.
  g.set.FieldByName("Сумма").Sector().SetFloat(record, 100);
  helper.RefreshGroup(g.grid, true);
  EXPECT_EQ(g.Tree(), (Rows{"[Ключ: A|2]", "A/x", "A/y", "[Ключ: B|1]", "B/z"}));
  EXPECT_EQ(Total("Ключ: A", "Сумма"), TotalNumberText(110.5));

  // A changed key: the record sorts into the other group, which alone is recomputed.
  ASSERT_TRUE(g.set.Locate("Подключ", Variant("y")));
  g.set.FieldByName("Ключ").Sector().SetString(g.set.CurrentRecord(), "B");
  g.set.Synchronize();
  ASSERT_TRUE(g.set.Locate("Подключ", Variant("y")));
  helper.RefreshGroup(g.grid, true);
  // A still shows a count of 2 with one record left, since its row was not recomputed; B's count
  // rose from 1 to 2.
  EXPECT_EQ(g.Tree(), (Rows{"[Ключ: A|2]", "A/x", "[Ключ: B|2]", "B/z", "B/y"})) << "no row added or removed";
}

TEST_F(GroupTree, APostedKeyMovesItsRecordToItsNewGroupWhichShowsIt) {
  g.grid.SetGroupingFields({"Ключ"});
  g.grid.ToggleNode(0);
  ASSERT_TRUE(g.set.Locate("Подключ", Variant("y")));
  // Here the key goes through Edit and Post, and that alone regroups: unlike after the refresh
  // above, A's count drops to 1 as well.
  g.set.Edit();
  g.set.FieldByName("Ключ").SetAsString("B");
  g.set.Post();
  EXPECT_EQ(g.Tree(), (Rows{"[Ключ: A|1]", "A/x", "[Ключ: B|2]", "B/z", "B/y"}));
  EXPECT_EQ(g.set.FieldByName("Подключ").AsString(), "y") << "the cursor stays on the posted record";
  // The four rows are the two group rows, z and y. A, opened earlier, is collapsed again,
  // otherwise x would make it five.
  EXPECT_EQ(g.set.RecordCount(), 4) << "its group was expanded to show it";
}

TEST_F(GroupTree, DeletingAGroupRowDeletesItsRecordsWhereTheGridAllows) {
  // The read-only round must come first: it leaves the records as they were, so the second round
  // starts from the same data.
  for (bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only grid" : "editable grid");
    g.grid.SetReadOnly(readOnly);
    g.grid.SetGroupingFields({"Ключ"});
    ASSERT_TRUE(g.GotoGroupRow("Ключ: A"));
    g.set.Delete();
    const auto log = g.set.ChangeLog();
    // The log is the proof that matters in the read-only case, as a rebuilt tree alone would not
    // show whether deletions were left pending.
    if (readOnly) {
      EXPECT_TRUE(log.empty());
      EXPECT_EQ(g.Tree(), (Rows{"[Ключ: A|2]", "A/x", "A/y", "[Ключ: B|1]", "B/z"})) << "rebuilt as it was";
      continue;
    }
    ASSERT_EQ(log.size(), 2u) << "the two records of A, never the group row";
    for (const auto& entry : log) EXPECT_EQ(entry.status, ChangeStatus::Deleted);
    EXPECT_EQ(g.Tree(), (Rows{"[Ключ: B|1]", "B/z"}));
  }
}

TEST(GroupTreeFilter, ASetNoLongerShownByARegisteredGridShowsItsHiddenRecords) {
  // The filter learns once per regrouping pass whether a grid shows the set: that answer must not
  // outlive the pass.
  const std::vector<std::pair<const char*, void (*)(TGroupHelper&, mv::testing::TGroupingGrid&)>> losses = {
      {"grid detached", [](TGroupHelper& helper, mv::testing::TGroupingGrid& g) { helper.Detach(g.grid); }},
      {"grid on no set", [](TGroupHelper&, mv::testing::TGroupingGrid& g) { g.source.SetDataSet(nullptr); }},
  };
  for (const auto& [name, lose] : losses) {
    SCOPED_TRACE(name);
    TGroupingGrid g({{Variant("A"), "x", 1, 1}, {Variant("B"), "y", 2, 1}, {Variant("A"), "z", 3, 1}});
    TGroupHelper helper;
    helper.Attach(g.grid);
    g.grid.SetGroupingFields({"Ключ"});
    helper.Regroup(g.grid);
    ASSERT_EQ(g.set.RecordCount(), 2) << "collapsed: the group rows alone";
    lose(helper, g);
    // Synchronize makes the set apply its filter again, now with no attached grid showing it, so
    // the 2 group rows and 3 records all count.
    g.set.Synchronize();
    EXPECT_EQ(g.set.RecordCount(), 5) << "the group rows and every record";
  }
}
