/*
 * Checks the packed integer that each tree row carries in its _AutoGroupData column, and how rows
 * are shown and hidden through it. The first two tests work on bare words: items are written with
 * Set_Data, read with Get_Data, and whole words are compared as numbers. The last one fills a
 * small relation with such words and drives SetNodeState over it, reading back which rows are
 * visible. In these words NodeState 1 is a collapsed group, 2 an expanded one and 3 a leaf.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/tarvel5/uCoolTree.h"

using namespace mv;

TEST(NodeWord, WholeDataWordsReadAsTheirItems) {
  for (int levels : {1, 2, 5}) {
    const int64_t built = BuiltDataNodeWord(levels);
    const int64_t posted = PostedDataNodeWord(levels);
    // For 2 levels the built word is 0x200000 + 0x40003 = 0x240003 and the posted one 0x250003;
    // they differ by 0x10000, which shows below as Visible.
    EXPECT_EQ(built, levels * (1 << 20) + 0x40003);
    EXPECT_EQ(posted, levels * (1 << 20) + 0x50003);
    for (int64_t word : {built, posted}) {
      EXPECT_EQ(Get_Data(word, TInfoType::NodeState), 3) << "leaf";
      EXPECT_EQ(Get_Data(word, TInfoType::Fictive), 0);
      EXPECT_EQ(Get_Data(word, TInfoType::Level), levels);
      EXPECT_FALSE(FictiveNode(Variant(word)));
    }
    EXPECT_EQ(Get_Data(built, TInfoType::Visible), 0);
    EXPECT_EQ(Get_Data(posted, TInfoType::Visible), 1);
  }
}

TEST(NodeWord, ItemsAreSetApartAndTheLevelSortsFirst) {
  int64_t group = 0;
  group = Set_Data(group, TInfoType::Level, 1);
  group = Set_Data(group, TInfoType::Visible, 0);
  group = Set_Data(group, TInfoType::NodeState, 1);
  group = Set_Data(group, TInfoType::Fictive, 1);
  group = Set_Data(group, TInfoType::GroupingMark, 1);
  EXPECT_TRUE(FictiveNode(Variant(group)));
  EXPECT_EQ(Get_Data(group, TInfoType::Level), 1);
  EXPECT_EQ(Get_Data(group, TInfoType::NodeState), 1);
  group = Set_Data(group, TInfoType::NodeState, 2);
  EXPECT_EQ(Get_Data(group, TInfoType::NodeState), 2);
  EXPECT_EQ(Get_Data(group, TInfoType::Fictive), 1) << "changing one item keeps the others";
  EXPECT_LT(group, BuiltDataNodeWord(2)) << "a shallower group row sorts before the data records";
  // A level 0 word with its other items filled still stays below the level 1 group, because the
  // level sits in the bits above them.
  EXPECT_GT(group, Set_Data(kNodeFictive | 0xF | kNodeVisible | kNodeGroupingMark, TInfoType::Level, 0));
  // Null and text that is no number answer false instead of raising.
  EXPECT_FALSE(FictiveNode(Variant::Null()));
  EXPECT_FALSE(FictiveNode(Variant("нет")));
}

namespace {

// A two-level tree: g0 (level 0) > g1 (level 1) > d, d; g1' > d.
struct Tree {
  TRelation rel;
  TSector node;
  std::vector<RecBuf> order;
  Tree() {
    rel.AddColumn("_AutoGroupData", FieldType::Integer);
    node = rel.SectorByName("_AutoGroupData");
    // No parent is stored: a row's parent is the nearest earlier row of a smaller level, so the
    // order of the records is the tree.
    for (int64_t level : {0, 1, 2, 2, 1, 2}) {
      const RecBuf r = rel.AppendRecord();
      int64_t word = level == 2 ? BuiltDataNodeWord(2) : 0;
      if (level < 2) {
        word = Set_Data(word, TInfoType::Level, level);
        word = Set_Data(word, TInfoType::NodeState, 1);
        word = Set_Data(word, TInfoType::Fictive, 1);
        // Only g0 starts visible; with the built data words hidden as well, the tree starts as 1,
        // 0, 0, 0, 0, 0.
        word = Set_Data(word, TInfoType::Visible, level == 0);
      }
      node.SetInteger(r, word);
      order.push_back(r);
    }
  }
  std::vector<int64_t> Visible() const {
    std::vector<int64_t> v;
    for (RecBuf r : order) v.push_back(Get_Data(node, r, TInfoType::Visible));
    return v;
  }
};

}  // namespace

TEST(NodeWord, ExpandingShowsChildrenThroughExpandedAncestorsOnly) {
  Tree t;
  SetNodeState(t.node, t.order, 0, 2);
  EXPECT_EQ(t.Visible(), (std::vector<int64_t>{1, 1, 0, 0, 1, 0})) << "only the direct children of g0";
  SetNodeState(t.node, t.order, 1, 2);
  EXPECT_EQ(t.Visible(), (std::vector<int64_t>{1, 1, 1, 1, 1, 0}));
  SetNodeState(t.node, t.order, 0, 1);
  EXPECT_EQ(t.Visible(), (std::vector<int64_t>{1, 0, 0, 0, 0, 0})) << "collapsing hides every descendant";
  // Reopening g0 shows the leaves of g1 because its NodeState is still 2, while g1' is at 1 and
  // keeps its leaf hidden. Collapsing may therefore clear Visible below a node but must leave
  // NodeState alone.
  SetNodeState(t.node, t.order, 0, 2);
  EXPECT_EQ(t.Visible(), (std::vector<int64_t>{1, 1, 1, 1, 1, 0})) << "g1 stayed expanded underneath";
}
