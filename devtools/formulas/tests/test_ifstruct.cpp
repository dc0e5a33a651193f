// Conditional grouping formulas read into trees and written back, the editing of the tree, and
// its layout in character cells.

#include <gmock/gmock.h>

#include "devtools/formulas/uIFStruct.h"

using namespace mv::devtools;

namespace {

std::string RoundTrip(const std::string& text) {
  TIFStructManager manager;
  if (!manager.ParseFormula(text)) return "<unreadable>";
  return manager.BuildFormula();
}

}  // namespace

TEST(IFStructFormula, ReadsAndWritesBackTheSameTree) {
  struct Case {
    const char* text;
    const char* built;
  } cases[] = {
      {"\"('a')\"", "\"('a')\""},
      {"\"('a') + ('b')\"", "\"('a') + ('b')\""},
      {"\"((x>1)?('big'):('small'))\"", "\"((x>1)?('big'):('small'))\""},
      // Blanks next to parentheses are not kept; other blanks are.
      {"\" ( ( x > 1 ) ? ( 'big' ) : ( 'a b' ) ) \"", "\"((x > 1)?('big'):('a b'))\""},
      // A single condition without an enclosing group.
      {"(x=1)?('one'):('other')", "\"((x=1)?('one'):('other'))\""},
      // Nested conditions in any part, with values around them.
      {"\"((x>1)?('p'+(y=2)?('q'):('r')+'s'):((z)?('t'):('u'))) + ('v')\"",
       "\"((x>1)?('p'+(y=2)?('q'):('r')+'s'):((z)?('t'):('u'))) + ('v')\""},
      // Parentheses that do not start a condition are part of a value.
      {"\"((f(x)>1)?(g(y)):('n'))\"", "\"((f(x)>1)?(g(y)):('n'))\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundTrip(c.text), c.built) << c.text;
    EXPECT_EQ(RoundTrip(c.built), c.built) << c.built;
  }
}

TEST(IFStructFormula, UnreadableTextsLeaveTheTreeAsItWas) {
  TIFStructManager manager;
  ASSERT_TRUE(manager.ParseFormula("\"('keep')\""));
  for (const char* text : {"", "\"\"", "no parens", "\"((a)?(b)\"", "\"(a))\"", "\"(a)?(b)\"", "\"(a) - (b)\""}) {
    EXPECT_FALSE(manager.ParseFormula(text)) << text;
    EXPECT_EQ(manager.BuildFormula(), "\"('keep')\"") << text;
  }
  // Nesting deeper than an editor can show is refused, not read without end.
  std::string deep = "1";
  for (int i = 0; i < 200; ++i) deep = "(c)?(" + deep + "):(e)";
  EXPECT_FALSE(manager.ParseFormula("\"(" + deep + ")\""));
}

TEST(IFStructFormula, ValuesAreQuotedOnlyAtTheTopLevel) {
  TIFStructManager manager;
  manager.Append(TIFStruct::MakeValue("plain"));
  manager.Append(TIFStruct::MakeValue("'quoted'"));
  manager.Append(TIFStruct::MakeValue("'half"));
  TIFStruct& condition = manager.Append(TIFStruct::MakeCondition());
  condition.Append(TIFStruct::ConditionPart, TIFStruct::MakeValue("a=1"));
  condition.Append(TIFStruct::ThenPart, TIFStruct::MakeValue("typed as is"));
  EXPECT_EQ(manager.BuildFormula(), "\"('plain') + ('quoted') + ('half') + ((a=1)?(typed as is):())\"");
  manager.Clear();
  EXPECT_EQ(manager.BuildFormula(), "\"\"");
}

TEST(IFStructFormula, DeletingAndMovingItemsAndPieces) {
  TIFStructManager manager;
  ASSERT_TRUE(manager.ParseFormula("\"('a') + ((c)?('x'+'y'):('e')) + ('b')\""));
  const TIFStruct& condition = *manager.Items()[1];
  const TIFStruct& firstThen = *condition.Pieces(TIFStruct::ThenPart)[0];
  ASSERT_EQ(firstThen.Text(), "'x'+'y'");

  manager.Move(*manager.Items()[2], +1);  // the last place does not move
  manager.Move(*manager.Items()[0], -1);  // nor the first
  manager.Move(*manager.Items()[0], +1);
  EXPECT_EQ(manager.BuildFormula(), "\"((c)?('x'+'y'):('e')) + ('a') + ('b')\"");

  manager.Delete(*condition.Pieces(TIFStruct::ElsePart)[0]);
  EXPECT_EQ(manager.DiscardedCount(), 1u);
  EXPECT_EQ(manager.BuildFormula(), "\"((c)?('x'+'y'):()) + ('a') + ('b')\"");
  EXPECT_EQ(manager.DiscardedCount(), 0u);

  manager.Delete(*manager.Items()[0]);
  EXPECT_EQ(manager.BuildFormula(), "\"('a') + ('b')\"");

  TIFStruct& empty = manager.Append(TIFStruct::MakeCondition());
  empty.Append(TIFStruct::ConditionPart, TIFStruct::MakeValue(""));
  EXPECT_TRUE(empty.HasEmptyValue());
}

TEST(IFStructFormula, LayoutPlacesLabelsAndValuesInCharacterCells) {
  TIFStructManager manager(30);
  ASSERT_TRUE(manager.ParseFormula("\"('ab') + ((x>1)?('p'+(y)?('q'):('r')):('e'))\""));
  manager.Layout();
  const TIFStruct& value = *manager.Items()[0];
  EXPECT_EQ(value.valueRect.left, 2);
  EXPECT_EQ(value.valueRect.top, 30);
  EXPECT_EQ(value.valueRect.width, 4 * kCharWidth);

  // One line and one gap below the value.
  const TIFStruct& condition = *manager.Items()[1];
  const int y = 30 + 2 * kLineHeight;
  EXPECT_EQ(condition.ifLabel.left, 2);
  EXPECT_EQ(condition.ifLabel.top, y);
  EXPECT_EQ(condition.openLabel.left, 2 + 14);
  EXPECT_EQ(condition.Pieces(TIFStruct::ConditionPart)[0]->valueRect.left, 2 + 21);
  EXPECT_EQ(condition.closeLabel.left, 2 + 21 + 3 * kCharWidth);  // after "x>1"
  EXPECT_EQ(condition.thenLabel.left, 2 + 7);
  EXPECT_EQ(condition.thenLabel.top, y + kLineHeight);

  // The nested condition stands after the value 'p' on the THEN line and opens its own lines.
  const auto& thenPieces = condition.Pieces(TIFStruct::ThenPart);
  ASSERT_EQ(thenPieces.size(), 2u);
  EXPECT_EQ(thenPieces[0]->valueRect.left, 2 + 42);
  const TIFStruct& nested = *thenPieces[1];
  EXPECT_EQ(nested.ifLabel.left, 2 + 42 + 4 * kCharWidth);  // after "'p'+"
  EXPECT_EQ(nested.ifLabel.top, y + kLineHeight);
  EXPECT_EQ(nested.thenLabel.top, y + 2 * kLineHeight);
  EXPECT_EQ(nested.elseLabel.top, y + 3 * kLineHeight);
  // The outer ELSE comes after the deepest THEN line.
  EXPECT_EQ(condition.elseLabel.top, y + 4 * kLineHeight);
  EXPECT_EQ(condition.bottom, y + 4 * kLineHeight);
}
