/*
 * Checks what the condition constructor accepts, how it rewrites and copies operands, and how a
 * finished condition is read back. Conditions are built from fields, values, parameters and nested
 * conditions, then judged by their text, their operands or the EConditionError raised. The last
 * test covers the splitting of comma texts, a form in which IN takes its values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/belmaro/uCollections.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/orvanta/docconditions/uConditionErrors.h"
#include "platform/orvanta/docconditions/uDocConditions.h"

using namespace mv;

namespace {

// GoogleTest makes a new fixture object for each test, so no constructor is carried from one test
// to the next.
class ConditionBuilding : public ::testing::Test {
 protected:
  Variant Field(const char* name) { return Variant(k_->CreateFieldOperand(name)); }
  // PackValue makes the parameter object and CreateParamOperand wraps it; a condition given the
  // bare object refuses it, as the table of bad cases shows.
  Variant Param(const Variant& value) { return Variant(k_->CreateParamOperand(PackValue(value))); }
  ComPtr<IDocCondition> Make(int32_t operation, const std::vector<Variant>& operands) {
    return k_->CreateCondition(operation, operands);
  }

  ComPtr<TConditionConstructor> k_ = MakeCom<TConditionConstructor>();
};

TEST_F(ConditionBuilding, FieldNamesMustBeColumnExpressions) {
  // Names may be dotted, joined by "||", hold "$" and "_" after the first character, and use
  // letters beyond ASCII.
  for (const char* good : {"Сумма", "Счет.Код", "A$1", "a_b", "ld.ID", "A||B", " A || B.C ", "Ёлка"}) {
    SCOPED_TRACE(good);
    EXPECT_NO_THROW(k_->CreateFieldOperand(good));
  }
  // Near misses of the accepted forms: a single "|", an empty part beside "." or "||", a leading
  // digit, "_" or "$", a bare keyword, and a byte that is not valid UTF-8.
  for (const char* bad :
       {"",     " ",   "A B", "A;drop table T", "A'--",       "A--", "1A",  "_A",   "$A",      "A.",   ".A",
        "A..B", "A|B", "A||", "\"A\"",          "[Имя поля]", "A=1", "and", "NULL", "Between", "A(1)", "A\xff"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(k_->CreateFieldOperand(bad), EConditionError);
  }
  auto field = k_->CreateFieldOperand("F");
  // An alias is one plain name, so even the dotted form that field names allow is refused.
  for (const char* bad : {"ld 2", "ld;", "a.b", "\"ld\""})
    EXPECT_THROW(field->SetTableAlias(bad), EConditionError) << bad;
  for (const char* bad : {"", "F; delete from T", "F + 1", "coalesce(F, 0)", "'x'"})
    EXPECT_THROW(field->SetFieldText(bad), EConditionError) << bad;
  EXPECT_EQ(k_->CreateFieldOperand(" Счет.Код ")->FieldName(), "Счет.Код");
}

TEST_F(ConditionBuilding, OperandsThatDoNotFitTheOperationAreRefused) {
  // Valid in itself, so the cases that use it fail because of where it stands or what stands
  // beside it.
  auto nested = Variant(Make(coIsNull, {Field("A")}));
  struct BadCase {
    const char* what;
    int32_t operation;
    std::vector<Variant> operands;
  };
  const std::vector<BadCase> cases = {
      {"unknown operation", 16, {Field("A")}},
      {"negative operation", -1, {Field("A")}},
      {"comparison of one operand", coEqual, {Field("A")}},
      {"comparison of three operands", coLess, {Field("A"), 1, 2}},
      {"ordering with Null", coGreater, {Field("A"), Variant::Null()}},
      {"equality of Null and a value", coEqual, {Variant::Null(), 1}},
      {"comparison with a condition", coEqual, {Field("A"), nested}},
      {"two parameters", coEqual, {Param(1), Param(2)}},
      {"IN without a field", coIn, {"1,2"}},
      {"IN of a field", coIn, {Field("A"), Field("B")}},
      {"IN with Null", coIn, {Field("A"), Variant::MakeArray({1, Variant::Null()})}},
      {"LIKE of Null", coLike, {Field("A"), Variant::Null()}},
      {"LIKE on a value", coLike, {"a", "b"}},
      {"STARTING without a value", coStarting, {Field("A")}},
      {"BETWEEN with one bound", coBetween, {Field("A"), 1}},
      {"BETWEEN with a Null bound", coBetween, {Field("A"), 1, Variant::Null()}},
      {"IS NULL of a value", coIsNull, {1}},
      {"IS NULL of two fields", coIsNotNull, {Field("A"), Field("B")}},
      {"AND of a field", coAnd, {nested, Field("A")}},
      {"OR of a value", coOr, {nested, 1}},
      {"AND of Null", coAnd, {nested, Variant::Null()}},
      {"NOT of two", coNot, {nested, nested}},
      {"NOT of nothing", coNot, {}},
      {"an interface of another library", coEqual, {Field("A"), Variant(PackValue(1))}},
      {"an array outside IN", coEqual, {Field("A"), Variant::MakeArray({1})}},
      {"a NaN", coEqual, {Field("A"), Variant(std::nan(""))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(Make(c.operation, c.operands), EConditionError);
  }
  EXPECT_THROW(k_->CreateValueOperand(Variant(PackValue(1))), EConditionError)
      << "parameters come from CreateParamOperand";
  EXPECT_THROW(k_->CreateParamOperand(nullptr), EConditionError);
}

TEST_F(ConditionBuilding, NullEqualityBecomesANullTest) {
  // The Null may stand on either side, and an empty Variant counts as one. It is dropped and the
  // other operand remains, so Null = A becomes "A is null".
  auto isNull = Make(coEqual, {Variant::Null(), Field("A")});
  EXPECT_EQ(isNull->Operation(), coIsNull);
  EXPECT_EQ(isNull->Text(), "A is null");
  auto notNull = Make(coNotEqual, {Param(5), Variant()});
  EXPECT_EQ(notNull->Operation(), coIsNotNull);
  std::vector<Variant> params;
  EXPECT_EQ(notNull->SqlText(params), "? is not null");
}

TEST_F(ConditionBuilding, ConditionsOwnTheirOperands) {
  auto field = k_->CreateFieldOperand("A");
  // One field operand goes into two conditions, and those into a third, before any renaming, so an
  // operand shared by mistake would show in several of the texts below.
  auto first = Make(coEqual, {Variant(field), 1});
  auto second = Make(coEqual, {Variant(field), 2});
  auto both = Make(coAnd, {Variant(first), Variant(second)});

  // FieldOperands gives the condition's own operands, so this changes `first`; the next line
  // changes the caller's operand, which no condition holds.
  first->FieldOperands()->Item(0)->SetTableAlias("x");
  field->SetTableAlias("y");
  EXPECT_EQ(first->Text(), "x.A = 1");
  EXPECT_EQ(second->Text(), "A = 2") << "renaming in one condition leaves the others alone";
  EXPECT_EQ(both->Text(), "(A = 1) and (A = 2)") << "a condition built from others has copies of them";

  auto fields = both->FieldOperands();
  // Fields are numbered across the nested conditions in order: item 1 is the A of "A = 2", and
  // item 2 is past the end.
  fields->Item(1)->SetFieldText("B");
  EXPECT_EQ(both->Text(), "(A = 1) and (B = 2)");
  EXPECT_EQ(second->Text(), "A = 2");
  EXPECT_THROW(fields->Item(2), EIndexOutOfBoundsException);
}

// How the data access finds the query parameters of a condition: a walk over the operands,
// value operands holding a parameter object, nested conditions depth first.
void CollectParams(IDocCondition& condition, std::vector<ComPtr<IUnknown>>& found) {
  for (int32_t i = 0; i < condition.OperandCount(); ++i) {
    auto operand = condition.Operand(i);
    // A nested condition answers Null as its value, so it is not collected itself; the cast below
    // is nil for operands that are not conditions, which ends the descent.
    if (operand->Kind() == okValue && operand->Value().IsUnknown()) found.push_back(operand->Value().AsUnknown());
    if (auto nested = operand.As<IDocCondition>()) CollectParams(*nested, found);
  }
}

TEST_F(ConditionBuilding, OperandsCanBeReadBack) {
  auto p1 = PackValue(1), p2 = PackValue(2);
  auto key = Make(coEqual, {Field("Code"), Variant(k_->CreateParamOperand(p1))});
  auto version = Make(coIn, {Field("Ver"), "3, 'x'", Variant(k_->CreateParamOperand(p2))});
  // Reads as (Code = p1) and not (Ver in (3, 'x', p2)), which puts p2 three conditions deep.
  auto condition = Make(coAnd, {Variant(key), Variant(Make(coNot, {Variant(version)}))});

  EXPECT_EQ(condition->Operation(), coAnd);
  ASSERT_EQ(condition->OperandCount(), 2);
  EXPECT_EQ(condition->Operand(0)->Kind(), okCondition);
  EXPECT_TRUE(condition->Operand(0)->Value().IsNull());
  auto in = condition->Operand(1).As<IDocCondition>()->Operand(0).As<IDocCondition>();
  ASSERT_TRUE(in);
  EXPECT_EQ(in->Operation(), coIn);
  ASSERT_EQ(in->OperandCount(), 4) << "a comma text gives one operand per value";
  EXPECT_EQ(in->Operand(0)->Kind(), okField);
  EXPECT_EQ(in->Operand(0).As<IConditionOperandField>()->FieldName(), "Ver");
  EXPECT_TRUE(in->Operand(1)->Value().Identical(Variant(3)));
  EXPECT_TRUE(in->Operand(2)->Value().Identical(Variant("x")));
  EXPECT_THROW(in->Operand(4), EIndexOutOfBoundsException);

  std::vector<ComPtr<IUnknown>> found;
  CollectParams(*condition, found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_TRUE(SameObject(found[0].Get(), p1.Get())) << "parameter objects are shared, not copied";
  EXPECT_TRUE(SameObject(found[1].Get(), p2.Get()));
}

TEST_F(ConditionBuilding, ValueListsSplitAsCommaTexts) {
  struct ListCase {
    const char* text;
    std::vector<Variant> values;
  };
  // Unquoted numbers become numbers, but 007 stays text, and 12345678901 exceeds 32 bits and
  // becomes an int64_t. Quoted digits stay text. A doubled quote stands for one, a comma inside
  // quotes does not split, and gaps between commas vanish while '' is kept as an empty text.
  const std::vector<ListCase> cases = {
      {"1, 2,3", {1, 2, 3}},
      {"\"0\",\"5\"", {"0", "5"}},
      {"'a''b', \"c\"\"d\" , 'e,f'", {"a'b", "c\"d", "e,f"}},
      {"007, 1.5, -2, 12345678901, abc, Иванов Иван", {"007", 1.5, -2, int64_t{12345678901}, "abc", "Иванов Иван"}},
      {"a,,b,", {"a", "b"}},
      {"''", {""}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto values = SplitValueList(c.text);
    // ASSERT ends the test on a wrong count, which keeps the indexing below in range.
    ASSERT_EQ(values.size(), c.values.size());
    for (size_t i = 0; i < values.size(); ++i) EXPECT_TRUE(values[i].Identical(c.values[i])) << i;
  }
  // Two refusals: a quote left open, and text that follows a closing quote.
  EXPECT_THROW(SplitValueList("'open"), EConditionError);
  EXPECT_THROW(SplitValueList("\"a\"b, c"), EConditionError);
}

}  // namespace
