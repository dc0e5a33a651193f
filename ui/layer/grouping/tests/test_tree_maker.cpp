// The tree makers over a grid's set: node words by code and mask (root and missing ancestors
// inserted, never as pending changes), by several code fields, by ID and parent, and the
// node column's collapse, expand and reveal.

#include <gtest/gtest.h>

#include <map>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/layer/grouping/uTreeMaker.h"

using namespace mv;

namespace {

// A grid over a set of the given fields (names and types), with the node field "_Tree" and
// the node column on it.
struct TTreeGrid {
  // Each member uses the one before it, so destruction in reverse order takes the grid down before
  // its source and set. The column pointer belongs to the grid.
  TStaticSet set;
  TDataSource source;
  TCoolGrid grid;
  TCoolGridColumn* column = nullptr;

  explicit TTreeGrid(const std::vector<std::pair<std::string, FieldType>>& fields) {
    for (const auto& [name, type] : fields) set.AddField(name, type, type == FieldType::String ? 20 : 0);
    set.AddField("_Tree", FieldType::Integer);
    set.Open();
    source.SetDataSet(&set);
    grid.SetDataSource(&source);
    TGridColumn& node = grid.ColumnsInterface()->Add();
    node.fieldName = "_Tree";
    node.name = "_Tree";
    // The active columns are rebuilt from the interface columns here; only after that can the node
    // column be looked up.
    grid.GetActiveColumns().Changed();
    column = grid.ColumnByFieldName("_Tree");
  }
  // Values fill the fields by position from the first one. The node field was added last, so it
  // stays unset until a maker writes it.
  void Add(const std::vector<Variant>& values) {
    set.Append();
    for (size_t i = 0; i < values.size(); ++i) set.Fields(static_cast<int>(i)).SetValue(values[i]);
    set.Post();
  }
  TField& Node() { return set.FieldByName("_Tree"); }
  // Every record (hidden ones too) in index order as "code:word".
  std::vector<std::string> Words(const char* codeField) {
    std::vector<std::string> out;
    TViewGuard view(set);
    set.ResetView(ViewReset::Filter | ViewReset::FilterRecord);
    for (set.First(); !set.Eof(); set.Next())
      out.push_back(set.FieldByName(codeField).AsString() + ":" + Node().AsString());
    return out;
  }
  // Walks the set with its filter in force, so records under a collapsed node are missing here
  // although Words lists them.
  std::vector<std::string> Shown(const char* field) {
    std::vector<std::string> out;
    for (set.First(); !set.Eof(); set.Next()) out.push_back(set.FieldByName(field).AsString());
    return out;
  }
};

using Words = std::vector<std::string>;

}  // namespace

// The mask cuts 101001 into 1, 01 and 001. The records are added out of order, and the index on ID
// brings each parent ahead of its children.
TEST(TreeMaker, CodesUnderAMaskGetLevelsStatesAndARoot) {
  TTreeGrid t({{"ID", FieldType::Integer}, {"Name", FieldType::String}});
  t.Add({Variant(101001), Variant("лист")});
  t.Add({Variant(100000), Variant("раздел")});
  t.Add({Variant(101000), Variant("подраздел")});
  // Empties the change log, so that UpdatesPending after the build can only report changes made by
  // the maker.
  t.set.CommitUpdates();
  t.set.SetIndexFieldNames("ID");
  TTreeMaker maker(*t.column, "9.99.999", t.Node());
  // The maker appends its node field to the index as soon as it is constructed.
  EXPECT_EQ(t.set.IndexFieldNames(), "ID;_Tree");
  maker.BuildTree(true);
  // The thousands of each word match the level checked below: 0, 1, 2 and 3. The words of the two
  // records that show end in 1, and those of the hidden ones in 0.
  EXPECT_EQ(t.Words("ID"), (Words{"0:201", "100000:1101", "101000:2100", "101001:3300"}));
  EXPECT_FALSE(t.set.UpdatesPending()) << "the root is no change to save";
  EXPECT_EQ(t.Shown("Name"), (Words{kTreeRootName, "раздел"})) << "levels 0 and 1 show";
  EXPECT_EQ(maker.GetExpandedDepth(), 1) << "only the root is expanded";

  const struct {
    const char* code;
    int level;
  } levels[] = {{"000000", 0}, {"100000", 1}, {"101000", 2}, {"101001", 3}, {"001000", 2}};
  // A level is the position of the last group that is not all zeros: 001000 is cut into 0, 01 and
  // 000 and so has level 2, even though its first group is zero.
  for (const auto& c : levels) EXPECT_EQ(maker.LevelOfCode(c.code), c.level) << c.code;
}

// 101001 needs 100000 and 101000 above it, and 205000 needs 200000; none of the three is in the
// data, so the maker inserts them.
TEST(TreeMaker, MissingAncestorsAreSynthesizedAndRemovedAgain) {
  TTreeGrid t({{"ID", FieldType::Integer}, {"Name", FieldType::String}});
  t.Add({Variant(101001), Variant("лист")});
  t.Add({Variant(205000), Variant("другой")});
  t.set.CommitUpdates();
  t.set.SetIndexFieldNames("ID");
  TTreeMaker maker(*t.column, "9.99.999", t.Node());
  maker.BuildTree(true);
  EXPECT_EQ(t.Words("ID"), (Words{"0:201", "100000:1111", "101000:2110", "101001:3300", "200000:1111", "205000:2300"}));
  EXPECT_FALSE(t.set.UpdatesPending());
  EXPECT_FALSE(t.set.Locate("ID", Variant(101000))) << "hidden under a collapsed node";
  {
    // Locate finds only records that pass the filter, so the view has to be opened up before the
    // hidden node can be reached.
    TViewGuard view(t.set);
    t.set.ResetView(ViewReset::Filter | ViewReset::FilterRecord);
    ASSERT_TRUE(t.set.Locate("ID", Variant(101000)));
    EXPECT_EQ(t.set.FieldByName("Name").AsString(), "лист") << "named after the record that needed it";
  }
  // Only the inserted ancestors go, the ones whose words have 1 in the tens. The inserted root
  // stays, and the data records keep the levels they had under the removed nodes.
  maker.RemoveSynthesizedNodes(false);
  EXPECT_EQ(t.Words("ID"), (Words{"0:201", "101001:3300", "205000:2300"}));
  EXPECT_EQ(t.set.Filter(), "") << "the filter text comes back";
}

TEST(TreeMaker, ARecordWithTheRootsCodeIsTheRoot) {
  TTreeGrid t({{"ID", FieldType::Integer}, {"Name", FieldType::String}});
  t.Add({Variant(101001), Variant("лист")});
  t.Add({Variant(0), Variant("корень")});
  t.set.CommitUpdates();
  t.set.SetIndexFieldNames("ID");
  TTreeMaker maker(*t.column, "9.99.999", t.Node());
  maker.BuildTree(true);
  EXPECT_EQ(t.Words("ID"), (Words{"0:201", "100000:1111", "101000:2110", "101001:3300"})) << "no second root";
  // The second name belongs to the inserted node 100000, which took it from the record 101001
  // below it.
  EXPECT_EQ(t.Shown("Name"), (Words{"корень", "лист"}));
}

// Codes are filled with zeros on the left to the three digits of the mask: "11" becomes 011, cut
// into 01 and 1, under an inserted 010. The padded code replaces the one in the record, yet it
// does not count as a change to save.
TEST(TreeMaker, StringCodesArePaddedToTheMask) {
  TTreeGrid t({{"ID", FieldType::String}, {"Name", FieldType::String}});
  t.Add({Variant("101"), Variant("a")});
  t.Add({Variant("11"), Variant("b")});
  t.set.CommitUpdates();
  t.set.SetIndexFieldNames("ID");
  TTreeMaker maker(*t.column, "99.9", t.Node());
  maker.BuildTree(true);
  EXPECT_EQ(t.Words("ID"), (Words{"000:201", "010:1111", "011:2300", "100:1111", "101:2300"}));
  EXPECT_FALSE(t.set.UpdatesPending());
}

TEST(TreeMaker, NodesCollapseAndExpandKeepingTheStatesBelow) {
  TTreeGrid t({{"ID", FieldType::Integer}, {"Name", FieldType::String}});
  for (int code : {100000, 101000, 101001, 101002, 102000}) t.Add({Variant(code), Variant(std::to_string(code))});
  t.set.CommitUpdates();
  t.set.SetIndexFieldNames("ID");
  TTreeMaker maker(*t.column, "9.99.999", t.Node());
  maker.BuildTree(true);
  EXPECT_EQ(t.Shown("ID"), (Words{"0", "100000"}));
  // The argument is a row among those shown: row 1 is 100000 now, and row 2 is 101000 once that
  // node is open.
  t.grid.ToggleNode(1);
  EXPECT_EQ(t.Shown("ID"), (Words{"0", "100000", "101000", "102000"}));
  t.grid.ToggleNode(2);
  EXPECT_EQ(t.Shown("ID"), (Words{"0", "100000", "101000", "101001", "101002", "102000"}));
  // Levels 0, 1 and 2 each have an expanded node, which makes a depth of 3.
  EXPECT_EQ(maker.GetExpandedDepth(), 3);
  // Closing 100000 hides its whole subtree but leaves 101000 marked as expanded, so opening it
  // again brings back 101001 and 101002 without another click.
  t.grid.ToggleNode(1);
  EXPECT_EQ(t.Shown("ID"), (Words{"0", "100000"}));
  t.grid.ToggleNode(1);
  EXPECT_EQ(t.Shown("ID"), (Words{"0", "100000", "101000", "101001", "101002", "102000"})) << "the grandchildren come back";

  maker.CollapseNodes(true);
  EXPECT_EQ(t.Shown("ID"), (Words{"0"}));
  maker.ExpandNodes(true);
  EXPECT_EQ(t.Shown("ID").size(), 6u);

  maker.CollapseNodes(true);
  {
    // The record to reveal must be current, and it is hidden at this point, so the filter is
    // lifted just to reach it. The guard puts the filter back when the block ends.
    TViewGuard view(t.set);
    t.set.ResetView(ViewReset::Filter | ViewReset::FilterRecord);
    ASSERT_TRUE(t.set.Locate("ID", Variant(101002)));
    maker.RevealCurrent();
  }
  // Revealing 101002 expands each of its ancestors, so their other children, 101001 and 102000,
  // show up as well.
  EXPECT_EQ(t.Shown("ID"), (Words{"0", "100000", "101000", "101001", "101002", "102000"}));
}

// Each field has its own part of the mask: К1 gives one digit and К2 two, so "1" and "05" form a
// code of two levels. The inserted parent 1/00 takes its name from the first name field, "Раздел
// 1", not from the record's own name.
TEST(TreeMaker, ManyCodeFieldsMakeOneCodePerRecord) {
  TTreeGrid t({{"К1", FieldType::String}, {"К2", FieldType::String}, {"Н1", FieldType::String},
               {"Н2", FieldType::String}, {"_Name", FieldType::String}});
  t.Add({Variant("1"), Variant("05"), Variant("Раздел 1"), Variant("Статья 5"), Variant("Статья 5")});
  t.set.CommitUpdates();
  t.set.SetIndexFieldNames("К1;К2");
  TTreeMakerByManyFields maker(*t.column, "9;99", "Н1;Н2", "К1;К2", t.Node());
  maker.BuildTree(true);
  std::vector<std::string> rows;
  TViewGuard view(t.set);
  t.set.ResetView(ViewReset::Filter | ViewReset::FilterRecord);
  for (t.set.First(); !t.set.Eof(); t.set.Next())
    rows.push_back(t.set.FieldByName("К1").AsString() + "/" + t.set.FieldByName("К2").AsString() + "/" +
                   t.set.FieldByName("_Name").AsString() + ":" + t.Node().AsString());
  EXPECT_EQ(rows, (Words{"0/00/Неуказанное значение:201", "1/00/Раздел 1:1111", "1/05/Статья 5:2300"}));
}

TEST(TreeMaker, BuildErrorsNameTheMissingField) {
  TTreeGrid t({{"Код", FieldType::Integer}});
  t.Add({Variant(1)});
  TTreeMaker maker(*t.column, "9.99", t.Node());
  // The inner handler checks the text and throws again, so the outer macro can still check the
  // type of the exception.
  EXPECT_THROW(
      {
        try {
          maker.BuildTree(true);
        } catch (const EBaseException& e) {
          EXPECT_STREQ(e.what(), "Немогу построить дерево классификатора : не найдено поле ID");
          throw;
        }
      },
      EBaseException);
  // The same set also lacks the ID_ and ParentID fields, so the maker by parent links has to
  // refuse it as well.
  TIDParentIDTreeMaker byParent(*t.column, t.Node());
  try {
    byParent.BuildTree(true);
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Немогу построить дерево, т.к. не заданы поля ID, ParentID");
  }
}

// A node's level is its parent's plus one, so the parent must have its word first; with the index
// on ID_ each parent here comes before its children. Record 5 points to a missing 99 and keeps 0,
// while 6, counted from that 0, gets the same word as 4, a real child of the root.
TEST(TreeMaker, ParentLinksNumberLevelsInOnePass) {
  TTreeGrid t({{"ID_", FieldType::Integer}, {"ParentID", FieldType::Integer}});
  t.Add({Variant(1), Variant::Null()});
  t.Add({Variant(2), Variant(1)});
  t.Add({Variant(3), Variant(2)});
  t.Add({Variant(4), Variant(1)});
  t.Add({Variant(5), Variant(99)});  // no parent: never reached
  t.Add({Variant(6), Variant(5)});   // numbered from its parent's word 0
  t.set.CommitUpdates();
  t.set.SetIndexFieldNames("ID_");
  TIDParentIDTreeMaker maker(*t.column, t.Node());
  maker.BuildTree(true);
  EXPECT_EQ(t.Words("ID_"), (Words{"1:201", "2:1101", "3:2300", "4:1301", "5:0", "6:1301"}));
  // Record 3 is hidden under the collapsed 2, and 5 does not show because it never got a level.
  EXPECT_EQ(t.Shown("ID_"), (Words{"1", "2", "4", "6"}));
}
