/*
 * Checks both written forms of a condition: Text(), the filter with its values as literals, and
 * SqlText(), which writes placeholders and appends the values to the caller's list. The shared
 * cases cover every operation they list; the other tests take up parameter order, literals and
 * casts, field naming, and pattern characters. The conditions come straight from a constructor
 * object, without the factory.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/belmaro/uCollections.h"
#include "platform/com/uDateTime.h"
#include "platform/orvanta/docconditions/tests/uConditionCases.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/zelmar5/uParsers.h"

using namespace mv;

namespace {

class ConditionRendering : public ::testing::Test {
 protected:
  ComPtr<TConditionConstructor> constructor_ = MakeCom<TConditionConstructor>();
};

TEST_F(ConditionRendering, EveryCaseWritesItsTextAndSql) {
  for (const ConditionCase& c : ConditionCases()) {
    SCOPED_TRACE(c.name);
    auto condition = c.build(*constructor_);
    EXPECT_EQ(condition->Text(), c.text);
    std::vector<Variant> params;
    EXPECT_EQ(condition->SqlText(params), c.sql);
    // Counting question marks works because values never appear in the expected SQL, only their
    // placeholders.
    EXPECT_EQ(params.size(), static_cast<size_t>(std::count(c.sql.begin(), c.sql.end(), '?')))
        << "one value per placeholder";
  }
}

TEST_F(ConditionRendering, SqlCollectsValuesInOperandOrderAndAppends) {
  auto& k = *constructor_;
  // A boxed value stands for a query parameter whose content is read later, when the statement is
  // bound.
  auto param = PackValue(Variant(7));
  auto between = k.CreateCondition(coBetween, {Variant(k.CreateFieldOperand("D")), 1, 2});
  auto byParam =
      k.CreateCondition(coEqual, {Variant(k.CreateParamOperand(param)), Variant(k.CreateFieldOperand("ID"))});
  auto listed = k.CreateCondition(coIn, {Variant(k.CreateFieldOperand("Code")), "'x', y"});
  auto all = k.CreateCondition(coAnd, {Variant(between), Variant(byParam), Variant(listed)});

  // The list starts non-empty to show that SqlText appends and does not clear: 1 entry already
  // there, 2 from BETWEEN, 1 parameter and 2 list items make 6. The order must follow the
  // placeholders from left to right, or values would bind to the wrong ones.
  std::vector<Variant> params{Variant("already there")};
  EXPECT_EQ(all->SqlText(params), "(\"D\" between ? and ?) and (? = \"ID\") and (\"CODE\" in (?, ?))");
  ASSERT_EQ(params.size(), 6u);
  EXPECT_EQ(params[0].AsString(), "already there");
  EXPECT_TRUE(params[1].Identical(Variant(1)));
  EXPECT_TRUE(params[2].Identical(Variant(2)));
  EXPECT_TRUE(SameObject(params[3].AsUnknown().Get(), param.Get())) << "a parameter operand binds its object";
  EXPECT_TRUE(params[4].Identical(Variant("x")));
  EXPECT_TRUE(params[5].Identical(Variant("y")));
}

TEST_F(ConditionRendering, LiteralsOfEveryValueKind) {
  struct LiteralCase {
    Variant value;
    const char* literal;
    const char* castType;  // what SQL casts it to beside another value
  };
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it proves integers are not
  // written through one. Currency is given in ten-thousandths: -5 is -0.0005 and 70000 is 7. A
  // date without a time is cast to date, and even 250 ms past midnight makes it a timestamp. The
  // varchar length counts characters, 4 for "Щука", and is at least 1 for an empty text.
  const LiteralCase cases[] = {
      {Variant(int64_t{9007199254740993}), "9007199254740993", "bigint"},
      {Variant(0.1), "0.1", "double precision"},
      {Variant(1e20), "100000000000000000000", "double precision"},
      {Variant(-2.5e-7), "-0.00000025", "double precision"},
      {Variant::FromCurrency(int64_t{-5}), "-0.0005", "numeric(18,4)"},
      {Variant::FromCurrency(int64_t{70000}), "7", "numeric(18,4)"},
      {Variant(false), "0", "smallint"},
      {Variant::FromDate(EncodeDate(1899, 12, 30)), "'1899-12-30'", "date"},
      {Variant::FromDate(EncodeDateTime({2024, 1, 31, 10, 20, 30, 0})), "'2024-01-31 10:20:30'", "timestamp"},
      {Variant::FromDate(EncodeDateTime({2024, 1, 31, 0, 0, 0, 250})), "'2024-01-31 00:00:00.250'", "timestamp"},
      {Variant(""), "''", "varchar(1)"},
      {Variant("Щука"), "'Щука'", "varchar(4)"},
      {Variant("a\\b\nc"), "'a\\b\nc'", "varchar(5)"},
  };
  auto& k = *constructor_;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    auto condition = k.CreateCondition(coEqual, {Variant(k.CreateFieldOperand("F")), c.value});
    EXPECT_EQ(condition->Text(), std::string("F = ") + c.literal);
    // With a value on both sides no column gives the placeholders a type, so each one is cast.
    // Beside a field the cast is not needed.
    auto untyped = k.CreateCondition(coLess, {c.value, c.value});
    std::vector<Variant> params;
    EXPECT_EQ(untyped->SqlText(params), std::string("cast(? as ") + c.castType + ") < cast(? as " + c.castType + ")");
    ASSERT_EQ(params.size(), 2u);
    EXPECT_TRUE(params[0].Identical(c.value)) << "the value is bound as it is";
  }
}

TEST_F(ConditionRendering, FieldNamesAliasesAndFieldTexts) {
  auto& k = *constructor_;
  auto path = k.CreateFieldOperand("Счет.Код");
  auto plain = k.CreateFieldOperand("Amount");
  auto condition = k.CreateCondition(coAnd, {Variant(k.CreateCondition(coEqual, {Variant(path), 1})),
                                             Variant(k.CreateCondition(coIsNull, {Variant(plain)}))});
  std::vector<Variant> params;
  EXPECT_EQ(condition->Text(), "(Счет.Код = 1) and (Amount is null)") << "a dotted name is kept as it is";
  EXPECT_EQ(condition->SqlText(params), "(\"Счет\".\"Код\" = ?) and (\"AMOUNT\" is null)")
      << "SQL quotes every name, a Latin one upper-cased as the server keeps it";

  // The operands returned are the condition's own, in the order they are written, so changing one
  // changes what the condition writes next.
  auto fields = condition->FieldOperands();
  ASSERT_EQ(fields->Count(), 2);
  EXPECT_EQ(fields->Item(0)->FieldName(), "Счет.Код");
  // The alias goes before the field text, giving ld2.CODE. A text that already carries a prefix,
  // such as ld.AMOUNT_1, is written unchanged when no alias is set.
  fields->Item(0)->SetTableAlias("ld2");
  fields->Item(0)->SetFieldText("CODE");
  fields->Item(1)->SetFieldText("ld.AMOUNT_1");
  EXPECT_EQ(condition->Text(), "(ld2.CODE = 1) and (ld.AMOUNT_1 is null)");
  EXPECT_EQ(fields->Item(0)->FieldName(), "Счет.Код") << "the name stays what it was";

  fields->Item(1)->SetFieldText("A||B");
  fields->Item(1)->SetTableAlias("ld");
  EXPECT_EQ(condition->Text(), "(ld2.CODE = 1) and (ld.A || ld.B is null)") << "the alias qualifies every column";
  // An empty alias takes the prefix away again, which shows that the alias is applied on writing
  // and not stored into the field text.
  fields->Item(1)->SetTableAlias("");
  EXPECT_EQ(condition->Text(), "(ld2.CODE = 1) and (A || B is null)");
}

TEST_F(ConditionRendering, StartingAndContainingKeepPatternCharactersPlain) {
  auto& k = *constructor_;
  const std::pair<int32_t, const char*> operations[] = {{coStarting, " starting with "}, {coContaining, " containing "}};
  for (const auto& [operation, word] : operations) {
    // These characters act as wildcards in pattern matching but must stay ordinary here, so none
    // is escaped in either form. The filter only doubles the quote, turning It's into 'It''s', and
    // SQL binds the text untouched.
    for (const char* value : {"50%", "a_b", "x*", "why?", "It's"}) {
      SCOPED_TRACE(value);
      auto condition = k.CreateCondition(operation, {Variant(k.CreateFieldOperand("Name")), value});
      EXPECT_EQ(condition->Text(), "Name" + std::string(word) + QuoteExprString(value));
      std::vector<Variant> params;
      EXPECT_EQ(condition->SqlText(params), "\"NAME\"" + std::string(word) + "?");
      EXPECT_EQ(params.at(0).AsString(), value) << "SQL binds the value as it is";
    }
  }
}

}  // namespace
