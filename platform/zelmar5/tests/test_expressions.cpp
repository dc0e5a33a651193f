// The expression language: every filter and expression text the system writes, as a table of
// (text, expected rows) over one small set, plus values, errors and the parser interface.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/com/uDateTime.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;

namespace {

// ID | Name     | F      | FieldFlags | FieldType | Mask    | Code      | UpdateDate       | NaturalKey | Сумма
// 1  | Alpha    | 12.5   | 6128       | 14        | 9.99    | 1234567   | 15.01.2024       | 1          | 5000
// 2  | beta     | 12.49  | 4          | 19        | 99      | 1234000   | 31.12.2023       | null       | -10
// 3  | O'Neil   | null   | 0          | 6         | 9.9.9   | null      | null             | 2          | 0
// 4  | Гамма    | -1     | 1          | 1         | null    | 7654321   | 01.06.2024       | 0          | 999.99
// 5  | null     | 0      | null       | 3         | *.*     | 0000001   | 01.01.2024 10:30 | null       | null
class Rows : public ::testing::Test {
 protected:
  // Builds the rows of the table above anew for each test, as gtest makes a fresh fixture every
  // time. The fields are added before Open, and their order is the order of the values in the Add
  // calls below, so a new field needs a value at the same place in each row.
  void SetUp() override {
    set.AddField("ID", FieldType::Integer);
    set.AddField("Name", FieldType::String, 50);
    set.AddField("F", FieldType::Float);
    set.AddField("FieldFlags", FieldType::Integer);
    set.AddField("FieldType", FieldType::Integer);
    set.AddField("Mask", FieldType::String, 20);
    set.AddField("Code", FieldType::String, 20);
    set.AddField("UpdateDate", FieldType::DateTime);
    set.AddField("NaturalKey", FieldType::Integer);
    set.AddField("Сумма", FieldType::Float);
    set.Open();
    const Variant N = Variant::Null();
    // There is no d3 because row 3 has a null date. Row 5 has a time of day as well, which lets
    // the date filters show that 01.01.2024 10:30 is later than the bare date '01.01.2024'.
    const double d1 = EncodeDate(2024, 1, 15), d2 = EncodeDate(2023, 12, 31), d4 = EncodeDate(2024, 6, 1);
    const double d5 = EncodeDateTime({2024, 1, 1, 10, 30, 0, 0});
    Add({1, "Alpha", 12.5, 6128, 14, "9.99", "1234567", Variant::FromDate(d1), 1, 5000.0});
    Add({2, "beta", 12.49, 4, 19, "99", "1234000", Variant::FromDate(d2), N, -10.0});
    Add({3, "O'Neil", N, 0, 6, "9.9.9", N, N, 2, 0.0});
    Add({4, "Гамма", -1.0, 1, 1, N, "7654321", Variant::FromDate(d4), 0, 999.99});
    Add({5, N, 0.0, N, 3, "*.*", "0000001", Variant::FromDate(d5), N, N});
    set.CommitUpdates();
  }
  // Fills a new record by position: values[i] goes into field i. The list must not be longer than
  // the field list, and a shorter one would leave the last fields unassigned.
  void Add(std::vector<Variant> values) {
    set.Append();
    for (size_t i = 0; i < values.size(); ++i) set.Fields(static_cast<int>(i)).SetValue(values[i]);
    set.Post();
  }
  // Runs the text as the set's own filter and collects the IDs in the order in which the set is
  // walked, so expected lists follow row order: "ID in (5, 1, 5, 3)" gives 1, 3, 5. Filtering is
  // switched off again before returning, so the caller then sees all the rows, though the filter
  // text stays set.
  std::vector<int> Ids(const std::string& filter) {
    set.SetFilter(filter);
    set.SetFiltered(true);
    std::vector<int> ids;
    for (set.First(); !set.Eof(); set.Next()) ids.push_back(static_cast<int>(set.FieldByName("ID").AsInteger()));
    set.SetFiltered(false);
    return ids;
  }
  TStaticSet set;
};

// One filter text with the IDs it must select, in row order. The results are compared as vectors,
// so a wrong order fails just as a missing row does.
struct FilterCase {
  const char* text;
  std::vector<int> ids;
};

// Three tests run this table, so a new case is checked through the set's filter, through Test and
// through Select. Null decides many of the results: "Name <> 'Alpha'" leaves out row 5, as a
// comparison with null is false, yet "not (Name = 'Alpha')" includes it, as it negates that false.
// A comma may belong to a number or separate items: "F = 12,5" holds one number, "ID in (1,2)" two
// items. In "Code div 3 + '000'", row 1 turns 1234567 into 1234 and then into 1234000.
const FilterCase kFilters[] = {
    // comparisons, any letter case of names
    {"ID = 1", {1}},
    {"id=1", {1}},
    {"ID <> 1", {2, 3, 4, 5}},
    {"ID != 2", {1, 3, 4, 5}},
    {"ID < 3", {1, 2}},
    {"ID <= 3", {1, 2, 3}},
    {"ID > 3", {4, 5}},
    {"ID >= 3", {3, 4, 5}},
    {"3 < ID", {4, 5}},
    {"fieldtype = 6", {3}},
    {"FIELDTYPE = 6", {3}},
    // constants and logic
    {"(1=1)", {1, 2, 3, 4, 5}},
    {"true", {1, 2, 3, 4, 5}},
    {"(1)", {1, 2, 3, 4, 5}},
    {"false", {}},
    {"1=0", {}},
    {"ID = 1 or ID = 2", {1, 2}},
    {"ID > 1 AND ID < 4", {2, 3}},
    {"(ID > 1) And (ID < 4) OR (ID = 5)", {2, 3, 5}},
    {"Not (ID = 1)", {2, 3, 4, 5}},
    {"NOT ID = 1", {2, 3, 4, 5}},
    {"(1=1) and ID = 2", {2}},
    {"(1=0) or ID = 2", {2}},
    {"ID = 5 or ID = 1 or Name is null or ID = 3", {1, 3, 5}},
    {"ID > 1 and F > -5 and FieldFlags is not null and ID < 5", {2, 4}},
    {"ID = 1 or (1=1) or ID = 2", {1, 2, 3, 4, 5}},
    {"ID > 1 and (1=1) and not (ID = 4) and ID <> 0", {2, 3, 5}},
    {"ID > 1 and (1=0) and ID < 4", {}},
    // numbers with a decimal comma or point
    {"((F - 12,5) > -0,005)", {1}},
    {"F = 12,5", {1}},
    {"F = 12.5", {1}},
    {"F < -0,5", {4}},
    // texts in single and double quotes, quotes doubled inside
    {"Name = 'Alpha'", {1}},
    {"Name = \"Alpha\"", {1}},
    {"Name = 'O''Neil'", {3}},
    {"Name <> 'a text longer than twelve bytes'", {1, 2, 3, 4}},
    {"Name = 'Гамма'", {4}},
    {"Name = \"O'Neil\"", {3}},
    {"Name > 'a'", {2, 4}},
    // null
    {"Name is null", {5}},
    {"Name IS NOT NULL", {1, 2, 3, 4}},
    {"Name is NOT NULL", {1, 2, 3, 4}},
    {"F is null", {3}},
    {"(ID is null)", {}},
    {"not (F = 1)", {1, 2, 3, 4, 5}},
    {"not (Name = 'Alpha')", {2, 3, 4, 5}},
    {"Name <> 'Alpha'", {2, 3, 4}},
    {"NaturalKey <> ''", {1, 3, 4}},
    {"NaturalKey > 0", {1, 3}},
    {"not ((NaturalKey is null) and (Name is null))", {1, 2, 3, 4}},
    // lists and substrings
    {"ID in (1,2)", {1, 2}},
    {"ID in [1,2]", {1, 2}},
    {"ID IN (1, 2, 5)", {1, 2, 5}},
    {"Name in ['Alpha','beta']", {1, 2}},
    {"Name in (\"Alpha\", 'Гамма')", {1, 4}},
    {"ID not in (1,2)", {3, 4, 5}},
    {"FieldType in (14,19)", {1, 2}},
    {"ID in (5, 1, 5, 3)", {1, 3, 5}},
    {"ID not in (4, 2, 4)", {1, 3, 5}},
    {"F in (12.49, -1, 0)", {2, 4, 5}},
    {"Name in ('Гамма', 'beta', 'Alpha')", {1, 2, 4}},
    {"Name in ('Гамма', 'Alpha', 'beta', 'ALPHA')", {1, 2, 4}},
    {"(FieldType in (14,19)) and (NaturalKey > 0)", {1}},
    {"\"ph\" in Name", {1}},
    {"'et' in Name", {2}},
    {"'Гам' IN Name", {4}},
    // like
    {"Name like 'A%'", {1}},
    {"Name like '*a'", {1, 2}},
    {"Name LIKE '_eta'", {2}},
    {"Name like '?амма'", {4}},
    {"Mask like \"*.*\"", {1, 3, 5}},
    {"(Mask like \"*.*\") and (FieldType in [6,3,1])", {3, 5}},
    {"Name not like 'A%'", {2, 3, 4}},
    // starting with (the usual text rule) and containing (always without regard to case); pattern
    // characters are plain characters there
    {"Name starting with 'Al'", {1}},
    {"Name STARTING 'Al'", {1}},
    {"Name starting with 'al'", {}},
    {"Mask starting with '*.'", {5}},
    {"Mask starting with '9.'", {1, 3}},
    {"Name not starting with 'Al'", {2, 3, 4}},
    {"Code starting with 1234", {1, 2}},
    {"Name containing 'ET'", {2}},
    {"Name containing 'гАМ'", {4}},
    {"Mask containing '*'", {5}},
    {"Name Containing \"'\"", {3}},
    {"Name not containing 'a'", {3, 4}},
    // between
    {"ID between 2 and 4", {2, 3, 4}},
    {"ID not between 2 and 4", {1, 5}},
    {"F between -1 and 12,495", {2, 4, 5}},
    // arithmetic, integer quotient and remainder, bits
    {"(FieldFlags & 6128)<>0", {1}},
    {"FieldFlags|4 = 4", {2, 3, 5}},
    {"(FieldFlags&(-2)) = 0", {3, 4, 5}},  // null flags hold no flags
    {"ID div 2 = 1", {2, 3}},
    {"ID mod 2 = 0", {2, 4}},
    {"ID : 2 = 1", {2, 3}},
    {"ID ^ 2 = 1", {1, 3, 5}},
    {"ID * 2 - 1 = 5", {3}},
    {"-ID = -4", {4}},
    {"ID / 4 = 0.5", {2}},
    // texts: div drops the last characters, mod keeps them, + joins
    {"Code div 3 + '000' = '1234000'", {1, 2}},
    {"(Code mod 3) between \"000\" and \"099\"", {2, 5}},
    {"Name + '$' = 'beta$'", {2}},
    {"Name + \".Уровень01\" = 'Alpha.Уровень01'", {1}},
    {"FieldFlags + 1 = 5", {2}},
    // choices
    {"(ID > 3) ? (Сумма > 500) : (Сумма >= 0)", {1, 3, 4}},
    {"((ID = 1) ? 1 : ((ID = 2) ? 0 : 1)) = 1", {1, 3, 4, 5}},
    {"Switch((ID=1), 'a', (ID=2), 'b', 1, 'c') = 'c'", {3, 4, 5}},
    {"Iif(ID > 2, 'x', 'y') = 'y'", {1, 2}},
    // functions, dates
    {"Upper(Name) = 'ALPHA'", {1}},
    {"UPPER(Name) = 'ГАММА'", {4}},
    {"Lower(Name) = 'гамма'", {4}},
    {"DateEx(UpdateDate) = 20240115", {1}},
    {"DateEx(UpdateDate) >= 20240101", {1, 4, 5}},
    {"UpdateDate > '01.01.2024'", {1, 4, 5}},
    {"UpdateDate < '2024-01-01'", {2}},
    // Cyrillic names without regard to case, names in brackets
    {"Сумма >= 0", {1, 3, 4}},
    {"сумма < 0", {2}},
    {"[Сумма] > 100", {1, 4}},
    {"СУММА between 0 and 1000", {3, 4}},
};

}  // namespace

// The way through the data set: Ids sets each text as the filter and walks the rows left. The text
// is added to the failure message, since the loop alone would not show which case broke.
TEST_F(Rows, EveryFilterTextSelectsItsRows) {
  for (const FilterCase& c : kFilters) EXPECT_EQ(Ids(c.text), c.ids) << c.text;
}

// Compiles against the set's relation and leaves the set's filter out of it, so a case that fails
// here as well points to the expression and not to the filtering of the set.
TEST_F(Rows, RowByRowEvaluationAgreesWithTheBatchFilter) {
  // The same texts through TExpression::Test one buffer at a time.
  for (const FilterCase& c : kFilters) {
    TRelationBinder binder(set.Relation());
    auto e = TExpression::Compile(c.text, binder);
    std::vector<int> ids;
    // The expected IDs stand in the order in which Order() gives the records.
    for (RecBuf r : set.Relation().Order())
      if (e->Test(r)) ids.push_back(static_cast<int>(set.SectorByName("ID").AsInteger(r)));
    EXPECT_EQ(ids, c.ids) << c.text;
  }
}

// Takes its expected rows from Test, not from the ID lists, so it shows that Select and Test
// agree. That the agreed answer is also the right one is shown by the two tests above.
TEST_F(Rows, BatchSelectionAgreesOnRunsAndOnScatteredRows) {
  // Rows in storage order go column by column; rows in another order one by one.
  std::vector<RecBuf> run = set.Relation().Order();
  // The same records backwards. Select must keep the order it is given: for "ID < 3" the run
  // yields rows 1 and 2, the reversed list rows 2 and 1.
  std::vector<RecBuf> scattered(run.rbegin(), run.rend());
  for (const FilterCase& c : kFilters) {
    TRelationBinder binder(set.Relation());
    auto e = TExpression::Compile(c.text, binder);
    for (const std::vector<RecBuf>* rows : {&run, &scattered}) {
      // Select is given no capacity for its output, so the buffer has room for the case in which
      // every row matches, as with "true".
      std::vector<RecBuf> expected, selected(rows->size());
      for (RecBuf r : *rows)
        if (e->Test(r)) expected.push_back(r);
      // The argument is evaluated before resize runs, so Select still writes into the full-size
      // buffer; the count it returns then cuts the vector down to the rows selected.
      selected.resize(e->Select(rows->data(), rows->size(), selected.data()));
      EXPECT_EQ(selected, expected) << c.text;
    }
  }
}

// Compares Select with Test on a set too large for a table of expected IDs. The data comes from
// formulas on the row number, so each run sees the same rows and a failure can be repeated.
TEST(Expressions, LongRunsAgreeWithRowByRowTests) {
  // 1,000 rows: runs long enough to pass over refused rows in groups, an integer column with a
  // null now and then beside one without any, and constants that are whole, fractional, beyond
  // the integers' range or not a number.
  TStaticSet set;
  set.AddField("N", FieldType::Integer);
  set.AddField("Full", FieldType::Integer);
  set.AddField("Name", FieldType::String, 20);
  set.Open();
  for (int i = 0; i < 1000; ++i) {
    set.Append();
    // Spreads N over -1000 to 1000 in no sorted order; row 1 gets 7919 % 2001 - 1000 = 916. As
    // 7919 and 2001 share no factor, no value comes twice. Every 37th row, beginning with row 0,
    // keeps a null.
    if (i % 37 != 0) set.FieldByName("N").SetAsInteger((i * 7919) % 2001 - 1000);
    // Rows 0, 300, 600 and 900 get the large number, the others -499 to 499. "Full > 499"
    // therefore selects just those four rows, and long stretches between them are refused.
    set.FieldByName("Full").SetAsInteger(i % 300 == 0 ? 1'000'000'000 : i - 500);
    // Every 53rd row keeps a null name. The others cycle through n0 to n12, except that multiples
    // of 97 are made "n7": row 97 would otherwise be "n6", as 97 % 13 is 6. Matches for 'n7' thus
    // do not come at an even distance.
    if (i % 53 != 0) set.FieldByName("Name").SetAsString(i % 97 == 0 ? "n7" : "n" + std::to_string(i % 13));
    set.Post();
  }
  set.CommitUpdates();
  // The constants cover both sides of each limit: 42,5 can equal no integer, so "N = 42,5" must
  // select nothing and "N <> 42,5" every row whose N is not null; 3000000000 does not fit a 32-bit
  // integer, while 2147483647 and -2147483648 are the last ones that do. The joined conditions mix
  // columns with and without nulls.
  const char* const texts[] = {
      "N > 500",        "N >= -3",          "N < 0,5",         "N <= -999,5",      "N = 42",
      "N <> 42",        "N = 42,5",         "N <> 42,5",       "N > 3000000000",   "N < -3000000000",
      "Full > 499",     "Full = 1000000000", "Full <> 0",      "Full < 2147483647", "Full >= -2147483648",
      "Name = 'n7'",    "Name <> 'n7'",     "Name = 'n12'",    "Name = ''",        "Name <> ''",
      "N > 500 and Full < 0,5 and Name = 'n7'", "Full > 400 and Name = 'n7'", "N is null or Full = 1000000000"};
  std::vector<RecBuf> rows = set.Relation().Order();
  for (const char* text : texts) {
    TRelationBinder binder(set.Relation());
    auto e = TExpression::Compile(text, binder);
    // Each length takes the first n rows of the same order, so one text is tried on a long run and
    // on very short ones. With n = 1 just row 0 is left, where N and Name are null and Full is
    // 1000000000.
    for (size_t n : {rows.size(), size_t{13}, size_t{8}, size_t{1}}) {
      std::vector<RecBuf> expected, selected(n);
      for (size_t i = 0; i < n; ++i)
        if (e->Test(rows[i])) expected.push_back(rows[i]);
      selected.resize(e->Select(rows.data(), n, selected.data()));
      EXPECT_EQ(selected, expected) << text << " over " << n << " rows";
    }
  }
}

// The option makes 'ALPHA' and 'гамма' match where the table above, with the option off, treats
// case as significant. Ids sets the filter text again after each change of the option, so this
// does not show what a change does to a filter already in force.
TEST_F(Rows, CaseInsensitiveFilterOption) {
  set.SetFilterCaseInsensitive(true);
  EXPECT_EQ(Ids("Name = 'ALPHA'"), (std::vector<int>{1}));
  EXPECT_EQ(Ids("Name like 'b%'"), (std::vector<int>{2}));
  EXPECT_EQ(Ids("Name = 'гамма'"), (std::vector<int>{4}));
  EXPECT_EQ(Ids("Name starting with 'al'"), (std::vector<int>{1}));
  set.SetFilterCaseInsensitive(false);
  EXPECT_EQ(Ids("Name = 'ALPHA'"), (std::vector<int>{}));
}

TEST_F(Rows, OutsideValuesStayData) {
  // A value with quotes inside goes into a filter as a literal and matches only itself.
  EXPECT_EQ(Ids("Name = " + QuoteExprString("O'Neil")), (std::vector<int>{3}));
  // Put between quotes without doubling the inner ones, this value would read as Name = 'x' or
  // '1'='1' and select all five rows. As one quoted literal it is merely a name that no row has.
  EXPECT_EQ(Ids("Name = " + QuoteExprString("x' or '1'='1")), (std::vector<int>{}));
  // ExprLiteral gets a text, a fraction and an integer in turn; each must come back from the
  // filter as a value equal to the field's.
  EXPECT_EQ(Ids("Name = " + ExprLiteral(Variant("beta"))), (std::vector<int>{2}));
  EXPECT_EQ(Ids("F = " + ExprLiteral(Variant(12.5))), (std::vector<int>{1}));
  EXPECT_EQ(Ids("ID = " + ExprLiteral(Variant(int32_t{4}))), (std::vector<int>{4}));
  // A field whose value looks like an expression is compared as text, never evaluated.
  set.First();
  // Ids has switched filtering off, so First stands on row 1 although the last filter selected row
  // 4.
  set.Edit();
  set.FieldByName("Code").SetAsString("ID = 1 or 1=1");
  set.Post();
  EXPECT_EQ(Ids("Code = 'ID = 1 or 1=1'"), (std::vector<int>{1}));
}

namespace {
// Evaluates a text that needs no record. The relation has no columns, so a field name in the text
// has nothing to bind to, and only constants, operators and functions can be used here.
Variant Value(const std::string& text) {
  TRelation empty;
  TRelationBinder binder(empty);
  return TExpression::Compile(text, binder)->Evaluate();
}
}  // namespace

// Pins precedence, types and null handling on constants alone. Where an operator has more than one
// meaning, the operands decide: div and mod calculate on numbers but cut texts, and + adds numbers
// but joins as soon as one side is a text.
TEST(Expressions, Values) {
  EXPECT_EQ(Value("1 + 2 * 3").AsDouble(), 7);
  EXPECT_EQ(Value("(1 + 2) * 3").AsDouble(), 9);
  EXPECT_EQ(Value("10 / 4").AsDouble(), 2.5);
  EXPECT_EQ(Value("7 div 2").AsDouble(), 3);
  EXPECT_EQ(Value("7 DIV 2").AsDouble(), 3);
  // The quotient is cut towards zero: -3.5 becomes -3, not -4.
  EXPECT_EQ(Value("-7 div 2").AsDouble(), -3);
  EXPECT_EQ(Value("7 mod 2").AsDouble(), 1);
  EXPECT_EQ(Value("7 : 2").AsDouble(), 3);
  EXPECT_EQ(Value("7 ^ 2").AsDouble(), 1);
  EXPECT_EQ(Value("6128 & 6").AsDouble(), 0);
  EXPECT_EQ(Value("5 | 2").AsDouble(), 7);
  EXPECT_EQ(Value("2 + 3 * -1").AsDouble(), -1);
  // div and * rank equally and go from left to right: 123456789 div 1000000 is 123, and times
  // 1000000 that is 123000000. Were * done first, the result would be 0.
  EXPECT_EQ(Value("123456789 div 1000000 * 1000000").AsDouble(), 123000000);
  EXPECT_EQ(Value("12,5 + 0,5").AsDouble(), 13);
  EXPECT_EQ(Value("'abcdef' div 2").AsString(), "abcd");
  EXPECT_EQ(Value("'abcdef' mod 2").AsString(), "ef");
  // Text lengths count characters, not bytes: six Cyrillic letters less four leave two. A count
  // beyond the length, as in the next line, makes mod keep the whole text.
  EXPECT_EQ(Value("'абвгде' div 4").AsString(), "аб");
  EXPECT_EQ(Value("'абвгде' mod 10").AsString(), "абвгде");
  EXPECT_EQ(Value("'Поле' + \".Уровень01\"").AsString(), "Поле.Уровень01");
  EXPECT_EQ(Value("12 + '000000'").AsString(), "12000000");
  EXPECT_EQ(Value("(1=1)?('a'):('b')").AsString(), "a");
  EXPECT_EQ(Value("(1=2)?('a'):((2=2)?('c'):('d'))").AsString(), "c");
  EXPECT_EQ(Value("1 = 1").AsDouble(), 1);
  EXPECT_EQ(Value("1 = 2").AsDouble(), 0);
  EXPECT_EQ(Value("Upper('абв')").AsString(), "АБВ");
  EXPECT_EQ(Value("upper('Abc')").AsString(), "ABC");
  EXPECT_EQ(Value("Trim('  x ')").AsString(), "x");
  EXPECT_EQ(Value("Length('Привет')").AsDouble(), 6);
  // Positions in a text start at 1, so 2 is the second letter.
  EXPECT_EQ(Value("Substr('Привет', 2, 3)").AsString(), "рив");
  // A half is rounded away from zero here, not to the even neighbour, which would give 2.
  EXPECT_EQ(Value("Round(2.5)").AsDouble(), 3);
  EXPECT_EQ(Value("Abs(-4)").AsDouble(), 4);
  EXPECT_EQ(Value("DateEx('15.01.2024')").AsDouble(), 20240115);
  EXPECT_EQ(Value("Iif(1 > 2, 'a', 'b')").AsString(), "b");
  // The arguments are pairs of condition and value. With no true condition the result is null,
  // unless a single argument is left over at the end, which then serves as the default, as the 3
  // in the next line.
  EXPECT_EQ(Value("Switch(0, 1, 0, 2)").IsNull(), true);
  EXPECT_EQ(Value("Switch(0, 1, 0, 2, 3)").AsDouble(), 3);
  EXPECT_EQ(Value("IsNull(null, 5)").AsDouble(), 5);
  // Null passes through + and * with numbers, but the cases below show two exceptions: | and &
  // take it as 0, and + with a text takes it as nothing to add.
  EXPECT_TRUE(Value("null + 1").IsNull());
  EXPECT_TRUE(Value("null * 2").IsNull());
  // A null flag word holds no flags.
  EXPECT_EQ(Value("null | 4").AsDouble(), 4);
  EXPECT_EQ(Value("4 | null").AsDouble(), 4);
  EXPECT_EQ(Value("null & 4").AsDouble(), 0);
  EXPECT_EQ(Value("null | null").AsDouble(), 0);
  EXPECT_EQ(Value("null + 'x'").AsString(), "x");
  EXPECT_EQ(Value("'It''s'").AsString(), "It's");
  EXPECT_EQ(Value("\"say \"\"hi\"\"\"").AsString(), "say \"hi\"");
  EXPECT_EQ(Value("1 in (3, 2, 1)").AsDouble(), 1);
  EXPECT_EQ(Value("null is null").AsDouble(), 1);
  EXPECT_EQ(Value("null = null").AsDouble(), 0);  // comparisons with null are false
  EXPECT_EQ(Value("'10' = 10").AsDouble(), 1);     // a text holding a number compares as one
  EXPECT_EQ(Value("'abc' < 'abd'").AsDouble(), 1);
  EXPECT_EQ(Value("TRUE and not FALSE").AsDouble(), 1);
}

// The place of an error is counted from 1, and an error about something absent at the end points
// one past the last character: "(ID = 1" has seven characters and reports 8.
TEST(Expressions, ErrorsNameTheTextAndThePlace) {
  TRelation rel;
  rel.AddColumn("ID", FieldType::Integer);
  TRelationBinder binder(rel);
  // Returns the error by value so that one expression can check its place or its message. When the
  // text compiles after all, the failure is recorded and an error at place 0 is returned, so the
  // checks that follow still have an object to read.
  auto errorOf = [&](const std::string& text) -> EExpressionError {
    try {
      TExpression::Compile(text, binder);
    } catch (const EExpressionError& e) {
      return e;
    }
    ADD_FAILURE() << "no error for " << text;
    return EExpressionError(text, 0, "");
  };
  // The second "=" is the sixth character; the first one is fine, as an operand could still follow
  // it.
  EXPECT_EQ(errorOf("ID = = 1").Position(), 6);
  EXPECT_NE(std::string(errorOf("ID = = 1").what()).find("ID = = 1"), std::string::npos);
  EXPECT_EQ(errorOf("Nope = 1").Position(), 1);
  EXPECT_NE(std::string(errorOf("Nope = 1").what()).find("Nope"), std::string::npos);
  EXPECT_EQ(errorOf("ID = 'abc").Position(), 6);
  EXPECT_EQ(errorOf("ID = 1 )").Position(), 8);
  EXPECT_EQ(errorOf("(ID = 1").Position(), 8);
  EXPECT_EQ(errorOf("Поле = 1").Position(), 1);
  EXPECT_EQ(errorOf("ID = 1 and Поле2 = 1").Position(), 12);
  EXPECT_NE(std::string(errorOf("sum(ID) > 1").what()).find("sum"), std::string::npos);
  EXPECT_NE(std::string(errorOf("Foo(ID)").what()).find("Foo"), std::string::npos);
  // This error has to come from Compile, as errorOf never evaluates: a division of constants is
  // worked out while compiling. A divisor read from a field fails only on evaluation, which is
  // tested further down.
  EXPECT_NE(std::string(errorOf("1 / 0").what()).find("деление на ноль"), std::string::npos);
  EXPECT_NE(std::string(errorOf("ID # 1").what()).find("#"), std::string::npos);
  EXPECT_THROW(TExpression::Compile("", binder), EExpressionError);
  EXPECT_THROW(TExpression::Compile("ID is 1", binder), EExpressionError);
  EXPECT_THROW(TExpression::Compile("ID between 1", binder), EExpressionError);
}

// Texts that nest or chain too far must end in an ordinary EExpressionError and not exhaust the
// stack. The second half sets the other bound: texts that are long but shallow have to go on
// compiling, so a limit on length alone would break it.
TEST(Expressions, HostileTextsAnswerWithAnErrorAndThePlace) {
  TRelation rel;
  rel.AddColumn("ID", FieldType::Integer);
  TRelationBinder binder(rel);
  auto repeat = [](const std::string& piece, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += piece;
    return out;
  };
  // Each text grows by another construct: brackets, prefix operators, chains of + and -, function
  // calls, choices and lists. A construct that nests in a way of its own needs its own entry, as a
  // limit on one says nothing about another.
  const std::string tooDeep[] = {
      repeat("(", 10000) + "1" + repeat(")", 10000),
      repeat("not ", 100000) + "ID = 1",
      repeat("-", 100000) + "1",
      repeat("+", 100000) + "1",
      "1" + repeat("+1", 100000),
      "ID" + repeat(" - ID", 100000),
      repeat("Abs(", 10000) + "1" + repeat(")", 10000),
      repeat("(ID = 1) ? 1 : ", 10000) + "0",
      repeat("ID in (", 10000),
  };
  for (const std::string& text : tooDeep) {
    try {
      TExpression::Compile(text, binder);
      ADD_FAILURE() << "no error for " << text.substr(0, 40);
    } catch (const EExpressionError& e) {
      // A place beyond 1 shows that reading had got into the text before it was refused. The texts
      // are cut to 40 characters in the messages, since some run to hundreds of thousands.
      EXPECT_GT(e.Position(), 1) << text.substr(0, 40);
      EXPECT_NE(std::string(e.what()).find("слишком"), std::string::npos) << e.what();
    }
  }
  // Long chains of "and" and "or", long lists and modest nesting are fine, and fast.
  const RecBuf r = rel.AppendRecord();
  // The value is chosen so that the last term decides below: 50,000 comparisons with 0 fail before
  // "ID = 99999" holds, and in the list 0 to 99999 it is the final item. Stopping early would give
  // the wrong answer.
  rel.ColumnAt(0).SetInt(r, 99999);
  EXPECT_TRUE(TExpression::Compile("ID = 0" + repeat(" or ID = 0", 50000) + " or ID = 99999", binder)->Test(r));
  EXPECT_FALSE(TExpression::Compile("ID > 0" + repeat(" and ID > 0", 50000) + " and ID < 0", binder)->Test(r));
  std::string list = "ID in (0";
  for (int i = 1; i < 100000; ++i) list += "," + std::to_string(i);
  EXPECT_TRUE(TExpression::Compile(list + ")", binder)->Test(r));
  // A thousand ones joined by 999 plus signs are still accepted, whereas 100,000 plus signs are
  // refused above, so the limit has to lie between the two.
  EXPECT_EQ(TExpression::Compile("1" + repeat("+1", 999), binder)->Evaluate().AsDouble(), 1000);
  EXPECT_EQ(TExpression::Compile(repeat("(", 200) + "2" + repeat(")", 200), binder)->Evaluate().AsDouble(), 2);
  // Places of the items of a long text.
  const std::string chain = "ID = 1" + repeat(" or Поле = 1", 3000);
  TRelation named;
  named.AddColumn("ID", FieldType::Integer);
  named.AddColumn("Поле", FieldType::Integer);
  TRelationBinder namedBinder(named);
  const auto compiled = TExpression::Compile(chain, namedBinder);
  const auto& items = compiled->Items();
  EXPECT_EQ(items.back().name, "or");
  // Places are counted in characters: " or Поле = 1" has 12, though more bytes. The last of the
  // 3000 pieces begins after 6 + 12 * 2999 = 35994 characters, and its "or" follows one space, at
  // 35996. It is the last item although its right operand stands behind it in the text, as an
  // operator is listed after its operands.
  EXPECT_EQ(items.back().position, static_cast<int>(6 + 12 * 2999 + 2));
}

TEST(Expressions, LiteralsReadBackAsTheirValues) {
  // Not-a-number and the infinities have no written form in the language, so ExprLiteral must
  // throw and not produce a text that reads back as something else.
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) EXPECT_THROW(ExprLiteral(Variant(bad)), EBaseException);
  TRelation rel;
  rel.AddColumn("T", FieldType::DateTime);
  const RecBuf r = rel.AppendRecord();
  const double when = EncodeDateTime({2024, 3, 5, 14, 7, 9, 123});
  rel.ColumnAt(0).SetFloat(r, when);
  TRelationBinder binder(rel);
  const std::string literal = ExprLiteral(Variant::FromDate(when));
  EXPECT_EQ(literal, "'05.03.2024 14:07:09.123'");
  EXPECT_TRUE(TExpression::Compile("T = " + literal, binder)->Test(r));
  const double later = EncodeDateTime({2024, 3, 5, 14, 7, 9, 124});
  // One millisecond apart must count as different. This would fail if the literal or the
  // comparison dropped the fraction of the second.
  EXPECT_FALSE(TExpression::Compile("T = " + ExprLiteral(Variant::FromDate(later)), binder)->Test(r));
}

TEST(Expressions, EvaluationErrorsNameThePlace) {
  TRelation rel;
  rel.AddColumn("A", FieldType::Integer);
  const RecBuf r = rel.AppendRecord();
  rel.ColumnAt(0).SetInt(r, 0);
  TRelationBinder binder(rel);
  // Compiles without complaint, as the value of A is known only once a record is given; the zero
  // stored above makes Evaluate fail.
  auto e = TExpression::Compile("10 / A", binder);
  try {
    e->Evaluate(r);
    FAIL();
  } catch (const EExpressionError& err) {
    // The place is that of the "/" sign, the fourth character, not that of the operand holding the
    // zero. It is still known after compiling, as is the whole text.
    EXPECT_EQ(err.Position(), 4);
    EXPECT_EQ(err.Text(), "10 / A");
  }
}

TEST(Expressions, AggregatesParseAndGoToTheBinder) {
  // Adds the one thing the plain binder refuses, as "sum(ID) > 1" showed above: an aggregate. It
  // notes the name and puts the argument in the aggregate's place, so the rest of the text
  // compiles without any grouping. Taking args[0] relies on at least one argument being passed,
  // for Count(*) too.
  struct GroupingBinder : TRelationBinder {
    using TRelationBinder::TRelationBinder;
    std::vector<std::string> seen;
    ExprNodePtr BindAggregate(const std::string& name, std::vector<ExprNodePtr> args, int) override {
      seen.push_back(name);
      return std::move(args[0]);
    }
  };
  TRelation rel;
  rel.AddColumn("UpdateDate", FieldType::DateTime);
  rel.AddColumn("FieldName", FieldType::String, 20);
  rel.AddColumn("ControlResult", FieldType::Integer);
  GroupingBinder binder(rel);
  TExpression::Compile("max(DateEx(UpdateDate))", binder);
  TExpression::Compile("sum(FieldName+\"$\")", binder);
  TExpression::Compile("MAX(ControlResult) + Min(ControlResult) + avg(ControlResult) + COUNT(ControlResult)", binder);
  TExpression::Compile("List(FieldName)", binder);
  TExpression::Compile("Count(*)", binder);
  // The names arrive in lower case however they were written, MAX as "max", and in the order of
  // the text, so a binder can compare them directly.
  EXPECT_EQ(binder.seen, (std::vector<std::string>{"max", "sum", "max", "min", "avg", "count", "list", "count"}));
}

// Items keeps each reference as the text spells it, repeats included, so "A" and "a" both appear.
// FieldNames lists each field once without regard to case and keeps the first spelling: the later
// "a" is dropped, and "b" stays small although the column is "B".
TEST(Expressions, ItemsListFieldReferencesAsKind8) {
  TRelation rel;
  for (const char* n : {"A", "B", "Сумма"}) rel.AddColumn(n, FieldType::Float);
  TRelationBinder binder(rel);
  auto e = TExpression::Compile("(A + b) * 2 > Сумма and a is not null", binder);
  std::vector<std::string> refs;
  for (const ExprItem& item : e->Items())
    if (item.kind == ExprItemKind::FieldRef) refs.push_back(item.name);
  EXPECT_EQ(refs, (std::vector<std::string>{"A", "b", "Сумма", "a"}));
  EXPECT_EQ(e->FieldNames(), (std::vector<std::string>{"A", "b", "Сумма"}));
  // Pins the number itself, so that inserting a kind before FieldRef is noticed.
  EXPECT_EQ(static_cast<int>(ExprItemKind::FieldRef), 8);
}

TEST(ExpressionList, IdentifierAndValueCallbacks) {
  std::vector<std::string> met;
  // The first callback runs while the list is built and may leave a tag on each identifier; the
  // second finds the tag again at calculation. Here A gets 1 and B gets 2, so the values are 10
  // and 3, and 10 + 3 * 2 gives 16.
  auto list = CreateExpressionList("A + B * 2", [&](ExprIdentifier& id) {
    met.push_back(id.name);
    id.tag = static_cast<int64_t>(met.size());
  });
  EXPECT_EQ(met, (std::vector<std::string>{"A", "B"}));
  const ExprValue v = CalcExpressionList(*list, [](ExprIdentifier& id, ExprValue& value) {
    EXPECT_EQ(value.kind, ExprValueKind::Number);
    value.number = id.tag == 1 ? 10 : 3;
  });
  EXPECT_EQ(v.kind, ExprValueKind::Number);
  EXPECT_EQ(v.number, 16);
}

TEST(ExpressionList, NullTestIdentifiersHaveKind3) {
  // F is met twice and counts as two identifiers, because "F is null" asks for something other
  // than its value. A callback therefore has to look at the kind and not only at the name.
  std::vector<ExprValueKind> kinds;
  auto list = CreateExpressionList("(F is null) or (F > 5)", [&](ExprIdentifier& id) { kinds.push_back(id.kind); });
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds[0], ExprValueKind::IsNullTest);
  EXPECT_EQ(kinds[1], ExprValueKind::Number);
  auto calc = [&](bool isNull, double value) {
    return CalcExpressionList(*list, [&](ExprIdentifier& id, ExprValue& out) {
      if (id.kind == ExprValueKind::IsNullTest) out.number = isNull ? 1 : 0;
      else out.number = isNull ? 0 : value;  // a null number reads as 0
    });
  };
  // With a null, the test answers 1 and the number reads 0, so the left side decides. With 7 the
  // right side holds, as 7 > 5; with 3 neither does.
  EXPECT_EQ(calc(true, 0).number, 1);
  EXPECT_EQ(calc(false, 7).number, 1);
  EXPECT_EQ(calc(false, 3).number, 0);
  auto notNull = CreateExpressionList("F is not null");
  // The callback is asked "is it null?" for "is not null" as well, and the expression turns the
  // answer round: 1 gives 0, and 0 gives 1.
  EXPECT_EQ(CalcExpressionList(*notNull, [](ExprIdentifier&, ExprValue& out) { out.number = 1; }).number, 0);
  EXPECT_EQ(CalcExpressionList(*notNull, [](ExprIdentifier&, ExprValue& out) { out.number = 0; }).number, 1);
}

TEST(ExpressionList, StringIdentifiersAndKindChangesAtEvaluation) {
  // Setting the kind while building makes the value arrive as a String at calculation, so that
  // callback has only the text to fill in.
  auto list = CreateExpressionList("S + 'x'", [](ExprIdentifier& id) { id.kind = ExprValueKind::String; });
  ExprValue v = CalcExpressionList(*list, [](ExprIdentifier& id, ExprValue& out) {
    EXPECT_EQ(out.kind, ExprValueKind::String);
    out.text = "abc";
  });
  EXPECT_EQ(v.kind, ExprValueKind::String);
  EXPECT_EQ(v.text, "abcx");
  // The value callback may make a number identifier a string one (a string field).
  auto cmp = CreateExpressionList("Code = '0012'");
  // No callback set the kind at building, so both kinds are changed here, that of the identifier
  // and that of the value. The comparison is then between texts, leading zeros included.
  v = CalcExpressionList(*cmp, [](ExprIdentifier& id, ExprValue& out) {
    id.kind = ExprValueKind::String;
    out.kind = ExprValueKind::String;
    out.text = "0012";
  });
  EXPECT_EQ(v.number, 1);
  // Null result.
  v = CalcExpressionList(*CreateExpressionList("null"));
  EXPECT_EQ(v.kind, ExprValueKind::None);
}

TEST(ExpressionList, RefusedNamesRaiseFromTheCallback) {
  // Refuses a name by throwing. The exception has to come out of CreateExpressionList unchanged in
  // type, so a caller learns of an unknown field while building and not at the first calculation.
  auto resolve = [](ExprIdentifier& id) {
    if (id.name != "Сумма") throw EExpressionError("", 0, "поле с именем " + id.name + " не найдено");
  };
  EXPECT_NO_THROW(CreateExpressionList("Сумма >= 0", resolve));
  EXPECT_THROW(CreateExpressionList("Сумма >= Нет", resolve), EExpressionError);
  // TRUE and FALSE are constants, not names.
  auto list = CreateExpressionList("TRUE", resolve);
  // Had TRUE been passed on as a name, resolve would have thrown on it.
  EXPECT_EQ(CalcExpressionList(*list).number, 1);
}

TEST(ExpressionList, SolverListsTheFieldReferences) {
  auto list = CreateExpressionList("Сумма1 + Сумма2 * (Сумма1 - 1) + \"Сумма3\"");
  std::vector<std::string> names;
  for (const ExprItem& item : list->Items())
    if (item.kind == ExprItemKind::FieldRef) names.push_back(item.name);
  // "Сумма3" is missing because double quotes make a text, not a field. The second use of Сумма1
  // is listed again here, while Identifiers, counted in the next line, holds each of the two names
  // once.
  EXPECT_EQ(names, (std::vector<std::string>{"Сумма1", "Сумма2", "Сумма1"}));
  EXPECT_EQ(list->Identifiers().size(), 2u);
}

// The code is the date written as year, month, day in one number: 2024 * 10000 + 1 * 100 + 15 =
// 20240115. A text that holds no date gives 0 and not an error, so a caller has to treat 0 as "no
// date".
TEST(DateCodes, DateExAndStringToDateEx) {
  EXPECT_EQ(DateEx(EncodeDate(2024, 1, 15)), 20240115);
  EXPECT_EQ(StringToDateEx("15.01.2024"), 20240115);
  EXPECT_EQ(StringToDateEx("2024-01-15"), 20240115);
  EXPECT_EQ(StringToDateEx("20240115"), 20240115);
  EXPECT_EQ(StringToDateEx(""), 0);
  EXPECT_EQ(StringToDateEx("nonsense"), 0);
}

TEST(Expressions, SwitchOverFieldsAsTheHandbookMergeWritesIt) {
  TRelation rel;
  rel.AddColumn("ID", FieldType::Integer);
  rel.AddColumn("ЛСРаспорядителя", FieldType::Integer);
  // Record a keeps a null in the second column, as only b is given a value there. That is what
  // separates the two branches for code '2'.
  const RecBuf a = rel.AppendRecord(), b = rel.AppendRecord();
  rel.ColumnAt(0).SetInt(a, 12345678);
  rel.ColumnAt(0).SetInt(b, 22345678);
  rel.ColumnAt(1).SetInt(b, 77);
  // Pastes the code into each condition as a constant, so the code picks the branch before the
  // record matters. With '1' the ID is rounded down to millions, 12345678 to 12000000. With '2'
  // the second column is used if positive, else the ID: 77 for b, 12345678 for a. Another code
  // falls through to the condition 1, which gives 22000000 for b.
  auto text = [](const std::string& code) {
    return "Switch(('" + code + "'='1'),ID div 1000000 * 1000000,('" + code +
           "'='2' and (ЛСРаспорядителя is null or ЛСРаспорядителя=0)),ID,('" + code +
           "'='2' and (ЛСРаспорядителя is not null and ЛСРаспорядителя>0)),ЛСРаспорядителя,1,ID div 1000000 * 1000000)";
  };
  TRelationBinder binder(rel);
  auto one = TExpression::Compile(text("1"), binder);
  EXPECT_EQ(one->Evaluate(a).AsDouble(), 12000000);
  auto two = TExpression::Compile(text("2"), binder);
  EXPECT_EQ(two->Evaluate(a).AsDouble(), 12345678);
  EXPECT_EQ(two->Evaluate(b).AsDouble(), 77);
  auto other = TExpression::Compile(text("3"), binder);
  EXPECT_EQ(other->Evaluate(b).AsDouble(), 22000000);
}

TEST(ExpressionList, RecordValuesThroughSectorsAsAnExpressionFieldReadsThem) {
  // An expression field: identifiers bound to columns, strings made string identifiers, a null
  // number read as 0 and "is null" tests answered 1 or 0.
  TRelation rel;
  rel.AddColumn("Qty", FieldType::Integer);
  rel.AddColumn("Price", FieldType::Float);
  rel.AddColumn("Unit", FieldType::String, 10);
  const RecBuf r = rel.AppendRecord();
  rel.ColumnAt(0).SetInt(r, 3);
  rel.ColumnAt(1).SetFloat(r, 2.5);
  auto list = CreateExpressionList("(Unit is null) ? (Qty * Price) : (Unit + ':' + Qty)", [&](ExprIdentifier& id) {
    // The column index travels in the tag, so calculation goes straight to the column without a
    // search by name. A negative index means there is no such column, and building stops there.
    id.tag = rel.FindColumn(id.name);
    if (id.tag < 0) throw EExpressionError("", 0, "поле " + id.name + " не найдено");
  });
  auto value = [&](ExprIdentifier& id, ExprValue& out) {
    TSector s = rel.SectorAt(static_cast<int>(id.tag));
    // Must come before the check of the column type: Unit is a text column, and its null test
    // would otherwise be answered with a text in place of 1 or 0.
    if (id.kind == ExprValueKind::IsNullTest) {
      out.number = s.IsNull(r) ? 1 : 0;
      return;
    }
    if (IsTextType(s.Type())) {
      // The identifier was built as a number, so its kind is changed along with the value's, and +
      // then joins the parts.
      id.kind = out.kind = ExprValueKind::String;
      out.text = s.AsString(r);
    } else {
      out.number = s.IsNull(r) ? 0 : s.AsFloat(r);
    }
  };
  // Unit is still null, so the first branch counts: 3 * 2.5 = 7.5. Once Unit is set, the same
  // list, not built again, takes the other branch and joins the integer 3 without decimals.
  EXPECT_EQ(CalcExpressionList(*list, value).number, 7.5);
  rel.ColumnAt(2).SetString(r, "шт");
  const ExprValue v = CalcExpressionList(*list, value);
  EXPECT_EQ(v.kind, ExprValueKind::String);
  EXPECT_EQ(v.text, "шт:3");
}
