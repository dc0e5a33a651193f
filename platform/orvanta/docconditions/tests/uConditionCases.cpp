/*
 * Supplies the probe rows and the condition cases that go with them: each case pairs a builder
 * with the plain text, the SQL and the row ids expected of it. The builders are lambdas that
 * receive the constructor, so no condition exists until a caller runs one. The small helpers at
 * the top wrap fields, parameters and nested conditions as Variants, the form in which
 * CreateCondition takes its operands. Expected rows are the ids of ProbeRows, so changing a row
 * there means checking the row lists of the cases again.
 */
#include "platform/orvanta/docconditions/tests/uConditionCases.h"

#include <stdexcept>

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"

namespace mv {

namespace {

using K = IAdvancedConditionConstructor;

// Carries no time of day, so the cases can expect plain texts such as '2024-02-15'.
Variant Date(int y, int m, int d) { return Variant::FromDate(EncodeDate(y, m, d)); }

Variant Field(K& k, const char* name) { return Variant(k.CreateFieldOperand(name)); }
// The value is boxed because CreateParamOperand takes an object, not a Variant.
Variant Param(K& k, const Variant& value) { return Variant(k.CreateParamOperand(PackValue(value))); }
Variant Cond(const ComPtr<IDocCondition>& condition) { return Variant(condition); }

// A comparison or test of one field with plain values.
ComPtr<IDocCondition> On(K& k, int32_t operation, const char* field, std::vector<Variant> values = {}) {
  // The field goes in front because operand order is the written order: coBetween with two dates
  // becomes field, low, high. Without values the list is the field alone, which is what coIsNull
  // and coIsNotNull get.
  values.insert(values.begin(), Field(k, field));
  return k.CreateCondition(operation, values);
}

// Starts every case as a dataset filter that selects the same rows as the SQL. The rows fill two
// members, so they are copied while the other arguments are moved.
ConditionCase Case(std::string name, std::function<ComPtr<IDocCondition>(K&)> build, std::string text, std::string sql,
                   std::vector<int> rows) {
  return ConditionCase{std::move(name), std::move(build), std::move(text), std::move(sql), rows, true, rows};
}

// filterRows keeps its copy of the SQL rows, so a user of the case has to look at isFilter before
// relying on them.
ConditionCase SqlOnly(ConditionCase c) {
  c.isFilter = false;
  return c;
}

// ConditionCases copies this on its first call, so that call must come after the static
// initialisation of this file. A new probe row has to be added here too.
const std::vector<int> kAllRows = {1, 2, 3, 4, 5, 6};

}  // namespace

// Names given bare are stored in upper case, which is why the expected SQL says "NAME" and "FLAG".
// USER and DATE are quoted because they are words of the server, and "Сумма" because it is not a
// Latin name. Four decimals hold a currency value exactly.
const char* const kProbeTableSql =
    "create table CondProbe (ID integer not null primary key, Name varchar(60), \"Сумма\" numeric(18,4), D date,"
    " Flag smallint, Code varchar(10), \"USER\" varchar(10), \"DATE\" date);";
const char* const kProbeInsertSql =
    "insert into CondProbe (ID, Name, \"Сумма\", D, Flag, Code, \"USER\", \"DATE\") values (?, ?, ?, ?, ?, ?, ?, ?)";

// The values are picked to tell near misses apart. Rows 1 and 2 hold a single and a double quote,
// row 5 holds the pattern characters % and _, row 6 repeats the code of row 1 in lower case, and
// row 4 is null everywhere but in its id. Each case's expected rows rest on these details.
const std::vector<ProbeRow>& ProbeRows() {
  static const std::vector<ProbeRow> rows = {
      {1, "It's", 10, Date(2024, 1, 31), 1, "A1"},
      {2, "say \"hi\"", 12.5, Date(2024, 2, 15), 0, "B2"},
      {3, "Иванов", -3, Date(2023, 12, 31), 1, "A2"},
      {4, Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null()},
      {5, "50% off", 0, Date(2024, 1, 1), 0, "C_3"},
      {6, "Петров", 100, Date(2024, 3, 1), 1, "a1"},
  };
  return rows;
}

// USER and DATE have no members of their own: they answer code and date, so the row struct has two
// members fewer than the table has columns.
Variant ProbeValue(const ProbeRow& row, const std::string& column) {
  if (SameText(column, "ID")) return row.id;
  if (SameText(column, "Name")) return row.name;
  if (SameText(column, "Сумма")) return row.amount;
  if (SameText(column, "D")) return row.date;
  if (SameText(column, "Flag")) return row.flag;
  if (SameText(column, "Code") || SameText(column, "User")) return row.code;
  if (SameText(column, "Date")) return row.date;
  throw std::invalid_argument("no probe column " + column);
}

// The list is built on the first call and then shared, so the reference stays valid. The arguments
// of a case run: name, builder, plain text, SQL, rows. Values show up in the plain text but as
// question marks in the SQL.
const std::vector<ConditionCase>& ConditionCases() {
  static const std::vector<ConditionCase> cases = {
      Case("quote in a value", [](K& k) { return On(k, coEqual, "Name", {"It's"}); }, "Name = 'It''s'", "\"NAME\" = ?",
           {1}),
      Case("double quotes in a value", [](K& k) { return On(k, coEqual, "Name", {"say \"hi\""}); },
           "Name = 'say \"hi\"'", "\"NAME\" = ?", {2}),
      Case("Cyrillic value", [](K& k) { return On(k, coEqual, "Name", {"Иванов"}); }, "Name = 'Иванов'", "\"NAME\" = ?",
           {3}),
      Case("SQL in a value stays a value", [](K& k) { return On(k, coEqual, "Name", {"x' or '1'='1"}); },
           "Name = 'x'' or ''1''=''1'", "\"NAME\" = ?", {}),
      Case("equal to Null", [](K& k) { return On(k, coEqual, "Name", {Variant::Null()}); }, "Name is null",
           "\"NAME\" is null", {4}),
      Case("not equal to Empty", [](K& k) { return On(k, coNotEqual, "Name", {Variant()}); }, "Name is not null",
           "\"NAME\" is not null", {1, 2, 3, 5, 6}),
      Case("Cyrillic field", [](K& k) { return On(k, coGreater, "Сумма", {5}); }, "Сумма > 5", "\"Сумма\" > ?",
           {1, 2, 6}),
      Case("less or equal", [](K& k) { return On(k, coLessOrEqual, "Сумма", {0}); }, "Сумма <= 0", "\"Сумма\" <= ?",
           {3, 5}),
      Case("double", [](K& k) { return On(k, coGreaterOrEqual, "Сумма", {12.5}); }, "Сумма >= 12.5", "\"Сумма\" >= ?",
           {2, 6}),
      Case("currency", [](K& k) { return On(k, coEqual, "Сумма", {Variant::FromCurrency(int64_t{125000})}); },
           "Сумма = 12.5", "\"Сумма\" = ?", {2}),
      Case("negative number", [](K& k) { return On(k, coLess, "Сумма", {-1}); }, "Сумма < -1", "\"Сумма\" < ?", {3}),
      Case("IN from a comma text", [](K& k) { return On(k, coIn, "Code", {"A1, B2,'C_3'"}); },
           "Code in ('A1', 'B2', 'C_3')", "\"CODE\" in (?, ?, ?)", {1, 2, 5}),
      Case("IN of numbers", [](K& k) { return On(k, coIn, "ID", {"1,3,5"}); }, "ID in (1, 3, 5)", "\"ID\" in (?, ?, ?)",
           {1, 3, 5}),
      Case("IN of a negative number and a fraction", [](K& k) { return On(k, coIn, "Сумма", {"-3, 12.5"}); },
           "Сумма in (-3, 12.5)", "\"Сумма\" in (?, ?)", {2, 3}),
      Case("IN of nothing", [](K& k) { return On(k, coIn, "ID", {""}); }, "1 = 0", "1 = 0", {}),
      Case("IN of an array",
           [](K& k) {
             // Items of an array are taken whole, unlike the comma text in the cases above:
             // "Петров," keeps its comma, so it misses the "Петров" of row 6 and only row 3
             // matches.
             return On(k, coIn, "Name", {Variant::MakeArray({"Иванов", "Петров,"})});
           },
           "Name in ('Иванов', 'Петров,')", "\"NAME\" in (?, ?)", {3}),
      Case("BETWEEN dates",
           [](K& k) {
             // Rows 5 and 1 lie exactly on the low and the high bound, so the case fails if either
             // bound is left out.
             return On(k, coBetween, "D", {Date(2024, 1, 1), Date(2024, 1, 31)});
           },
           "D between '2024-01-01' and '2024-01-31'", "\"D\" between ? and ?", {1, 5}),
      Case("BETWEEN numbers",
           [](K& k) {
             // Row 1 sits on the upper bound with 10, while -3 and 0 fall inside; 12.5, 100 and
             // the null of row 4 stay out.
             return On(k, coBetween, "Сумма", {-5, 10});
           },
           "Сумма between -5 and 10", "\"Сумма\" between ? and ?", {1, 3, 5}),
      Case("date", [](K& k) { return On(k, coEqual, "D", {Date(2024, 2, 15)}); }, "D = '2024-02-15'", "\"D\" = ?", {2}),
      Case("boolean", [](K& k) { return On(k, coEqual, "Flag", {true}); }, "Flag = 1", "\"FLAG\" = ?", {1, 3, 6}),
      Case("fields named as words of the server",
           [](K& k) {
             // The plain text leaves both names bare, and only the SQL quotes and upper-cases
             // them. Code A1 and the date 2024-01-31 meet in row 1.
             return k.CreateCondition(coAnd, {Cond(On(k, coEqual, "User", {"A1"})),
                                              Cond(On(k, coEqual, "Date", {Date(2024, 1, 31)}))});
           },
           "(User = 'A1') and (Date = '2024-01-31')", "(\"USER\" = ?) and (\"DATE\" = ?)", {1}),
      Case("LIKE with %", [](K& k) { return On(k, coLike, "Code", {"A%"}); }, "Code like 'A%'", "\"CODE\" like ?", {1, 3}),
      Case("LIKE with ? and *", [](K& k) { return On(k, coLike, "Code", {"?1*"}); }, "Code like '?1*'", "\"CODE\" like ?",
           {1, 6}),
      Case("STARTING", [](K& k) { return On(k, coStarting, "Name", {"Ив"}); }, "Name starting with 'Ив'",
           "\"NAME\" starting with ?", {3}),
      Case("STARTING with pattern characters", [](K& k) { return On(k, coStarting, "Name", {"50%"}); },
           "Name starting with '50%'", "\"NAME\" starting with ?", {5}),
      Case("CONTAINING", [](K& k) { return On(k, coContaining, "Name", {"тр"}); }, "Name containing 'тр'",
           "\"NAME\" containing ?", {6}),
      Case("CONTAINING without regard to case", [](K& k) { return On(k, coContaining, "Name", {"ИВ"}); },
           "Name containing 'ИВ'", "\"NAME\" containing ?", {3}),
      Case("CONTAINING a pattern character", [](K& k) { return On(k, coContaining, "Code", {"_"}); },
           "Code containing '_'", "\"CODE\" containing ?", {5}),
      Case("IS NULL", [](K& k) { return On(k, coIsNull, "D"); }, "D is null", "\"D\" is null", {4}),
      Case("IS NOT NULL", [](K& k) { return On(k, coIsNotNull, "Flag"); }, "Flag is not null", "\"FLAG\" is not null",
           {1, 2, 3, 5, 6}),
      Case("AND",
           [](K& k) {
             // Flag alone gives rows 1, 3 and 6, the amount alone gives 1, 2 and 6, and both
             // together leave 1 and 6. The boolean is written as 1.
             return k.CreateCondition(coAnd,
                                      {Cond(On(k, coEqual, "Flag", {true})), Cond(On(k, coGreater, "Сумма", {5}))});
           },
           "(Flag = 1) and (Сумма > 5)", "(\"FLAG\" = ?) and (\"Сумма\" > ?)", {1, 6}),
      Case("OR",
           [](K& k) {
             // Row 1 comes in through its name and row 5 through its code, so each side of the OR
             // contributes a row.
             return k.CreateCondition(coOr,
                                      {Cond(On(k, coEqual, "Name", {"It's"})), Cond(On(k, coEqual, "Code", {"C_3"}))});
           },
           "(Name = 'It''s') or (Code = 'C_3')", "(\"NAME\" = ?) or (\"CODE\" = ?)", {1, 5}),
      Case("nested AND, OR, NOT",
           [](K& k) {
             // Conditions inside a condition get brackets of their own in both forms, so the
             // grouping never depends on which of AND and OR binds tighter. Rows 1 and 2 both have
             // a name, so the NOT removes neither.
             auto either = k.CreateCondition(coOr, {Cond(On(k, coEqual, "ID", {1})), Cond(On(k, coEqual, "ID", {2}))});
             auto named = k.CreateCondition(coNot, {Cond(On(k, coIsNull, "Name"))});
             return k.CreateCondition(coAnd, {Cond(either), Cond(named)});
           },
           "((ID = 1) or (ID = 2)) and (not (Name is null))", "((\"ID\" = ?) or (\"ID\" = ?)) and (not (\"NAME\" is null))",
           {1, 2}),
      [] {
        // SQL's NOT of unknown stays unknown; the dataset's comparison with null is false, so NOT holds.
        ConditionCase c =
            Case("NOT over a null", [](K& k) { return k.CreateCondition(coNot, {Cond(On(k, coEqual, "Flag", {1}))}); },
                 "not (Flag = 1)", "not (\"FLAG\" = ?)", {2, 5});
        // Row 4 is the one with a null Flag: the filter keeps it and the SQL rows {2, 5} do not.
        c.filterRows = {2, 4, 5};
        return c;
      }(),
      Case(
          "AND of nothing", [](K& k) { return k.CreateCondition(coAnd, {}); }, "1 = 1", "1 = 1", kAllRows),
      Case("OR of nothing", [](K& k) { return k.CreateCondition(coOr, {}); }, "1 = 0", "1 = 0", {}),
      Case("AND of one", [](K& k) { return k.CreateCondition(coAnd, {Cond(On(k, coEqual, "ID", {3}))}); }, "ID = 3",
           "\"ID\" = ?", {3}),
      Case(
          "two values",
          [](K& k) {
            // With no column on either side a bare question mark would have no type, so the SQL
            // casts both. The test does not depend on the row, hence all six, the null row
            // included.
            return k.CreateCondition(coEqual, {1, 1});
          },
          "1 = 1", "cast(? as integer) = cast(? as integer)", kAllRows),
      SqlOnly(Case("column expression", [](K& k) { return On(k, coEqual, "Name || Code", {"It'sA1"}); },
                   "Name || Code = 'It''sA1'", "\"NAME\" || \"CODE\" = ?", {1})),
      SqlOnly(Case("query parameters",
                   [](K& k) {
                     // A query parameter is written as ? even in the plain text, where an ordinary
                     // value would show its digits. The box holds 1, so this branch selects row 1.
                     auto byId = k.CreateCondition(coEqual, {Field(k, "ID"), Param(k, 1)});
                     auto unnamed = k.CreateCondition(coIsNull, {Field(k, "Name")});
                     // Only the plain 0 is cast in the expected SQL; the parameter beside it stays
                     // a bare question mark.
                     auto zero = k.CreateCondition(coEqual, {Param(k, 0), 0});
                     // The unnamed row is 4, and 0 = 0 holds for the bound value, so this branch
                     // adds row 4 to the row 1 found by id.
                     auto both = k.CreateCondition(coAnd, {Cond(unnamed), Cond(zero)});
                     return k.CreateCondition(coOr, {Cond(byId), Cond(both)});
                   },
                   "(ID = ?) or ((Name is null) and (? = 0))",
                   "(\"ID\" = ?) or ((\"NAME\" is null) and (? = cast(? as integer)))", {1, 4})),
      SqlOnly(Case("null test of a query parameter",
                   [](K& k) {
                     auto byId = On(k, coEqual, "ID", {2});
                     // The parameter is bound to null, so the test holds and row 2 remains. It has
                     // to stay a test of the parameter in both forms instead of being worked out
                     // when the condition is built.
                     auto unset = k.CreateCondition(coIsNull, {Param(k, Variant::Null())});
                     return k.CreateCondition(coAnd, {Cond(byId), Cond(unset)});
                   },
                   "(ID = 2) and (? is null)", "(\"ID\" = ?) and (? is null)", {2})),
  };
  return cases;
}

}  // namespace mv
