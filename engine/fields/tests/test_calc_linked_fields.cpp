// The calculating linked-field handlers over one record: each row types a value into a record
// that holds some values already and checks what every field holds afterwards. Numbers show
// with the process's decimal comma, as fields show them.

#include <gmock/gmock.h>

#include "engine/fields/tests/uLinkedRecord.h"
#include "engine/fields/uCalcLinkedFieldInfos.h"
#include "engine/fields/uLinkedFieldInfoFactory.h"
#include "platform/belmaro/uBaseExceptions.h"

using namespace mv;
using mv::testing::LinkedRecord;
using ::testing::HasSubstr;

namespace {

// One AddLink call: `source` is the role the handler knows the field by, such as "Percent" or
// "Month1", and `field` is the column that plays it. AddLink itself takes the flags between the
// two.
struct Link {
  const char* source;
  const char* field;
  int32_t flags;
};
using Values = std::vector<std::pair<std::string, std::string>>;

// One row of the table test. `formula` is null for handlers that take none, and `expected` names
// only the fields to check: a change in another field goes unnoticed unless it is listed.
struct CalcCase {
  const char* title;
  const char* handler;
  const char* mainField;
  std::vector<Link> links;
  const char* formula;
  Values presets;  // written without notifying the handler
  Values typed;    // typed in order, each notifying it
  Values expected;
};

// Rows in which a typed link must reach the main field give their links this flag. Links with 0
// are only filled from the main field, as in the SimpleCopy row where typing Code leaves Name
// alone.
constexpr int32_t R = LinkFlags::Reverse;

// Sum rounds the total, not its terms: 0.004 + 0.121 = 0.125 gives 0,13, where rounded terms would
// give 0,12. In the ActiveSum rows, typing 100 into M with A = 30 and B = 20 puts 50 into C.
// Typing 40 into A afterwards gives M = 40 + 20 + 50 = 110 and leaves C at 50, so a changed link
// must not set off a new distribution. ActiveSub goes the other way: A = 50 + 30 + 20 = 100.
const CalcCase kCases[] = {
    {"SimpleCopy copies the main text", "SimpleCopy", "Name", {{"x", "Code", 0}}, nullptr, {}, {{"Name", "abc"}},
     {{"Code", "abc"}}},
    {"SimpleCopy fills no field from a linked one", "SimpleCopy", "Name", {{"x", "Code", 0}}, nullptr, {{"Name", "abc"}},
     {{"Code", "zz"}}, {{"Name", "abc"}, {"Code", "zz"}}},
    {"SimpleNullCopy leaves a filled text", "SimpleNullCopy", "Name", {{"x", "Code", 0}}, nullptr, {{"Code", "old"}},
     {{"Name", "abc"}}, {{"Code", "old"}}},
    {"SimpleNullCopy fills an empty text and a zero number", "SimpleNullCopy", "Name", {{"x", "Code", 0}, {"y", "A", 0}},
     nullptr, {{"A", "0"}}, {{"Name", "7"}}, {{"Code", "7"}, {"A", "7"}}},
    {"SimpleNullCopy leaves a number that is not zero", "SimpleNullCopy", "Name", {{"y", "A", 0}}, nullptr, {{"A", "5"}},
     {{"Name", "7"}}, {{"A", "5"}}},
    {"Sum adds the links", "Sum", "M", {{"a", "A", R}, {"b", "B", R}}, nullptr, {}, {{"A", "10"}, {"B", "2.5"}},
     {{"M", "12,5"}}},
    {"Sum rounds to money", "Sum", "M", {{"a", "A", R}, {"b", "B", R}}, nullptr, {{"A", "0.004"}}, {{"B", "0.121"}},
     {{"M", "0,13"}}},
    {"Sum fills nothing from the main field", "Sum", "M", {{"a", "A", R}, {"b", "B", R}}, nullptr, {{"A", "1"}},
     {{"M", "100"}}, {{"A", "1"}, {"B", ""}}},
    {"ActiveSum puts the rest into the last link", "ActiveSum", "M", {{"a", "A", R}, {"b", "B", R}, {"c", "C", R}},
     nullptr, {{"A", "30"}, {"B", "20"}}, {{"M", "100"}}, {{"A", "30"}, {"B", "20"}, {"C", "50"}}},
    {"ActiveSum sums a changed link without refilling", "ActiveSum", "M", {{"a", "A", R}, {"b", "B", R}, {"c", "C", R}},
     nullptr, {{"A", "30"}, {"B", "20"}}, {{"M", "100"}, {"A", "40"}}, {{"M", "110"}, {"C", "50"}}},
    {"ActiveSum with an empty main value takes the others' sum off", "ActiveSum", "Name",
     {{"a", "A", 0}, {"c", "C", 0}}, nullptr, {{"A", "30"}, {"Name", "x"}}, {{"Name", ""}}, {{"C", "-30"}}},
    {"Sub takes the others from the first", "Sub", "M", {{"a", "A", R}, {"b", "B", R}, {"c", "C", R}}, nullptr,
     {{"A", "100"}, {"B", "30"}}, {{"C", "20"}}, {{"M", "50"}}},
    {"ActiveSub puts main plus the others into the first", "ActiveSub", "M",
     {{"a", "A", R}, {"b", "B", R}, {"c", "C", R}}, nullptr, {{"B", "30"}, {"C", "20"}}, {{"M", "50"}},
     {{"A", "100"}, {"B", "30"}, {"C", "20"}}},
    {"Multiply multiplies, a null link counts 0", "Multiply", "M", {{"a", "A", R}, {"b", "B", R}}, nullptr, {},
     {{"A", "2"}}, {{"M", "0"}}},
    {"Multiply rounds the product", "Multiply", "M", {{"a", "A", R}, {"b", "B", R}}, nullptr, {{"A", "2"}},
     {{"B", "3.333"}}, {{"M", "6,67"}}},
    {"PercentValue without a base takes the amount as base", "PercentValue", "M",
     {{"Value", "Value", R}, {"Percent", "Percent", R}}, nullptr, {{"Value", "0"}}, {{"M", "250"}},
     {{"Value", "250"}, {"Percent", "100"}}},
    {"PercentValue with a base sets the percentage", "PercentValue", "M",
     {{"Value", "Value", R}, {"Percent", "Percent", R}}, nullptr, {{"Value", "1000"}}, {{"M", "250"}},
     {{"Value", "1000"}, {"Percent", "25"}}},
    {"PercentValue from a typed percentage", "PercentValue", "M", {{"Value", "Value", R}, {"Percent", "Percent", R}},
     nullptr, {{"Value", "1000"}}, {{"Percent", "12.345"}}, {{"M", "123,45"}, {"Percent", "12,345"}}},
    {"PercentValue of a zero amount writes no base", "PercentValue", "M",
     {{"Value", "Value", R}, {"Percent", "Percent", R}}, nullptr, {}, {{"M", "0"}}, {{"Value", ""}, {"Percent", "0"}}},
    {"PercentValueWithNull takes the whole base without a percentage", "PercentValueWithNull", "M",
     {{"Value", "Value", R}, {"Percent", "Percent", R}}, nullptr, {}, {{"Value", "300"}}, {{"M", "300"}}},
    {"PercentValueWithNull with a percentage", "PercentValueWithNull", "M",
     {{"Value", "Value", R}, {"Percent", "Percent", R}}, nullptr, {{"Percent", "10"}}, {{"Value", "300"}},
     {{"M", "30"}, {"Percent", "10"}}},
    {"QuarterMonth puts the quarter into the first month", "QuarterMonth", "M",
     {{"Month1", "Month1", R}, {"Month2", "Month2", R}, {"Month3", "Month3", R}}, nullptr, {}, {{"M", "90"}},
     {{"Month1", "90"}, {"Month2", "0"}, {"Month3", "0"}}},
    {"QuarterMonth sums a changed month without refilling", "QuarterMonth", "M",
     {{"Month1", "Month1", R}, {"Month2", "Month2", R}, {"Month3", "Month3", R}}, nullptr, {}, {{"M", "90"}, {"Month2", "10"}},
     {{"M", "100"}, {"Month1", "90"}, {"Month2", "10"}, {"Month3", "0"}}},
    {"Expression over numbers, a null reads 0", "Expression", "M", {}, "A * 2 + B", {}, {{"A", "3"}}, {{"M", "6"}}},
    {"Expression follows every named field", "Expression", "M", {}, "A * 2 + B", {{"A", "3"}}, {{"B", "1.5"}},
     {{"M", "7,5"}}},
    {"Expression over texts", "Expression", "Name", {}, "Upper(Code) + '-' + Code", {}, {{"Code", "ab"}},
     {{"Name", "AB-ab"}}},
    {"Expression tests for null", "Expression", "M", {}, "Iif(A is null, -1, A + 1)", {{"A", "4"}}, {{"A", ""}},
     {{"M", "-1"}}},
};

// GoogleTest finds this overload through the type's namespace and prints the title for a parameter
// instead of its raw bytes.
void PrintTo(const CalcCase& c, std::ostream* out) { *out << c.title; }

// Holds no state: every case builds its own handler and record, so the order of the cases does not
// matter.
class CalculatingHandlers : public ::testing::TestWithParam<CalcCase> {};

TEST_P(CalculatingHandlers, FillAndRecalculate) {
  const CalcCase& c = GetParam();
  auto factory = MakeCom<TLinkedFieldInfoFactory>();
  auto handler = factory->CreateHandler(c.handler).As<ILinkedFieldHandler>();
  ASSERT_TRUE(handler) << c.handler;
  handler->SetMainFieldName(c.mainField);
  // The order of the links is part of a case: Sub subtracts from the first link, ActiveSub fills
  // the first, and ActiveSum puts the rest into the last.
  for (const Link& link : c.links) handler->AddLink(link.source, link.flags, link.field);
  // The name is in lower case here and capitalised in the tests below, so both spellings have to
  // work.
  if (c.formula) handler->SetParam("formula", Variant(c.formula));
  // All cases share this one set of columns, and a case touches only those it names. Name and Code
  // are texts, which lets the same handlers be tried with a text as main field or link.
  LinkedRecord record(handler, {{"M", FieldType::Float},
                                {"A", FieldType::Float},
                                {"B", FieldType::Float},
                                {"C", FieldType::Float},
                                {"Value", FieldType::Float},
                                {"Percent", FieldType::Float},
                                {"Month1", FieldType::Float},
                                {"Month2", FieldType::Float},
                                {"Month3", FieldType::Float},
                                {"Name", FieldType::String},
                                {"Code", FieldType::String}});
  // The presets all go in before the first typed value, because a typed value makes the handler
  // calculate at once from what the record holds. The expected texts are compared only after the
  // last typed value, so intermediate results are not checked.
  for (const auto& [field, text] : c.presets) record.Preset(field, text);
  for (const auto& [field, text] : c.typed) record.Type(field, text);
  for (const auto& [field, text] : c.expected) EXPECT_EQ(record.Text(field), text) << c.title << ": " << field;
}

INSTANTIATE_TEST_SUITE_P(Cases, CalculatingHandlers, ::testing::ValuesIn(kCases));

// The main field is a text column, so that "12x" can be typed and reach the handler's own
// conversion to a number.
TEST(CalculatingHandlerErrors, ActiveMainValueMustBeANumber) {
  auto handler = MakeCom<TActiveSumFieldsLinkedInfo>();
  handler->SetMainFieldName("Name");
  handler->AddLink("a", 0, "A");
  LinkedRecord record(handler, {{"Name", FieldType::String}, {"A", FieldType::Float}});
  EXPECT_THAT([&] { record.Type("Name", "12x"); },
              ::testing::ThrowsMessage<EBaseException>(HasSubstr("'12x' не является числом")));
  // The handler is usable afterwards: its busy and lookup flags were cleared.
  record.Type("Name", "12");
  // A is the only link and therefore also the last one, so it takes the whole 12.
  EXPECT_EQ(record.Text("A"), "12");
}

// The formula lacks its right operand, so SetParam must raise. M is preset to 5 to make a stray
// write visible: a handler left without a formula must not replace it with zero or null when told
// that A changed.
TEST(CalculatingHandlerErrors, BadFormulaRaisesAndKeepsNoFormula) {
  auto handler = MakeCom<TExpressionListLinkedInfo>();
  handler->SetMainFieldName("M");
  EXPECT_THROW(handler->SetParam("Formula", Variant("A +")), EExpressionError);
  LinkedRecord record(handler, {{"M", FieldType::Float}, {"A", FieldType::Float}});
  record.Preset("M", "5");
  // Called directly because Preset does not notify the handler.
  handler->FieldChanged(record.Data(), "A");
  EXPECT_EQ(record.Text("M"), "5");
}

// Both formulas are well formed, so what is tested is a limit on size, not a syntax error. The
// first nests 10,000 parentheses, and it must end in an ordinary exception rather than exhaust the
// stack.
TEST(CalculatingHandlerErrors, HostileFormulaIsRefused) {
  auto handler = MakeCom<TExpressionListLinkedInfo>();
  EXPECT_THROW(handler->SetParam("Formula", Variant(std::string(10000, '(') + "A" + std::string(10000, ')'))),
               EExpressionError);
  // 100,001 operands without one parenthesis: a limit that counted only nested parentheses would
  // let this through, though the expression can become as deep as it is long.
  std::string chain = "A";
  for (int i = 0; i < 100000; ++i) chain += "+A";
  EXPECT_THROW(handler->SetParam("Formula", Variant(chain)), EExpressionError);
}

TEST(PercentValidation, AmountAndPercentageBounds) {
  struct Row {
    const char* base;
    const char* amount;
    const char* percent;
    const char* field;
    bool valid;
    const char* message;
  };
  const Row rows[] = {
      {"1000", "250", "25", "M", true, ""},
      {"1000", "1000.004", "", "M", true, ""},
      {"1000", "1000.01", "", "M", false, "Процентная сумма не может превышать базовую сумму."},
      {"", "5000", "", "M", true, ""},
      {"1000", "", "100", "Percent", true, ""},
      {"1000", "", "100.01", "Percent", false, "Значение процента должно находиться в диапазоне [0 .. 100]"},
      {"1000", "", "-1", "Percent", false, "Значение процента должно находиться в диапазоне [0 .. 100]"},
      {"1000", "", "-1", "Value", true, ""},
  };
  // Both handlers must keep the same bounds and give the same messages.
  for (const char* name : {"PercentValue", "PercentValueWithNull"}) {
    for (const Row& row : rows) {
      auto handler = MakeCom<TLinkedFieldInfoFactory>()->CreateHandler(name).As<ILinkedFieldHandler>();
      handler->SetMainFieldName("M");
      handler->AddLink("Value", R, "Value");
      handler->AddLink("Percent", R, "Percent");
      LinkedRecord record(handler, {{"M", FieldType::Float}, {"Value", FieldType::Float}, {"Percent", FieldType::Float}});
      // Preset rather than typed, so that the handler does not recalculate the amount from the
      // percentage or the reverse, and ValidateField sees exactly the row's values.
      record.Preset("Value", row.base);
      record.Preset("M", row.amount);
      record.Preset("Percent", row.percent);
      // Starts empty, so the rows that are valid also prove that no message is written for them.
      std::string message;
      EXPECT_EQ(handler->ValidateField(record.Data(), row.field, message), row.valid) << name << " " << row.amount;
      EXPECT_EQ(message, row.message);
    }
  }
}

// Uses a plain dataset without the LinkedRecord helper: the handler is given the dataset and a
// record buffer, and has to find Price, Qty and Total by name.
TEST(ExpressionRecords, CalculateRecordWritesStorageWithoutEvents) {
  auto handler = MakeCom<TExpressionListLinkedInfo>();
  handler->SetMainFieldName("Total");
  handler->SetParam("Formula", Variant("Price * Qty"));
  TStaticSet data;
  data.AddField("Price", FieldType::Float);
  data.AddField("Qty", FieldType::Integer);
  data.AddField("Total", FieldType::Float);
  data.Open();
  for (auto [price, qty] : {std::pair{2.5, 4}, std::pair{1.0, 3}}) {
    data.Append();
    data.FieldByName("Price").SetAsFloat(price);
    data.FieldByName("Qty").SetAsInteger(qty);
    data.Post();
  }
  // Settles the appended rows first. Otherwise the last check would find them pending and could
  // not tell whether CalculateRecord had marked a change.
  data.CommitUpdates();
  for (RecBuf record : data.VisibleRecords()) handler->CalculateRecord(data, record);
  data.First();
  // 2.5 * 4 = 10 for the first record, and 1 * 3 = 3 for the second. The different results show
  // that each buffer was calculated from its own values, not from those of the current record.
  EXPECT_EQ(data.FieldByName("Total").AsFloat(), 10);
  data.Next();
  EXPECT_EQ(data.FieldByName("Total").AsFloat(), 3);
  EXPECT_FALSE(data.UpdatesPending());
}

}  // namespace

TEST(CalculatingHandlerErrors, AReadOnlyMainFieldIsKeptComputedButNotTypedInto) {
  // An undistributed sum: the planned sum minus the distributed one, shown read-only.
  auto handler = MakeCom<TActiveSubFieldsLinkedInfo>();
  handler->SetMainFieldName("M");
  handler->AddLink("Value1", LinkFlags::Reverse, "A");
  handler->AddLink("Value2", LinkFlags::Reverse, "B");
  LinkedRecord record(handler, {{"M", FieldType::Float}, {"A", FieldType::Float}, {"B", FieldType::Float}});
  // Set before any value is written, so the calculation below meets a field that is already
  // read-only.
  record.Data().FieldByName("M").SetReadOnly(true);
  record.Preset("B", "30");
  // A notifies the handler through its Reverse link, and M becomes 100 - 30 = 70 although the user
  // may not write to it.
  record.Type("A", "100");
  EXPECT_EQ(record.Text("M"), "70");
  EXPECT_TRUE(record.Data().FieldByName("M").ReadOnly()) << "still read-only to the user";
  // The handler's write must not have opened the field for good: typing into M is still refused,
  // with whatever exception type the field raises.
  EXPECT_THROW(record.Type("M", "5"), std::exception);
}
