/*
 * Checks prepared statements end to end: values bound as Variants, executed, and read back typed
 * or as Variants. The fixture gives each test its own database with table V and a transaction
 * already begun, which the statements are prepared and run in. RoundTrip carries most of the
 * conversion checks by inserting one row and selecting it again by its key. The other tests cover
 * column descriptions, reuse of a prepared statement, and errors, which come either from binding
 * or from the server.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/com/uDateTime.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {
// Required is NOT NULL but has a default, so inserts that leave it out succeed; an explicit null
// is still refused.
constexpr const char* kTypesTable =
    "create table V ("
    "  ID integer not null primary key,"
    "  I integer, S smallint, B bigint, D double precision, F float,"
    "  N numeric(18,4), N2 numeric(9,2), DT date, TM time, TS timestamp,"
    "  VC varchar(100), C char(10), TB blob sub_type text, BB blob sub_type binary, BO boolean,"
    "  Required varchar(10) default 'x' not null);";

// The pattern starts 7, 138, 13. As 131 is odd, each run of 256 bytes holds every byte value once,
// zeros included, so code that stops at a zero byte or treats the data as text would show up.
std::string BinaryBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 256);
  return bytes;
}

// Letters take two bytes in UTF-8 and blanks and punctuation one, so a piece boundary can fall
// inside a letter. One sentence is 104 bytes; 2000 of them make 208000, more than the 65535 bytes
// of a single blob segment.
std::string LongCyrillicText(size_t repeats) {
  std::string text;
  for (size_t i = 0; i < repeats; ++i) text += "Съешь же ещё этих мягких французских булок, да выпей чаю. ";
  return text;
}

class FbStatementTest : public ::testing::Test {
 protected:
  // Declared before transaction_, which is built on its connection and destroyed before it.
  TestDatabase db_{kTypesTable};
  FbTransaction transaction_{db_.Connection()};

  void SetUp() override { transaction_.Begin(); }
  void TearDown() override {
    // A test may have ended the transaction itself or left early, so it is rolled back only while
    // active.
    if (transaction_.Active()) transaction_.RollBack();
  }

  // Writes `value` into `column` of a new row and reads it back as a Variant.
  Variant RoundTrip(const std::string& column, const Variant& value) {
    // The column name is joined into the SQL because a parameter can stand only for a value; the
    // value itself is bound.
    FbStatement insert(transaction_, "insert into V (ID, " + column + ") values (?, ?)");
    insert.Bind(0, Variant(++lastId_));
    insert.Bind(1, value);
    insert.Execute(transaction_);
    EXPECT_EQ(insert.RowsAffected(), 1);
    // Selecting in the same transaction is what makes the uncommitted row visible.
    FbStatement select(transaction_, "select " + column + " from V where ID = ?");
    select.Bind(0, Variant(lastId_));
    FbResultSet rows = select.Open(transaction_);
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(rows.Next());
    Variant read = rows.AsVariant(0);
    EXPECT_FALSE(rows.Next());
    return read;
  }

  int lastId_ = 0;
};
}  // namespace

TEST_F(FbStatementTest, EveryTypeRoundTripsThroughParametersAndVariants) {
  // The fraction is the time of day: 0.75 is 18:00. The date column must drop it and the time
  // column must keep nothing else.
  const double leapDayEvening = EncodeDate(2024, 2, 29) + 0.75;
  const double withMilliseconds = EncodeDateTime({2024, 12, 31, 23, 59, 58, 123});
  // Earlier than 17 November 1858, day zero of Firebird's dates, so the stored day number is
  // negative.
  const double beforeEpoch = EncodeDateTime({1850, 6, 1, 6, 30, 0, 0});
  const std::string binary = BinaryBytes(200000);
  const std::string longText = LongCyrillicText(2000);
  struct Case {
    const char* column;
    Variant bound;
    Variant expected;
  };
  // Currency is an integer counting ten-thousandths. Thus 7 reads back as 70000, and 123456
  // (12.3456) rounds in numeric(9,2) to 12.35, which is 123500. Text is converted to the column's
  // type with a decimal comma, and numbers bound to text columns get one too: 2.5 becomes "2,5".
  // The float case uses 0.5 because it is exact in single precision, while 1/3 would not come back
  // identical.
  const Case cases[] = {
      {"I", Variant(std::numeric_limits<int32_t>::min()), Variant(std::numeric_limits<int32_t>::min())},
      {"S", Variant(int32_t{-32768}), Variant(int32_t{-32768})},
      {"B", Variant(std::numeric_limits<int64_t>::max()), Variant(std::numeric_limits<int64_t>::max())},
      {"B", Variant(std::numeric_limits<int64_t>::min()), Variant(std::numeric_limits<int64_t>::min())},
      {"D", Variant(1.0 / 3), Variant(1.0 / 3)},
      {"F", Variant(0.5), Variant(0.5)},
      {"N", Variant::FromCurrency(std::numeric_limits<int64_t>::max()),
       Variant::FromCurrency(std::numeric_limits<int64_t>::max())},
      {"N", Variant::FromCurrency(int64_t{-123456789}), Variant::FromCurrency(int64_t{-123456789})},
      {"N", Variant("12,3456"), Variant::FromCurrency(int64_t{123456})},
      {"N", Variant(int32_t{7}), Variant::FromCurrency(int64_t{70000})},
      {"N2", Variant::FromCurrency(int64_t{123456}), Variant::FromCurrency(int64_t{123500})},
      {"DT", Variant::FromDate(leapDayEvening), Variant::FromDate(EncodeDate(2024, 2, 29))},
      {"DT", Variant("31.12.2024"), Variant::FromDate(EncodeDate(2024, 12, 31))},
      {"TM", Variant::FromDate(leapDayEvening), Variant::FromDate(0.75)},
      {"TS", Variant::FromDate(withMilliseconds), Variant::FromDate(withMilliseconds)},
      {"TS", Variant::FromDate(beforeEpoch), Variant::FromDate(beforeEpoch)},
      {"VC", Variant("Привет, мир — ёЁ"), Variant("Привет, мир — ёЁ")},
      {"VC", Variant(int32_t{42}), Variant("42")},
      {"VC", Variant(2.5), Variant("2,5")},
      {"VC", Variant(""), Variant("")},
      {"C", Variant("abc"), Variant("abc")},
      {"TB", Variant(longText), Variant(longText)},
      {"TB", Variant(""), Variant("")},
      {"BB", Variant(binary), Variant(binary)},
      {"BO", Variant(true), Variant(true)},
      {"BO", Variant("False"), Variant(false)},
  };
  for (const Case& c : cases) {
    const Variant read = RoundTrip(c.column, c.bound);
    // The message prints the type beside the text, since 42 and "42" look alike; texts are cut to
    // 40 bytes because some cases hold 200000.
    EXPECT_TRUE(read.Identical(c.expected))
        << c.column << ": bound " << c.bound.AsString().substr(0, 40) << ", read " << VarTypeName(read.Type()) << " "
        << read.AsString().substr(0, 40);
  }
  for (const char* column : {"I", "S", "B", "D", "F", "N", "N2", "DT", "TM", "TS", "VC", "C", "TB", "BB", "BO"}) {
    EXPECT_TRUE(RoundTrip(column, Variant::Null()).IsNull()) << column;
    // An Empty Variant is stored as null, just like Null.
    EXPECT_TRUE(RoundTrip(column, Variant()).IsNull()) << column << " (Empty)";
  }
}

TEST_F(FbStatementTest, TypedReadersConvertWithoutText) {
  FbStatement insert(transaction_,
                     "insert into V (ID, I, B, N, N2, DT, TS, VC, C, TB, BO) "
                     "values (1, -5, 9000000000, 1234.5678, -0.05, '2024-03-01', '2024-03-01 12:00', "
                     "'Сумма', 'ab', 'текст', true)");
  insert.Execute(transaction_);
  FbStatement select(transaction_, "select I, B, N, N2, DT, TS, VC, C, TB, BO, D from V");
  FbResultSet rows = select.Open(transaction_);
  ASSERT_TRUE(rows.Next());
  EXPECT_EQ(rows.AsInt32(0), -5);
  EXPECT_EQ(rows.AsInt64(1), 9000000000);
  // 9000000000 is above 2147483647; the reader throws instead of cutting the value off.
  EXPECT_THROW(rows.AsInt32(1), EComError) << "out of the 32-bit range";
  // The same column read three ways: 1234.5678 is 12345678 as currency, itself as a double, and
  // 1235 as an integer, rounded rather than truncated.
  EXPECT_EQ(rows.AsCurrency(2), 12345678);
  EXPECT_DOUBLE_EQ(rows.AsDouble(2), 1234.5678);
  EXPECT_EQ(rows.AsInt64(2), 1235);
  EXPECT_EQ(rows.AsCurrency(3), -500);
  EXPECT_DOUBLE_EQ(rows.AsDouble(3), -0.05);
  EXPECT_EQ(rows.AsDateTime(4), EncodeDate(2024, 3, 1));
  EXPECT_EQ(rows.AsDateTime(5), EncodeDate(2024, 3, 1) + 0.5);
  std::string scratch;
  EXPECT_EQ(rows.AsText(6, scratch), "Сумма");
  // Must be checked before the blob is read, because that fills the scratch text.
  EXPECT_TRUE(scratch.empty()) << "a VARCHAR is read in place";
  EXPECT_EQ(rows.AsText(7, scratch), "ab") << "CHAR padding is not part of the value";
  EXPECT_EQ(rows.AsText(8, scratch), "текст");
  EXPECT_EQ(scratch, "текст") << "a blob goes through the scratch text";
  EXPECT_EQ(rows.AsString(0), "-5");
  EXPECT_TRUE(rows.AsBool(9));
  // The null column gives 0 and an empty text through the typed readers, so only IsNull tells it
  // from a real zero or empty value.
  EXPECT_TRUE(rows.IsNull(10));
  EXPECT_EQ(rows.AsDouble(10), 0);
  EXPECT_EQ(rows.AsText(10, scratch), "");
  // Eleven columns are selected, 0 to 10, so 11 is the first index out of range.
  EXPECT_THROW(rows.AsInt32(11), EIndexOutOfBoundsException);
  // Column names are found regardless of case, and an unknown one gives -1 rather than an
  // exception.
  EXPECT_EQ(rows.FindColumn("vc"), 6);
  EXPECT_EQ(rows.FindColumn("missing"), -1);
  EXPECT_FALSE(rows.Next());
  // Asking again after the end must stay false and not raise an error.
  EXPECT_FALSE(rows.Next());
}

TEST_F(FbStatementTest, QueryWithoutRowsDescribesItsColumns) {
  // The condition is never true, so the descriptions can only come from preparing the statement.
  // The quoted alias keeps its spelling, while the unquoted Next_S is reported as NEXT_S.
  FbStatement select(transaction_, "select ID, VC as \"Название\", N, TS, C, TB, BO, S + 1 as Next_S from V where 2=1");
  struct Expected {
    const char* name;
    FbColumnType type;
    unsigned size;
    int scale;
    bool nullable;
  };
  // Text sizes are in characters, not UTF-8 bytes: varchar(100) gives 100. Numeric is 8 bytes with
  // scale -4 for four decimals, a blob column is described by its 8-byte identifier, and smallint
  // plus an integer literal is a bigint in dialect 3.
  const Expected expected[] = {
      {"ID", FbColumnType::Integer, 4, 0, false},     {"Название", FbColumnType::VarChar, 100, 0, true},
      {"N", FbColumnType::Numeric, 8, -4, true},       {"TS", FbColumnType::Timestamp, 8, 0, true},
      {"C", FbColumnType::Char, 10, 0, true},          {"TB", FbColumnType::TextBlob, 8, 0, true},
      {"BO", FbColumnType::Boolean, 1, 0, true},       {"NEXT_S", FbColumnType::BigInt, 8, 0, true},
  };
  // Stops the test on a different count, since the loop indexes both lists.
  ASSERT_EQ(select.Columns().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const FbColumn& c = select.Columns()[i];
    EXPECT_EQ(c.name, expected[i].name);
    EXPECT_EQ(c.type, expected[i].type) << c.name << " is " << FbColumnTypeName(c.type);
    EXPECT_EQ(c.size, expected[i].size) << c.name;
    EXPECT_EQ(c.scale, expected[i].scale) << c.name;
    EXPECT_EQ(c.nullable, expected[i].nullable) << c.name;
  }
  FbResultSet rows = select.Open(transaction_);
  EXPECT_EQ(rows.ColumnCount(), 8);
  EXPECT_FALSE(rows.Next());
}

TEST_F(FbStatementTest, PreparedOnceRunsManyTimesAndCountsRows) {
  FbStatement insert(transaction_, "insert into V (ID, VC) values (?, ?)");
  ASSERT_EQ(insert.ParamCount(), 2);
  for (int id = 1; id <= 50; ++id) {
    insert.Bind(0, Variant(id));
    // The length equals the ID, so exactly one of these rows has 50 characters.
    insert.Bind(1, Variant(std::string(id, 'x')));  // grows past the reserved length
    insert.Execute(transaction_);
    EXPECT_EQ(insert.RowsAffected(), 1);
  }
  FbStatement update(transaction_, "update V set I = ? where ID <= ?");
  update.Bind(0, Variant(1));
  update.Bind(1, Variant(20));
  update.Execute(transaction_);
  EXPECT_EQ(update.RowsAffected(), 20);
  transaction_.End();

  transaction_.Begin();  // the statement outlives the transaction it was prepared in
  // Only the ID is bound again, so row 51 takes the 50 characters bound for row 50. The delete
  // below therefore removes two rows, 50 and 51.
  insert.Bind(0, Variant(51));
  insert.Execute(transaction_);
    EXPECT_EQ(insert.RowsAffected(), 1);
  FbStatement remove(transaction_, "delete from V where char_length(VC) = 50");
  remove.Execute(transaction_);
  EXPECT_EQ(remove.RowsAffected(), 2) << "the text bound last stays bound";
}

TEST_F(FbStatementTest, ParameterWithoutADeclaredTypeTakesAnyValue) {
  // One row is enough: the condition does not depend on the table, so the count is 1 when the
  // parameter is null and 0 otherwise.
  RoundTrip("I", Variant(1));
  FbStatement count(transaction_, "select count(*) from V where ? is null");
  for (const auto& [value, expected] : {std::pair{Variant::Null(), 1}, {Variant("x"), 0}, {Variant(5), 0}}) {
    count.Bind(0, value);
    // The result set goes out of scope at the end of each pass, before the next value is bound.
    FbResultSet rows = count.Open(transaction_);
    ASSERT_TRUE(rows.Next());
    EXPECT_EQ(rows.AsInt32(0), expected) << value.AsString();
  }
}

TEST_F(FbStatementTest, QuotesInsideValuesStayData) {
  const std::string hostile = "x'); delete from V; --\" ' or '1'='1";
  EXPECT_TRUE(RoundTrip("VC", Variant(hostile)).Identical(Variant(hostile)));
  FbStatement count(transaction_, "select count(*) from V where VC = ?");
  // Joined into the SQL text, this value would make the condition true for the row just inserted
  // and give 1; bound, it is compared as a whole and matches nothing.
  count.Bind(0, Variant("' or '1'='1"));
  FbResultSet rows = count.Open(transaction_);
  ASSERT_TRUE(rows.Next());
  EXPECT_EQ(rows.AsInt64(0), 0);
  EXPECT_EQ(QueryValue(db_.Connection(), "select count(*) from rdb$relations where rdb$relation_name = 'V'").AsInt32(), 1);
}

TEST_F(FbStatementTest, FailuresCarryTheServersTextAndCodes) {
  // The first RoundTrip of a test uses ID 1, which the insert below then repeats.
  RoundTrip("I", Variant(1));
  try {
    FbStatement duplicate(transaction_, "insert into V (ID) values (1)");
    duplicate.Execute(transaction_);
    FAIL() << "a duplicate key was accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.ServerText().find("violation of PRIMARY or UNIQUE KEY constraint"), std::string::npos) << e.what();
    EXPECT_EQ(e.SqlCode(), -803);
    EXPECT_EQ(e.GdsCode(), isc_unique_key_violation);
    EXPECT_EQ(e.SqlState(), "23000");
    EXPECT_EQ(std::string(e.what()).rfind("Ошибка базы данных: violation", 0), 0u) << e.what();
  }
  try {
    // The constructor prepares the statement, so a syntax error or a missing table is reported
    // there, before any Execute.
    FbStatement bad(transaction_, "selec ID from V");
    FAIL() << "a bad SQL text was prepared";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.ServerText().find("Token unknown"), std::string::npos) << e.what();
    EXPECT_EQ(e.SqlCode(), -104);
  }
  EXPECT_THROW(FbStatement(transaction_, "select * from NoSuchTable"), EDatabaseError);
}

TEST_F(FbStatementTest, ValuesTheParameterCannotTakeAreRefused) {
  FbStatement insert(transaction_, "insert into V (ID, Required, VC) values (?, ?, ?)");
  // Parameters are numbered from 0, so three of them end at index 2.
  EXPECT_THROW(insert.Bind(3, Variant(1)), EIndexOutOfBoundsException);
  EXPECT_THROW(insert.Bind(-1, Variant(1)), EIndexOutOfBoundsException);
  // Refused while binding, as a conversion error; the server is not asked. The statement stays
  // usable for the binds that follow.
  EXPECT_THROW(insert.Bind(0, Variant("abc")), EComError) << "not a number";

  insert.Bind(0, Variant(1));
  // A default fills only a column left out of the insert, so an explicit null reaches the NOT NULL
  // check.
  insert.Bind(1, Variant::Null());
  EXPECT_THROW(insert.Execute(transaction_), EDatabaseError) << "null into a NOT NULL column";
  insert.Bind(1, Variant("ok"));
  // Bind takes the 101 characters; it is the server that refuses them for varchar(100) when the
  // statement runs.
  insert.Bind(2, Variant(std::string(101, 'y')));
  try {
    insert.Execute(transaction_);
    FAIL() << "a text longer than its column was accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.ServerText().find("truncation"), std::string::npos) << e.what();
  }
  // Exactly the declared length must fit. ID 1 and "ok" are still bound, and the key is free
  // because the failed executions left no row, while the transaction stayed usable.
  insert.Bind(2, Variant(std::string(100, 'y')));
  insert.Execute(transaction_);
    EXPECT_EQ(insert.RowsAffected(), 1);
}
