// The query manager over a throw-away database: sets filled from selects with typed columns,
// statements with bound values, the update brackets, the engine's classic operations, errors and
// a lost connection.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "platform/belmaro/uLog.h"
#include "platform/com/uComObject.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/db/uIntegerListSql.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

// The host project's database access, as the tests give it: a test database's connection.
class TestHostQuery : public ComImplements<ComObjectRoot, IHostQuery> {
 public:
  // The database is kept by reference, so it must outlive this object and any manager that uses
  // it.
  explicit TestHostQuery(TestDatabase& db) : db_(db) {}
  FbConnection& Connection() override { return db_.Connection(); }
  const ConnectionSettings& Settings() override { return db_.Settings(); }

 private:
  TestDatabase& db_;
};

// Tests rely on these three layers and their IDs for their counts, and on Probe starting empty.
// The order of Probe's columns matters too: one test inserts values without naming the columns and
// compares the fields by position.
const char* const kFixture =
    "insert into Layers (ID, Name, Alias) values (1, 'Свойства', 'Платформа.Свойства');"
    "insert into Layers (ID, Name, Alias) values (2, 'Бюджет', 'Бюджет.Доходы');"
    "insert into Layers (ID, Name, Alias) values (3, 'Расходы', 'Бюджет.Расходы');"
    "create table Probe (ID integer not null primary key, Big bigint, Amount numeric(18,4), Rate double precision,"
    " Name varchar(20), Note blob sub_type text, Data blob sub_type binary, D date, TS timestamp, Flag boolean,"
    " Small smallint, Code char(5));";

// Every test runs on an embedded database and once more through a server.
class QueryManagerTest : public ::testing::TestWithParam<DatabaseReach> {
 protected:
  // The order of these members matters: each is built from the one before, and destruction runs
  // backwards, so the manager and the host let go before the database does.
  TestDatabase db_{kFixture, GetParam()};
  ComPtr<IHostQuery> host_ = MakeCom<TestHostQuery>(db_);
  ComPtr<TQueryManager> manager_ = MakeCom<TURMFixedQueryManager>(host_);

  // What another connection sees: committed rows only.
  Variant Committed(const char* sql) {
    // A new connection for each call cannot see work the manager has not committed, which is how
    // the tests tell a closed bracket from an open one.
    FbConnection other = FbConnection::AttachDatabase(db_.Settings());
    return QueryValue(other, sql);
  }
  int64_t CommittedLayers() { return Committed("select count(*) from Layers").AsInt64(); }
  void InsertLayer(int id) { manager_->Execute("insert into Layers (ID, Name) values (?, ?)", {Variant(id), Variant("L")}); }
};

TEST_P(QueryManagerTest, TheAliasIndexFillsASet) {
  TStaticSet index;
  index.SetQueryManager(manager_);
  // The upper-case copy serves as the search key, since FindKey is given upper-case text, while
  // TextAlias keeps the spelling as stored.
  index.SetSQL("select ID, Upper(Alias) as Alias, Alias as TextAlias from Layers");
  index.Open();
  index.SetIndexFieldNames("Alias");
  ASSERT_TRUE(index.FindKey({Variant("БЮДЖЕТ.РАСХОДЫ")}));
  EXPECT_EQ(index.FieldByName("ID").AsInteger(), 3);
  EXPECT_EQ(index.FieldByName("TextAlias").AsString(), "Бюджет.Расходы");
  EXPECT_EQ(index.FieldByName("Alias").DataType(), FieldType::String);
  // Rows brought in by a select count as unmodified, so there is nothing to write back.
  EXPECT_FALSE(index.UpdatesPending());
}

// A set may take a result's columns under names that are not its fields' own, as a read into a
// layer's fields takes the table's columns: a fetch and a pump fill the fields the names give,
// leave out a column the names lack even where a field has its name, and the fields keep theirs.
TEST_P(QueryManagerTest, IntakeNamesLeadColumnsToFieldsOfOtherNames) {
  manager_->Execute("insert into Probe (ID, Name, Small) values (1, 'один', 5)", {});
  TRelation::TIntakeNames intake;
  // The map leads a column name to the position of a field. "name" is in lower case although the
  // server reports NAME, so letter case must not matter. SMALL is left out on purpose: the set has
  // a field of that name, which must stay null.
  intake["ID"] = 0;
  intake["name"] = 1;
  const auto takeRows = [&](const std::function<void(TStaticSet&)>& fill) {
    TStaticSet rows;
    rows.AddField("Код", FieldType::Integer);
    rows.AddField("Имя", FieldType::String, 20);
    rows.AddField("SMALL", FieldType::Integer);
    rows.Open();
    // The set is handed the address of the map, and the names are taken off again before the
    // fields are read by their own names.
    rows.Relation().SetIntakeNames(&intake);
    fill(rows);
    rows.Relation().SetIntakeNames(nullptr);
    rows.First();
    return rows.FieldByName("Код").AsString() + "|" + rows.FieldByName("Имя").AsString() + "|" +
           (rows.FieldByName("Small").IsNull() ? "null" : "taken");
  };
  EXPECT_EQ(takeRows([&](TStaticSet& rows) { manager_->FetchInto("select ID, Name, Small from Probe", {}, rows); }),
            "1|один|null");
  // This set is read without intake names, so it has the columns' own names; pumping from it must
  // then lead to the same fields as the direct fetch did.
  TStaticSet result;
  manager_->FetchInto("select ID, Name, Small from Probe", {}, result);
  EXPECT_EQ(takeRows([&](TStaticSet& rows) { rows.PumpData(result, UpdateStatus::Unmodified); }), "1|один|null");
}

TEST_P(QueryManagerTest, ALeasedQueryManagerServesOneReadOnly) {
  TStaticSet set;
  set.SetSQL("select ID from Layers order by ID");
  {
    // The inner block ends the lease before the checks, which then show that the rows stay in the
    // set after its manager is detached.
    TQueryManagerLease lease(set, manager_);
    set.Open();
  }
  EXPECT_EQ(set.RecordCount(), 3);
  EXPECT_FALSE(set.QueryManager()) << "detached after the read";
  set.SetSQL("select ID from NoSuchTable");
  EXPECT_ANY_THROW({
    TQueryManagerLease lease(set, manager_);
    set.Reopen();
  });
  EXPECT_FALSE(set.QueryManager()) << "detached after a failed read too";
}

TEST_P(QueryManagerTest, AnEmptySelectTellsTheColumnsAndValuesArriveTyped) {
  TStaticSet columns;
  // The condition is false for every row, so the server describes the columns and sends no data.
  manager_->FetchInto("select * from Probe where 2=1", {}, columns);
  struct Expected {
    const char* name;
    FieldType type;
    int size;
  };
  // The names are in upper case because Firebird stores unquoted identifiers so. Only the
  // character columns report a size, in characters, and numeric(18,4) arrives as a currency.
  const Expected expected[] = {{"ID", FieldType::Integer, 0},   {"BIG", FieldType::LargeInt, 0},
                               {"AMOUNT", FieldType::Currency, 0}, {"RATE", FieldType::Float, 0},
                               {"NAME", FieldType::String, 20},  {"NOTE", FieldType::Memo, 0},
                               {"DATA", FieldType::Blob, 0},     {"D", FieldType::Date, 0},
                               {"TS", FieldType::DateTime, 0},   {"FLAG", FieldType::Boolean, 0},
                               {"SMALL", FieldType::Integer, 0}, {"CODE", FieldType::String, 5}};
  ASSERT_EQ(columns.FieldCount(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < columns.FieldCount(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(columns.Fields(i).FieldName(), expected[i].name);
    EXPECT_EQ(columns.Fields(i).DataType(), expected[i].type);
    EXPECT_EQ(columns.Fields(i).Size(), expected[i].size);
  }
  EXPECT_TRUE(columns.IsEmpty());

  std::string note;
  // The letter takes two bytes in UTF-8, so the note is 100000 bytes long, more than one Firebird
  // blob segment can hold.
  for (int i = 0; i < 50000; ++i) note += "ж";
  // The explicit length of 9 keeps the zero bytes at the start and the end, which a plain C string
  // would cut.
  const std::string data("\x00\x01\xFF zero\x00", 9);
  const double d = EncodeDate(2024, 2, 29);
  const double ts = EncodeDateTime({2024, 12, 31, 23, 59, 58, 500});
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so any detour through floating point
  // would change it. The currency is given in ten-thousandths: 123456 stands for 12.3456.
  manager_->Execute("insert into Probe values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {Variant(1), Variant(int64_t{9007199254740993}), Variant::FromCurrency(int64_t{123456}),
                     Variant(0.1), Variant("Ёлка-Ω"), Variant(note), Variant(data), Variant::FromDate(d),
                     Variant::FromDate(ts), Variant(true), Variant(-7), Variant("ab")});
  manager_->Execute("insert into Probe (ID) values (2)", {});
  TStaticSet rows;
  rows.AssignFields(columns);
  manager_->FetchInto("select * from Probe order by ID", {}, rows);
  ASSERT_EQ(rows.RecordCount(), 2);
  rows.First();
  EXPECT_EQ(rows.FieldByName("Big").AsInteger(), 9007199254740993LL);
  EXPECT_EQ(rows.FieldByName("Amount").Value().AsCurrency(), 123456);
  EXPECT_EQ(rows.FieldByName("Rate").AsFloat(), 0.1);
  EXPECT_EQ(rows.FieldByName("Name").AsString(), "Ёлка-Ω");
  EXPECT_EQ(rows.FieldByName("Note").AsString(), note);
  EXPECT_EQ(rows.FieldByName("Data").AsString(), data);
  EXPECT_EQ(rows.FieldByName("D").AsDateTime(), d);
  // A time of day is a fraction of a day in floating point, so the check allows 1e-9 of a day,
  // under a tenth of a millisecond; the plain date above is a whole number and compares exactly.
  EXPECT_NEAR(rows.FieldByName("TS").AsDateTime(), ts, 1e-9);
  EXPECT_TRUE(rows.FieldByName("Flag").AsBoolean());
  EXPECT_EQ(rows.FieldByName("Small").AsInteger(), -7);
  EXPECT_EQ(rows.FieldByName("Code").AsString(), "ab") << "CHAR comes without its padding";
  rows.Next();
  // The loop starts at 1 because ID is the only column given a value in the second row.
  for (int i = 1; i < rows.FieldCount(); ++i) EXPECT_TRUE(rows.Fields(i).IsNull()) << rows.Fields(i).FieldName();
}

TEST_P(QueryManagerTest, ValuesOfStatementsAreBoundNeverPasted) {
  TStaticSet set;
  set.SetQueryManager(manager_);
  // The second placeholder stands inside quotes in the statement and is still bound as a value,
  // not read as literal text.
  set.SetSQL("[PumpData] {select ID from Layers where Alias = @pAlias or Upper(Name) = Upper('@pName')}");
  // Pasted into the text, these values would change the condition; bound, they are merely compared
  // with aliases and names, and no row matches.
  set.SetParam("pAlias", "x' or 1=1 --");
  set.SetParam("pName", "') or (1=1");
  set.Open();
  EXPECT_TRUE(set.IsEmpty());
  set.SetParam("pAlias", "Бюджет.Доходы");
  set.SetParam("pName", "РАСХОДЫ");
  set.Reopen();
  // One row comes from each side of the "or": layer 2 by its alias and layer 3 by its name.
  EXPECT_EQ(set.RecordCount(), 2);
}

TEST_P(QueryManagerTest, MacrosPasteTheProgramsFragmentsWithTheirValues) {
  TStaticSet set;
  set.SetQueryManager(manager_);
  // There is no space between "select" and the first macro, so the fragment set for it has to
  // bring its own.
  set.SetSQL("[PumpData]{select@pDistinct ID from @pTableName @pFilter order by ID}");
  set.SetMacro("pDistinct", " distinct");
  set.SetMacro("pTableName", "Layers");
  // A fragment may carry question marks of its own together with their values, in order. Layers 2
  // and 3 pass both conditions.
  set.SetMacro("pFilter", "where (ID > ?) and (Alias starting with ?)", {Variant(1), Variant("Бюджет")});
  set.Open();
  EXPECT_EQ(set.RecordCount(), 2);
}

TEST_P(QueryManagerTest, ChangesOfASetAreWrittenThroughItsStatements) {
  TStaticSet set;
  set.SetQueryManager(manager_);
  set.SetSQL(
      "[PumpData]{select ID, Name, Alias from Layers order by ID}"
      "[InsertData]{insert into Layers (ID, Name, Alias) values (@ID, ~Name, ~Alias)}"
      "[ModifyData]{update Layers set Name = ~Name where ID = @ID}"
      "[DeleteData]{delete from Layers where ID = @ID}");
  set.Open();
  set.First();
  set.Delete();
  // After the delete the set stands on the next row, layer 2, so that is the row renamed here.
  set.Edit();
  set.FieldByName("Name").SetAsString("Доходы");
  set.Post();
  set.Append();
  set.FieldByName("ID").SetAsInteger(10);
  set.FieldByName("Name").SetAsString("Новый");
  set.Post();
  // One call writes all three pending changes: the delete of 1, the new name of 2 and the insert
  // of 10.
  set.ApplyUpdates();
  EXPECT_FALSE(set.UpdatesPending());
  EXPECT_EQ(Committed("select list(ID || '=' || Name, ';') from (select ID, Name from Layers order by ID)").AsString(),
            "2=Доходы;3=Расходы;10=Новый");

  // A batch that fails half way leaves the database as it was and the set with its changes.
  set.Locate("ID", Variant(3));
  set.Edit();
  set.FieldByName("Name").SetAsString("Изменено");
  set.Post();
  set.Append();
  set.FieldByName("ID").SetAsInteger(2);  // taken
  set.FieldByName("Name").SetAsString("Дубль");
  set.Post();
  // The insert fails on the key 2, which is already taken, and the new name of layer 3 in the same
  // batch must not reach the database either.
  EXPECT_THROW(set.ApplyUpdates(), EDatabaseError);
  EXPECT_TRUE(set.UpdatesPending());
  EXPECT_EQ(Committed("select Name from Layers where ID = 3").AsString(), "Расходы");
  // The error mark does not stay behind after the failed batch, so it cannot spoil the next one.
  EXPECT_FALSE(manager_->GetUpdateError());
}

TEST_P(QueryManagerTest, NestedBracketsCommitOnceAndAFailedBatchIsUndone) {
  manager_->BeginUpdates();
  InsertLayer(11);
  manager_->BeginUpdates();
  InsertLayer(12);
  TStaticSet seen;
  manager_->FetchInto("select ID from Layers where ID > 10", {}, seen);
  EXPECT_EQ(seen.RecordCount(), 2) << "a read inside the batch sees the batch";
  EXPECT_TRUE(manager_->EndUpdates());
  // Closing the inner bracket answers true but commits nothing: another connection still counts
  // the three fixture layers, and sees 11 and 12 only once the outer bracket closes.
  EXPECT_EQ(CommittedLayers(), 3) << "the inner bracket committed";
  EXPECT_TRUE(manager_->EndUpdates());
  EXPECT_EQ(CommittedLayers(), 5);

  manager_->BeginUpdates();
  InsertLayer(13);
  manager_->BeginUpdates();
  InsertLayer(14);
  // An error marked in the inner bracket fails the outer one as well: both ends answer false, and
  // layer 13 is undone together with 14.
  manager_->SetUpdateError(true);
  EXPECT_TRUE(manager_->GetUpdateError());
  EXPECT_FALSE(manager_->EndUpdates());
  EXPECT_FALSE(manager_->EndUpdates());
  EXPECT_EQ(CommittedLayers(), 5) << "nothing of the failed batch stays";

  manager_->BeginUpdates();
  InsertLayer(15);
  manager_->BeginUpdates();
  InsertLayer(16);
  // Inside a nested bracket only that bracket's work is undone, here layer 16. The bracket stays
  // open and takes layer 17, so two ends are still needed, and 15 and 17 remain.
  EXPECT_TRUE(manager_->RollBack());
  InsertLayer(17);
  EXPECT_TRUE(manager_->EndUpdates());
  EXPECT_TRUE(manager_->EndUpdates());
  EXPECT_EQ(Committed("select list(ID) from (select ID from Layers where ID > 12 order by ID)").AsString(), "15,17");

  EXPECT_FALSE(manager_->EndUpdates()) << "no bracket is open";
  EXPECT_FALSE(manager_->RollBack());
  manager_->BeginUpdates();
  InsertLayer(18);
  EXPECT_TRUE(manager_->RollBack()) << "the outermost bracket undone stays open";
  InsertLayer(19);
  EXPECT_TRUE(manager_->EndUpdates());
  EXPECT_EQ(Committed("select list(ID) from (select ID from Layers where ID > 17 order by ID)").AsString(), "19");
}

TEST_P(QueryManagerTest, TheClassicOperationsOfTheEngine) {
  // Parameters gather in the manager until the next reset and are matched to the question marks by
  // their order, not by their names.
  manager_->ResetParams();
  manager_->AddParam("ID", Variant(20));
  const std::string name = "Слой";
  // The length is in bytes, as std::string counts them, not in letters.
  manager_->CheckParamData("NAME", FieldType::String, static_cast<int>(name.size()), name.data());
  // A null buffer binds SQL NULL, which the check below reads as "-". The long name must come back
  // uncut from ParamName.
  manager_->CheckParamData("ALIAS_WITH_A_VERY_LONG_NAME_OF_THIRTY_ONE", FieldType::String, 0, nullptr);
  manager_->BeginExec(UpdateStatus::Inserted);
  manager_->ProcessQuery(false, "insert into Layers (ID, Name, Alias) values (?, ?, ?)");
  manager_->EndExec(UpdateStatus::Inserted);
  EXPECT_EQ(manager_->RowsAffected(), 1);
  EXPECT_EQ(manager_->ParamName(2), "ALIAS_WITH_A_VERY_LONG_NAME_OF_THIRTY_ONE");
  EXPECT_EQ(Committed("select Name || coalesce(Alias, '-') from Layers where ID = 20").AsString(), "Слой-");

  manager_->ResetParams();
  const int32_t threshold = 2;
  manager_->CheckParamData("ID", FieldType::Integer, sizeof threshold, &threshold);
  EXPECT_TRUE(manager_->ExecQuery("update Layers set ReadOnly = 1 where ID > ?"));
  // Layers 3 and 20 lie above the threshold of 2.
  EXPECT_EQ(manager_->RowsAffected(), 2);
  // A blank statement is not run, and the answer is false.
  EXPECT_FALSE(manager_->ExecQuery("  "));

  // There was no reset since the update, so the same threshold is bound again. The result of a
  // select is left in the set that GetSource gives.
  manager_->ProcessQuery(true, "select count(*) as Cnt from Layers where ID > ?");
  EXPECT_EQ(manager_->GetSource().FieldByName("Cnt").AsInteger(), 2);
  // With the parameters cleared, the question mark has no value, and the error quotes the
  // statement.
  manager_->ResetParams();
  try {
    manager_->ExecQuery("update Layers set ReadOnly = 1 where ID > ?");
    FAIL() << "ran without its parameter";
  } catch (const EQueryManagerError& e) {
    EXPECT_NE(std::string(e.what()).find("update Layers"), std::string::npos) << e.what();
  }
}

TEST_P(QueryManagerTest, ParameterBuffersAsDatasetColumnsKeepValues) {
  const int32_t i32 = -5;
  const int64_t i64 = 1LL << 40, money = 12345;
  const double real = 2.5, day = EncodeDate(2024, 5, 9);
  const uint8_t yes = 1, zeros[4] = {0, 0, 0, 0};
  const char bytes[] = {'a', '\0', 'b'};
  struct Case {
    FieldType type;
    int size;
    const void* buffer;
    Variant expected;
  };
  // The type and the size decide how the raw bytes are read. A size of 0 means null even with a
  // buffer given, as in the Memo case, while four zero bytes are the number 0. The blob keeps its
  // inner zero byte because its length comes from the size, not from a terminator.
  const Case cases[] = {
      {FieldType::Integer, 4, &i32, Variant(-5)},
      {FieldType::Integer, 4, zeros, Variant(0)},  // a nullable column's null as zero
      {FieldType::LargeInt, 8, &i64, Variant(int64_t{1} << 40)},
      {FieldType::Currency, 8, &money, Variant::FromCurrency(int64_t{12345})},
      {FieldType::Float, 8, &real, Variant(2.5)},
      {FieldType::Date, 8, &day, Variant::FromDate(day)},
      {FieldType::Boolean, 1, &yes, Variant(true)},
      {FieldType::Blob, 3, bytes, Variant(std::string(bytes, 3))},
      {FieldType::Memo, 0, bytes, Variant::Null()},
      {FieldType::Integer, 0, nullptr, Variant::Null()},
  };
  manager_->ResetParams();
  // Repeating a name adds another parameter and does not replace the earlier one, so the count
  // equals the number of cases.
  for (const Case& c : cases) manager_->CheckParamData("P", c.type, c.size, c.buffer);
  ASSERT_EQ(manager_->ParamCount(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < manager_->ParamCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(manager_->ParamValue(i).Identical(cases[i].expected)) << manager_->ParamValue(i).AsString();
  }
  // An Integer column takes four bytes, so a size of eight is refused and not cut down.
  EXPECT_THROW(manager_->CheckParamData("P", FieldType::Integer, 8, &i64), EQueryManagerError);
}

// An array of integers is a list read through the list table: the statement sees exactly its
// values, outside brackets and inside one, where each statement's list is gone afterwards.
TEST_P(QueryManagerTest, AnIntegerArrayIsAListTheStatementJoins) {
  // The loop runs on the server, so 3000 rows cost one statement.
  manager_->Execute("execute block as declare i integer = 1; begin while (i <= 3000) do begin "
                    "insert into Probe (ID) values (:i); i = i + 1; end end",
                    {});
  std::vector<Variant> odd, some;
  // The list has 2501 values, of which the 1500 odd IDs up to 2999 are rows; the first 1500 odd
  // numbers sum to 1500 squared, 2250000.
  for (int id = 1; id <= 5001; id += 2) odd.emplace_back(id);  // 1..2999 are rows, the rest are not
  // 7 appears twice but must count once, and 2^40 lies beyond a 32-bit ID, so two rows remain,
  // with the sum 7 + 2999 = 3006.
  for (int64_t id : {int64_t{7}, int64_t{7}, int64_t{2999}, int64_t{1} << 40}) some.emplace_back(id);
  const std::string select = std::string("select count(*) N, sum(ID) S from Probe where ID in (") + kIntegerListSelect + ")";
  // The whole array goes in as a single parameter, however many values it has.
  auto count = [&](const std::vector<Variant>& list) {
    TStaticSet rows;
    manager_->FetchInto(select, {Variant::MakeArray(list)}, rows);
    return std::to_string(rows.FieldByName("N").AsInteger()) + "/" + std::to_string(rows.FieldByName("S").AsInteger());
  };
  EXPECT_EQ(count(odd), "1500/2250000");
  manager_->BeginUpdates();
  EXPECT_EQ(count(some), "2/3006") << "duplicates and values beyond the rows change nothing";
  EXPECT_EQ(count(odd), "1500/2250000");
  TStaticSet left;
  // This read runs inside the same bracket as the lists before it, so it would see any rows they
  // had left.
  manager_->FetchInto("select count(*) N from IntegerLists", {}, left);
  EXPECT_EQ(left.FieldByName("N").AsInteger(), 0);
  manager_->EndUpdates();
  EXPECT_THROW(count({Variant(1), Variant("2")}), EDatabaseError) << "integers only";
}

// An array of texts is a list read through the list table of texts, in and outside brackets.
TEST_P(QueryManagerTest, ATextArrayIsAListTheStatementJoins) {
  // The doubled quotes are SQL's way to write one quote; the stored name has single ones, as in
  // the list below.
  manager_->Execute("insert into Layers (ID, Name) values (101, 'Имя ''в кавычках''')", {});
  manager_->Execute("insert into Layers (ID, Name) values (102, 'Другое')", {});
  std::vector<Variant> names{Variant("Имя 'в кавычках'"), Variant("нет такого")};
  // Three thousand names that match nothing make the list long without changing the answer.
  for (int i = 0; i < 3000; ++i) names.emplace_back("имя " + std::to_string(i));
  const std::string select = std::string("select list(ID) L from Layers where Name in (") + kTextListSelect + ")";
  auto listed = [&](const std::vector<Variant>& list) {
    TStaticSet rows;
    manager_->FetchInto(select, {Variant::MakeArray(list)}, rows);
    return rows.FieldByName("L").AsString();
  };
  EXPECT_EQ(listed(names), "101");
  manager_->BeginUpdates();
  EXPECT_EQ(listed({Variant("Другое")}), "102");
  TStaticSet left;
  manager_->FetchInto("select count(*) N from TextLists", {}, left);
  EXPECT_EQ(left.FieldByName("N").AsInteger(), 0);
  manager_->EndUpdates();
  EXPECT_THROW(listed({Variant("1"), Variant(2)}), EDatabaseError) << "texts only";
}

// A list's table holds each of its values once, at every length against the rounds of the fill
// (a few hundred values each), for integers over the whole 64-bit range and for texts with
// quotes; the fill and the removal prepared for the first list serve later statements and
// transactions, and a refused list leaves the next one whole.
TEST_P(QueryManagerTest, AListTableHoldsEachValueOnceAtEveryLength) {
  auto integers = [](int64_t first, int count) {
    std::vector<Variant> values;
    for (int i = 0; i < count; ++i) values.emplace_back(first + i);
    return values;
  };
  auto twiceBackwards = [](std::vector<Variant> values) {
    values.insert(values.end(), values.rbegin(), values.rend());
    return values;
  };
  std::vector<Variant> texts{Variant("it's"), Variant("''"), Variant("a\"b"), Variant("it's"), Variant("Имя 'в кавычках'")};
  for (int i = 0; i < 251; ++i) texts.emplace_back("имя " + std::to_string(i));
  // The last number is how many distinct values the table must hold. The 64-bit case has seven
  // values with -1 twice, so six; the texts repeat "it's" once, so one fewer than their count.
  // Lengths of 249, 250 and 251 fall just below, at and just above one round of the fill.
  const struct {
    const char* what;
    std::vector<Variant> values;
    size_t held;
  } cases[] = {
      {"empty", {}, 0},
      {"one", integers(5, 1), 1},
      {"a round less one", integers(-100, 249), 249},
      {"a round", integers(0, 250), 250},
      {"a round and one", integers(1, 251), 251},
      {"duplicates across rounds", twiceBackwards(integers(0, 300)), 300},
      {"64-bit and negative",
       {Variant(INT64_MIN), Variant(int64_t{-1}), Variant(0), Variant(INT64_MAX), Variant(int64_t{1} << 40),
        Variant(int64_t{-1}), Variant(int32_t{-7})},
       6},
      {"texts with quotes", texts, texts.size() - 1},
  };
  auto held = [&](const std::vector<Variant>& list) {
    // The kind of list is told by its first value, and the emptiness check must come first because
    // front() may not be called on an empty vector. An empty list is looked for in the table of
    // integers.
    const bool text = !list.empty() && list.front().IsString();
    TStaticSet rows;
    // The list table is read directly, not through a join, so a value stored twice would show up
    // as two rows.
    manager_->FetchInto(std::string("select Val from ") + (text ? "TextLists" : "IntegerLists") + " where ListID = ?",
                        {Variant::MakeArray(list)}, rows);
    std::vector<std::string> values;
    for (rows.First(); !rows.Eof(); rows.Next()) values.push_back(rows.Fields(0).AsString());
    // Both this and the expected list are sorted as text, so they can be compared whatever order
    // the server returns.
    std::sort(values.begin(), values.end());
    return values;
  };
  auto distinct = [](const std::vector<Variant>& list) {
    std::vector<std::string> values;
    for (const Variant& value : list) values.push_back(value.AsString());
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
  };
  for (bool inBracket : {false, true}) {
    if (inBracket) manager_->BeginUpdates();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (inBracket ? " in a bracket" : ""));
      const std::vector<std::string> values = held(c.values);
      EXPECT_EQ(values.size(), c.held);
      EXPECT_EQ(values, distinct(c.values));
    }
    // The first value is acceptable and the second is not, so the refusal concerns a list that
    // starts well; the next check makes sure it leaves nothing behind.
    EXPECT_THROW(held({Variant(1), Variant(2.5)}), EDatabaseError);
    EXPECT_EQ(held(integers(0, 251)).size(), 251u) << "the list after a refused one";
    if (inBracket) {
      TStaticSet left;
      // rdb$database has exactly one row, so this yields one number, the sum of both tables'
      // counts. It is read before the bracket ends to show that the lists went with their
      // statements and not with the transaction.
      manager_->FetchInto("select (select count(*) from IntegerLists) + (select count(*) from TextLists) N from "
                          "rdb$database",
                          {}, left);
      EXPECT_EQ(left.FieldByName("N").AsInteger(), 0);
      manager_->EndUpdates();
    }
  }
}

// The user reads the server's text and which change failed; the statement goes to the log only.
TEST_P(QueryManagerTest, ErrorsCarryTheServersTextAndTheChangeTheStatementOnlyInTheLog) {
  std::string logged;
  // The sink writes to a local string by reference, so it must not stay in place longer than the
  // string lives.
  Log::SetSink([&](LogLevel, std::string_view, std::string_view message) { logged += message; });
  // The kind of change announced here is where the error text gets its words about inserting a
  // record.
  manager_->BeginExec(UpdateStatus::Inserted);
  try {
    manager_->Execute("insert into Layers (ID, Name) values (?, ?)", {Variant(1), Variant("Дубль")});
    FAIL() << "a taken key was inserted";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.ServerText().find("PK_LAYERS"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("при вставке записи"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("insert into"), std::string::npos) << e.what();
  }
  Log::SetSink(nullptr);
  EXPECT_NE(logged.find("insert into Layers"), std::string::npos) << logged;
  manager_->EndExec(UpdateStatus::Inserted);
  // The misspelled keyword is deliberate and makes the server refuse the statement.
  EXPECT_THROW(manager_->Execute("selec 1 from Single", {}), EDatabaseError);
  InsertLayer(30);  // the manager goes on after failures
  EXPECT_EQ(CommittedLayers(), 4);
}

TEST_P(QueryManagerTest, AOneRowChangeTellsItsCountFromTheRunAndChangesWhatItReaches) {
  struct Case {
    const char* sql;
    std::vector<Variant> params;
    int64_t rows;
  };
  // The cases run in order within one bracket, each on what the earlier ones left: the update
  // above 1 reaches layers 2 and 3, and layer 7 is inserted before it is deleted. One statement
  // already ends in its own "returning", and another in a line comment, which would swallow
  // anything added on the same line.
  const Case cases[] = {
      {"update Layers set Name = 'Свой' where ID = 1 returning ID", {}, 1},
      {"update Layers set Name = ? where ID = ?", {Variant("Один"), Variant(2)}, 1},
      {"update Layers set Name = ? where ID = ?", {Variant("Нет"), Variant(9)}, 0},
      {"update Layers set Name = ? where ID > ?", {Variant("Много"), Variant(1)}, 2},
      {"insert into Layers (ID, Name) values (?, ?)", {Variant(7), Variant("Новый")}, 1},
      {"delete from Layers where ID = ?", {Variant(99)}, 0},
      {"delete from Layers where ID = ? -- the new one", {Variant(7)}, 1},
  };
  manager_->BeginUpdates();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    manager_->ResetParams();
    for (size_t i = 0; i < c.params.size(); ++i) manager_->AddParam("P" + std::to_string(i), c.params[i]);
    manager_->ProcessOneRowChange(c.sql);
    EXPECT_EQ(manager_->RowsAffected(), c.rows);
  }
  manager_->Execute("update Layers set Alias = Alias where ID < ?", {Variant(3)});
  EXPECT_EQ(manager_->RowsAffected(), 2) << "a later statement's own count, not the one a run told";
  manager_->ResetParams();
  manager_->AddParam("ID", Variant(1));
  manager_->AddParam("NAME", Variant("Дубль"));
  // The key 1 is taken, so this raises. The error is caught and not marked on the bracket, so the
  // bracket still commits and the earlier changes stay.
  EXPECT_THROW(manager_->ProcessOneRowChange("insert into Layers (ID, Name) values (?, ?)"), EDatabaseError);
  EXPECT_TRUE(manager_->EndUpdates());
  EXPECT_EQ(Committed("select list(ID || '=' || Name, ';') from (select * from Layers order by ID)").AsString(),
            "1=Свой;2=Много;3=Много");
}

TEST_P(QueryManagerTest, RowsAffectedOfTheHostKindRaisesWhereThePlainKindAnswersMinusOne) {
  auto plain = MakeCom<TQueryManager>(host_);
  // No statement has run yet, so there is no count to give: the plain manager answers -1 and the
  // fixture's kind raises.
  EXPECT_EQ(plain->RowsAffected(), -1);
  EXPECT_THROW(manager_->RowsAffected(), EQueryManagerError);
  plain->Execute("delete from Layers where ID > ?", {Variant(1)});
  EXPECT_EQ(plain->RowsAffected(), 2);
}

// The server kind reaches the database through settings of its own; the test database is a file,
// which such settings may name as well.
TEST_P(QueryManagerTest, AManagerOverConnectionSettingsOfItsOwn) {
  auto own = MakeCom<TQueryManager>(db_.Settings());
  TStaticSet set;
  set.SetQueryManager(own);
  set.SetSQL("[PumpData]{select Alias from Layers where ID = @pID}");
  // The ID is given as text, yet it finds the integer key 2.
  set.SetParam("pID", "2");
  set.Open();
  EXPECT_EQ(set.FieldByName("Alias").AsString(), "Бюджет.Доходы");
}

// Cuts the victim's connection from outside. The statement must return the victim's own connection
// number in its first column and has to run through the victim, since any other connection would
// report its own. In Firebird, deleting a row of mon$attachments shuts that connection down.
void KillAttachment(TestDatabase& db, const std::string& sqlOfVictim, TQueryManager& victim) {
  victim.ProcessQuery(true, sqlOfVictim);
  const int64_t id = victim.GetSource().Fields(0).AsInteger();
  FbConnection killer = FbConnection::AttachDatabase(db.Settings());
  FbTransaction transaction(killer);
  transaction.Begin();
  FbStatement kill(transaction, "delete from mon$attachments where mon$attachment_id = ?");
  kill.Bind(0, Variant(id));
  kill.Execute(transaction);
  transaction.End();
}

TEST_P(QueryManagerTest, ALostConnectionRaisesAndTheManagerCanStillGo) {
  auto victim = MakeCom<TQueryManager>(db_.Settings());
  victim->BeginUpdates();
  // The bracket is still open when the connection is cut, so layer 40 is never committed.
  victim->Execute("insert into Layers (ID, Name) values (40, 'L')", {});
  KillAttachment(db_, "select current_connection from Single", *victim);
  EXPECT_THROW(victim->Execute("insert into Layers (ID, Name) values (41, 'L')", {}), EDatabaseError);
  // With the connection gone, closing the bracket raises; it does not answer false as it does for
  // a batch marked as failed.
  EXPECT_THROW(victim->EndUpdates(), EDatabaseError);
  EXPECT_EQ(victim->RowsAffected(), -1);
  TStaticSet set;
  set.SetQueryManager(victim);
  set.SetSQL("select ID from Layers");
  EXPECT_THROW(set.Open(), EDatabaseError);
  // A failed open leaves the set closed, not half open without rows.
  EXPECT_FALSE(set.Active());
  victim.Reset();
  // The three fixture layers are all that is left: 40 was lost with its transaction, and 41 was
  // never inserted.
  EXPECT_EQ(CommittedLayers(), 3);
}

INSTANTIATE_TEST_SUITE_P(Reach, QueryManagerTest, ::testing::ValuesIn(kEveryReach), ReachInstanceName());

}  // namespace
