// Tolerant conversions, flags, joined conditions, mappings between variables collections and
// column sums.

#include <gmock/gmock.h>

#include "engine/fields/uCalcSumms.h"
#include "engine/fields/uLayerUtils.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// Packs the value with PackValue and wraps the result in a Variant again, so the table below can
// hold a value directly or inside an object. The boxed rows expect the inner value to be read:
// boxed "3" gives the integer 3.
Variant Box(const Variant& value) { return Variant(PackValue(value)); }
// An object that is not a packed value: it counts as true, yet converts to an empty text and to 0.
Variant AnObject() { return Variant(ComPtr<IUnknown>(MakeCom<TParamValues>())); }

TEST(LayerUtils, Conversions) {
  struct Row {
    const char* title;
    Variant value;
    bool boolean;
    std::string text;
    int32_t integer;
  };
  // A plain text is true when it holds something, even "false", while a boxed "0" or a boxed blank
  // is false. Fractions are written with a comma. 2.5 becomes 2, which both truncation and
  // rounding half to even would give, so this row does not tell the two apart.
  const Row rows[] = {
      {"null", Variant::Null(), false, "", 0},
      {"empty", Variant(), false, "", 0},
      {"zero", Variant(0), false, "0", 0},
      {"number", Variant(int64_t{42}), true, "42", 42},
      {"fraction", Variant(2.5), true, "2,5", 2},
      {"false", Variant(false), false, "False", 0},
      {"text false", Variant("false"), true, "false", 0},
      {"text 7", Variant(" 7 "), true, " 7 ", 7},
      {"empty text", Variant(""), false, "", 0},
      {"boxed text true", Box(Variant(" TRUE ")), true, " TRUE ", 0},
      {"boxed text 0", Box(Variant("0")), false, "0", 0},
      {"boxed text 3", Box(Variant("3")), true, "3", 3},
      {"boxed blank", Box(Variant("  ")), false, "  ", 0},
      {"boxed number", Box(Variant(int64_t{5})), true, "5", 5},
      {"other object", AnObject(), true, "", 0},
      {"no object", Variant(ComPtr<IUnknown>()), false, "", 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(VariantToBoolean(row.value), row.boolean) << row.title;
    EXPECT_EQ(VariantToText(row.value), row.text) << row.title;
    EXPECT_EQ(VariantToInteger(row.value), row.integer) << row.title;
  }
}

TEST(LayerUtils, CompareVariantValues) {
  // Kept in a variable because the last row needs the same object on both sides; two calls of
  // AnObject would make two objects.
  Variant object = AnObject();
  struct Row {
    Variant a, b;
    int16_t result;
  };
  // The result is the sign of the comparison, with null sorting after a value. Values of unlike
  // types are compared as booleans: 0.0 against "x" is false against true, hence -1.
  const Row rows[] = {
      {Variant::Null(), Variant(1), 1},
      {Variant(1), Variant::Null(), -1},
      {Variant::Null(), Variant::Null(), 0},
      {Variant(2.5), Variant("x"), 0},  // different types: both true
      {Variant(0.0), Variant("x"), -1},
      {Variant(3), Variant(2.5), 1},  // a whole number against a fraction: by value
      {Variant(int64_t{2}), Variant(3), -1},
      {Variant("abc"), Variant("abd"), -1},
      {Variant(true), Variant(false), 1},
      {object, object, 0},
  };
  for (const Row& row : rows)
    EXPECT_EQ(CompareVariantValues(row.a, row.b), row.result) << row.a.AsString() << " ? " << row.b.AsString();
}

TEST(LayerUtils, FlagsFromValues) {
  // Starting from -1 shows that this value is taken as no flags set yet. A plain OR of 4 into -1
  // would leave -1, but the expected result is exactly 4.
  int32_t flags = -1;
  SetFlagFromVariant(Variant(true), 4, flags);
  EXPECT_EQ(flags, 4);
  // A value that converts to false clears the bit, and clearing bit 1, which is not set in 4,
  // changes nothing. The next calls go 4 to 5 by setting bit 1, then 5 to 1 by clearing bit 4.
  SetFlagFromVariant(Variant::Null(), 1, flags);
  EXPECT_EQ(flags, 4);
  SetFlagFromVariant(Variant("1"), 1, flags);
  EXPECT_EQ(flags, 5);
  SetFlagFromVariant(Variant(0), 4, flags);
  EXPECT_EQ(flags, 1);

  auto params = MakeCom<TParamValues>();
  params->Set_Value("Да", Variant("true"));
  params->Set_Value("Нет", Variant(0));
  EXPECT_TRUE(GetBoolProperty(params.Get(), "Да"));
  EXPECT_FALSE(GetBoolProperty(params.Get(), "Нет"));
  // An unknown name and a null parameter object both read as false, so callers need no check of
  // their own.
  EXPECT_FALSE(GetBoolProperty(params.Get(), "НетТакого"));
  EXPECT_FALSE(GetBoolProperty(nullptr, "Да"));
}

// A side that is empty or only spaces is dropped and the other comes back without brackets. With
// both present each side is bracketed, so an operator inside one of them cannot bind across the
// join.
TEST(LayerUtils, JoinWithOperator) {
  EXPECT_EQ(JoinWithOperator("", "x=1", "and"), "x=1");
  EXPECT_EQ(JoinWithOperator("  ", "x=1", "and"), "x=1");
  EXPECT_EQ(JoinWithOperator("y=2", " ", "and"), "y=2");
  EXPECT_EQ(JoinWithOperator("y=2", "x=1", "or"), "(y=2) or (x=1)");
}

TEST(LayerUtils, AssignVariablesByMapping) {
  auto source = CoVariables::Create();
  source->Set("Год", Variant(2026));
  source->Set("Код", Variant("0701"));
  struct Row {
    const char* mapping;
    std::vector<std::string> expected;  // name=value of the target
  };
  // Items are separated by commas. A lone name copies the variable under its own name,
  // target=source renames it, and a source in single or double quotes is a literal. In the last
  // row "*" first brings Код=0701 and the item then replaces it with 2026; applied strictly left
  // to right, 0701 would win.
  const Row rows[] = {
      {"", {"Было=1"}},
      {"*", {"Было=1", "Год=2026", "Код=0701"}},
      {"Год", {"Было=1", "Год=2026"}},
      {"Период=Год,Вид='план'", {"Было=1", "Период=2026", "Вид=план"}},
      {"Вид=\"факт\"", {"Было=1", "Вид=факт"}},
      // "*" anywhere copies everything first.
      {"Код=Год,*", {"Было=1", "Год=2026", "Код=2026"}},
  };
  for (const Row& row : rows) {
    auto target = CoVariables::Create();
    // A variable the mapping does not mention must survive, so each expected list begins with it.
    target->Set("Было", Variant(1));
    AssignVariablesByMapping(source.Get(), target.Get(), row.mapping);
    std::vector<std::string> values;
    // Reading by index checks the order too: variables stand in the order they were added, with an
    // overwritten one keeping its place.
    for (int32_t i = 0; i < target->Count(); ++i) values.push_back(target->NameAt(i) + "=" + target->ValueAt(i).AsString());
    EXPECT_EQ(values, row.expected) << row.mapping;
  }
}

class ColumnSums : public ::testing::Test {
 protected:
  void SetUp() override {
    data_.AddField("ID", FieldType::Integer);
    data_.AddField("Сумма", FieldType::Float);
    data_.AddField("Остаток", FieldType::Currency);
    data_.AddField("Код", FieldType::String, 10);
    data_.Open();
    for (auto [id, sum, rest] : {std::tuple{1, 10.5, 1.0}, std::tuple{2, 20.25, 0.0}, std::tuple{3, 0.0, 2.0}}) {
      data_.Append();
      data_.FieldByName("ID").SetAsInteger(id);
      // The third record's Сумма stays null instead of 0, so the sums below also cover a null
      // value. Остаток is written even when it is 0.
      if (sum != 0) data_.FieldByName("Сумма").SetAsFloat(sum);
      data_.FieldByName("Остаток").SetAsFloat(rest);
      data_.Post();
    }
  }
  TStaticSet data_;
};

TEST_F(ColumnSums, ListsEachExistingColumnOnceAndOnlyBeforeSumming) {
  // A repeated name is recognised without regard to case, an unknown column is ignored, and
  // InitTotals closes the list, so the later Остаток is not taken.
  TCalcSumms sums(&data_);
  sums.AddField("Сумма");
  sums.AddField("СУММА");
  sums.AddField("НетТакого");
  sums.InitTotals();
  sums.AddField("Остаток");
  EXPECT_THAT(sums.Columns(), ElementsAre("Сумма"));
  TCalcSumms none(&data_);
  // With no column listed, InitTotals leaves nothing to total.
  none.InitTotals();
  EXPECT_FALSE(none.HasTotals());
}

TEST_F(ColumnSums, TotalsOfRecordsWrittenAsOneRecord) {
  TCalcSumms sums(&data_);
  sums.AddField("Сумма");
  sums.AddField("Остаток");
  // Has to come after the AddField calls, since columns named later are ignored, and before the
  // first record is added.
  sums.InitTotals();
  for (data_.First(); !data_.Eof(); data_.Next()) sums.AddCurrentRecord();
  TStaticSet result;
  result.AddField("Сумма", FieldType::Float);
  result.AddField("Код", FieldType::Float);
  // The result set has its fields defined but is not opened here; WriteTotals still leaves exactly
  // one record in it. Сумма is 10.5 + 20.25 plus a null that adds nothing, 30.75.
  sums.WriteTotals(result);
  EXPECT_EQ(result.RecordCount(), 1);
  EXPECT_DOUBLE_EQ(result.FieldByName("Сумма").AsFloat(), 30.75);
  // A result field without a listed column takes no other column's total.
  EXPECT_TRUE(result.FieldByName("Код").IsNull());
  EXPECT_DOUBLE_EQ(sums.Total("остаток"), 3);
}

TEST_F(ColumnSums, SumOfASelection) {
  TCalcSumms sums(&data_);
  sums.AddField("Сумма");
  sums.AddField("Остаток");
  // An empty selection gives no totals object at all, not one filled with zeros.
  EXPECT_FALSE(sums.SumSelection({}));
  const auto& records = data_.VisibleRecords();
  // Indexes count from 0, so these are the second and third records: Сумма is 20.25 plus null,
  // Остаток is 0 + 2. InitTotals is not needed for this, and the running totals stay unset
  // afterwards.
  auto totals = sums.SumSelection({records[1], records[2]});
  ASSERT_TRUE(totals);
  EXPECT_DOUBLE_EQ(totals->Get_AsFloat("Сумма"), 20.25);
  EXPECT_DOUBLE_EQ(totals->Get_AsFloat("Остаток"), 2);
  EXPECT_FALSE(sums.HasTotals());
}

}  // namespace
