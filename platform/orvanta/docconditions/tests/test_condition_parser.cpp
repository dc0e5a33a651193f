/*
 * Checks the parser that turns a filter text into a condition, mostly by writing the result back
 * with Text() and comparing it with the one normal form. Other tests look at the operation, at the
 * values SQL would bind, and at the place and message of a syntax error. The last two hold the
 * parser and the constructor to the same nesting bound, so that a condition which can be built can
 * also be read.
 */
#include <gtest/gtest.h>

#include "platform/orvanta/docconditions/tests/uConditionCases.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/orvanta/docconditions/uConditionErrors.h"
#include "platform/orvanta/docconditions/uConditionParser.h"

using namespace mv;

namespace {

TEST(ConditionParser, ReadsWhatPeopleWrite) {
  struct ParseCase {
    const char* text;
    const char* written;
  };
  // The right column is the normal form: lower-case keywords, single quotes, and parentheses
  // around nested conditions. AND binds tighter than OR, and a negated operator becomes NOT around
  // the plain one. Only the enclosing quote is undoubled, so 'say ""hi""' keeps both pairs.
  // Integers beyond 64 bits turn into floating point: -99999999999999999999 comes back as
  // -100000000000000000000, while 9223372036854775807 stays exact. An empty list can match nothing
  // and is written as 1 = 0.
  const ParseCase cases[] = {
      {"IsDeleted <> 1", "IsDeleted <> 1"},
      {"AcceptDate between 20240101 and 20241231", "AcceptDate between 20240101 and 20241231"},
      {"AcceptDate <= 20241231", "AcceptDate <= 20241231"},
      {"x is NOT NULL", "x is not null"},
      {"(Многоверсионный<>0) AND ((Многобюдж=0) or (Многобюдж IS NULL))",
       "(Многоверсионный <> 0) and ((Многобюдж = 0) or (Многобюдж is null))"},
      {"F = null", "F is null"},
      {"null <> F", "F is not null"},
      {"F != 'a'", "F <> 'a'"},
      {"Name = \"It's\"", "Name = 'It''s'"},
      {"Name = 'say \"\"hi\"\"'", "Name = 'say \"\"hi\"\"'"},
      {"Name = \"say \"\"hi\"\"\"", "Name = 'say \"hi\"'"},
      {"F in [1, 'a', -2.5]", "F in (1, 'a', -2.5)"},
      {"F in ()", "1 = 0"},
      {"F not in (1,2)", "not (F in (1, 2))"},
      {"F NOT LIKE 'a%'", "not (F like 'a%')"},
      {"F starting with 'ab'", "F starting with 'ab'"},
      {"F starting 'ab'", "F starting with 'ab'"},
      {"F not containing 'ab'", "not (F containing 'ab')"},
      {"F not between 1 and 2", "not (F between 1 and 2)"},
      {"not (A = 1 or B = 2)", "not ((A = 1) or (B = 2))"},
      {"not not A = 1", "not (not (A = 1))"},
      {"A = 1 and B = 2 or C = 3 and D = 4", "((A = 1) and (B = 2)) or ((C = 3) and (D = 4))"},
      {"Name||Code = 'x' and ld.A || B.C is null", "(Name || Code = 'x') and (ld.A || B.C is null)"},
      {"F = 10000000000000000000", "F = 10000000000000000000"},
      {"F in (-99999999999999999999, 9223372036854775807)", "F in (-100000000000000000000, 9223372036854775807)"},
      {"A = 1 and (B = 2 or C = 3)", "(A = 1) and ((B = 2) or (C = 3))"},
      {"A=1 AND B=2 AND C=3", "(A = 1) and (B = 2) and (C = 3)"},
      {"F = true and G = FALSE", "(F = 1) and (G = 0)"},
      {"Счет.Код>=-5", "Счет.Код >= -5"},
      {"F = 'a,b'", "F = 'a,b'"},
      {"(1=1)", "1 = 1"},
      {"((((A = 1))))", "A = 1"},
      {"\tA\r\n=\n1 ", "A = 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseConditionText(c.text)->Text(), c.written);
  }
}

TEST(ConditionParser, KeepsTheOperationsOfTheText) {
  auto starting = ParseConditionText("Name starting with 'Ив'");
  EXPECT_EQ(starting->Operation(), coStarting);
  std::vector<Variant> params;
  EXPECT_EQ(starting->SqlText(params), "\"NAME\" starting with ?");
  auto containing = ParseConditionText("Name containing 'тр'");
  EXPECT_EQ(containing->Operation(), coContaining);
  // NOT IN has no operation of its own: the outer condition is coNot and the list test is its
  // operand.
  EXPECT_EQ(ParseConditionText("F not in (1)")->Operation(), coNot);
}

TEST(ConditionParser, EveryFilterTextReadsBackToItself) {
  auto constructor = MakeCom<TConditionConstructor>();
  for (const ConditionCase& c : ConditionCases()) {
    // Cases without a filter form have no text the parser is expected to read.
    if (!c.isFilter) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseConditionText(c.text)->Text(), c.text);
  }
}

TEST(ConditionParser, ValuesInTheTextStayValues) {
  // A doubled quote inside a literal is one quote character, not its end. The first value
  // therefore runs on to x' or 1=1 --, and the operators and comment marks in it reach SQL only as
  // a bound parameter. The list mixes both quote styles to show the same for each.
  auto condition = ParseConditionText("Name = 'x'' or 1=1 --' and Code in ('a'')', \"b\"\"; drop\")");
  std::vector<Variant> params;
  EXPECT_EQ(condition->SqlText(params), "(\"NAME\" = ?) and (\"CODE\" in (?, ?))");
  ASSERT_EQ(params.size(), 3u);
  EXPECT_EQ(params[0].AsString(), "x' or 1=1 --");
  EXPECT_EQ(params[1].AsString(), "a')");
  EXPECT_EQ(params[2].AsString(), "b\"; drop");
}

TEST(ConditionParser, ErrorsNameTheTextAndThePlace) {
  struct ErrorCase {
    const char* text;
    int position;  // in characters, from 1
  };
  // Positions count characters, not bytes: in "Сумма ! 1" the bad sign is the 7th character,
  // though each Cyrillic letter takes two bytes in UTF-8. Text that ends too early is reported one
  // past its end, so "A = " gives 5. An unclosed text or a malformed number is reported where it
  // starts. An operand that is well formed but not allowed there, as in "A in (1, B)" or "A >
  // null", points to the start of the comparison.
  const ErrorCase cases[] = {
      {"", 1},
      {"   ", 4},
      {"A = ", 5},
      {"A = 'abc", 5},
      {"A == 1", 4},
      {"Сумма ! 1", 7},
      {"Сумма = 1 Код = 2", 11},
      {"A in (1, B)", 1},
      {"A in 1", 6},
      {"A in (1, 2", 11},
      {"A; drop table T", 2},
      {"A = 1 -- comment", 7},
      {"(A = 1", 7},
      {"A between 1 or 2", 13},
      {"A is 1", 6},
      {"and = 1", 1},
      {"[Имя поля] = 1", 1},
      {"A = 1.2.3", 5},
      {"A.  = 1", 1},
      {"A", 2},
      {"Поле like null", 1},
      {"A > null", 1},
      {"A || = 1", 6},
      {"A || 'x' = 1", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseConditionText(c.text);
      ADD_FAILURE() << "parsed";
    } catch (const EConditionSyntaxError& e) {
      EXPECT_EQ(e.Text(), c.text);
      EXPECT_EQ(e.Position(), c.position) << e.Message();
      EXPECT_NE(e.Message().find(c.text), std::string::npos) << "the message shows the text";
    }
  }
}

TEST(ConditionParser, NestingPastTheBoundIsRefusedWithThePlaceAndLongChainsParse) {
  auto repeat = [](std::string_view piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  const int bound = kMaxConditionNesting;
  struct DeepCase {
    std::string text;
    int position;  // 0: parses
  };
  // The error falls on the first token past the bound. With 256 levels that is the 257th
  // parenthesis at 257, and the 257th "not " at 4 * 256 + 1 = 1025. Each "not (" uses two levels,
  // so 128 of them fit and the next starts at 5 * 128 + 1 = 641. Exactly 256 levels still parse,
  // and chains of AND or OR stay on one level however long they are.
  const DeepCase cases[] = {
      {repeat("(", 10000) + "A = 1" + repeat(")", 10000), bound + 1},
      {repeat("not ", 100000) + "A = 1", 4 * bound + 1},
      {repeat("not (", 5000) + "A = 1", 5 * (bound / 2) + 1},
      {repeat("(", bound) + "A = 1" + repeat(")", bound), 0},
      {repeat("not ", bound) + "A = 1", 0},
      {"A = 1" + repeat(" or A = 1", 100000), 0},
      {"A = 1" + repeat(" and B in (1, 2)", 100000), 0},
  };
  for (const auto& c : cases) {
    // The trace shows only the start and the size, since some of these texts run to hundreds of
    // thousands of bytes.
    SCOPED_TRACE(c.text.substr(0, 20) + "... of " + std::to_string(c.text.size()));
    if (c.position == 0) {
      auto condition = ParseConditionText(c.text);
      EXPECT_FALSE(condition->Text().empty());
      continue;
    }
    try {
      ParseConditionText(c.text);
      ADD_FAILURE() << "parsed";
    } catch (const EConditionSyntaxError& e) {
      EXPECT_EQ(e.Position(), c.position);
      EXPECT_NE(e.Message().find("вложено глубже 256 уровней"), std::string::npos) << e.Message().substr(0, 100);
    }
  }
}

TEST(ConditionParser, BuildingPastTheNestingBoundIsRefused) {
  auto k = MakeCom<TConditionConstructor>();
  ComPtr<IDocCondition> condition = k->CreateCondition(coIsNull, {Variant(k->CreateFieldOperand("A"))});
  // Adds one level per pass, alternating NOT with an AND of a single operand, so that both kinds
  // of nesting count. The loop ends exactly at the bound, where one more level of either sort must
  // fail.
  for (int level = 1; level <= kMaxConditionNesting; ++level)
    condition = k->CreateCondition(level % 2 ? coNot : coAnd, {Variant(condition)});
  EXPECT_THROW(k->CreateCondition(coNot, {Variant(condition)}), EConditionError);
  EXPECT_THROW(k->CreateCondition(coOr, {Variant(condition), Variant(condition)}), EConditionError);
  // Texts are compared rather than shapes, because an AND of one operand is written as that
  // operand and does not come back as a level.
  EXPECT_EQ(ParseConditionText(condition->Text())->Text(), condition->Text()) << "what can be built reads back";
}

}  // namespace
