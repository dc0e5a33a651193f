#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {
// A table T and one transaction object the tests drive through its brackets.
class FbTransactionTest : public ::testing::Test {
 protected:
  TestDatabase db_{"create table T (ID integer not null primary key);"};
  FbTransaction transaction_{db_.Connection()};

  void Insert(int id) {
    FbStatement insert(transaction_, "insert into T (ID) values (?)");
    insert.Bind(0, Variant(id));
    insert.Execute(transaction_);
  }
  // The rows as another connection sees them: committed ones only.
  std::string CommittedRows() {
    FbConnection other = FbConnection::AttachDatabase(db_.Settings());
    return QueryValue(other, "select coalesce(list(ID, ','), '') from (select ID from T order by ID)").AsString();
  }
};
}  // namespace

TEST_F(FbTransactionTest, NestedBracketsCommitOnceAtTheOutermostEnd) {
  transaction_.Begin();
  Insert(1);
  transaction_.Begin();
  Insert(2);
  transaction_.End();
  EXPECT_EQ(transaction_.Depth(), 1);
  EXPECT_EQ(CommittedRows(), "") << "the inner End committed";
  transaction_.End();
  EXPECT_FALSE(transaction_.Active());
  EXPECT_EQ(CommittedRows(), "1,2");
}

TEST_F(FbTransactionTest, InnerRollBackUndoesOnlyItsBracket) {
  transaction_.Begin();
  Insert(1);
  transaction_.Begin();
  Insert(2);
  transaction_.Begin();
  Insert(3);
  transaction_.End();
  transaction_.RollBack();  // undoes 2 and the committed-into-it 3
  transaction_.Begin();
  Insert(4);
  transaction_.End();
  transaction_.End();
  EXPECT_EQ(CommittedRows(), "1,4");
}

TEST_F(FbTransactionTest, FailedStatementUndoneByItsBracketKeepsTheOuterWork) {
  transaction_.Begin();
  Insert(1);
  transaction_.Begin();
  EXPECT_THROW(Insert(1), EDatabaseError);
  transaction_.RollBack();
  Insert(2);
  transaction_.End();
  EXPECT_EQ(CommittedRows(), "1,2");
}

TEST_F(FbTransactionTest, FailedBatchLeavesTheDatabaseUnchanged) {
  transaction_.Begin();
  Insert(1);
  transaction_.Begin();
  Insert(2);
  transaction_.SetFailed(true);
  transaction_.End();
  EXPECT_TRUE(transaction_.Failed());
  transaction_.End();
  EXPECT_FALSE(transaction_.Failed()) << "the next batch starts clean";
  EXPECT_EQ(CommittedRows(), "");

  transaction_.Begin();
  Insert(3);
  transaction_.End();
  EXPECT_EQ(CommittedRows(), "3");
}

TEST_F(FbTransactionTest, OutermostRollBackUndoesEverything) {
  transaction_.Begin();
  Insert(1);
  transaction_.Begin();
  Insert(2);
  transaction_.End();
  transaction_.RollBack();
  EXPECT_FALSE(transaction_.Active());
  EXPECT_EQ(CommittedRows(), "");
}

TEST_F(FbTransactionTest, ClosingWithoutAnOpenBracketRaises) {
  EXPECT_THROW(transaction_.End(), EDatabaseError);
  EXPECT_THROW(transaction_.RollBack(), EDatabaseError);
  EXPECT_THROW(transaction_.Handle(), EDatabaseError);
}

TEST_F(FbTransactionTest, TransactionLeftOpenIsRolledBackWhenItGoes) {
  {
    FbTransaction abandoned(db_.Connection());
    abandoned.Begin();
    abandoned.Begin();
    FbStatement insert(abandoned, "insert into T (ID) values (5)");
    insert.Execute(abandoned);
  }
  EXPECT_EQ(CommittedRows(), "");
}

TEST_F(FbTransactionTest, ReadOnlyTransactionRefusesWrites) {
  FbTransaction reader(db_.Connection(), {.readOnly = true});
  reader.Begin();
  FbStatement insert(reader, "insert into T (ID) values (7)");
  EXPECT_THROW(insert.Execute(reader), EDatabaseError);
  reader.End();
}

namespace {

// Two connections writing one row, once embedded and once through the test server.
class ConcurrentWrites : public ::testing::TestWithParam<DatabaseReach> {
 protected:
  TestDatabase db_{"create table T (ID integer not null primary key, V integer);"
                   "insert into T (ID, V) values (1, 10);",
                   GetParam()};

  // Sets V of row 1 to `to` where it still holds `read`; the rows it reached.
  static int64_t Write(FbTransaction& transaction, int to, const Variant& read) {
    FbStatement update(transaction, "update T set V = ? where ID = 1 and V is not distinct from ?");
    update.Bind(0, Variant(to));
    update.Bind(1, read);
    update.Execute(transaction);
    return update.RowsAffected();
  }
};

}  // namespace

// A write that waited for another transaction's write of the same row either reaches no row or
// is refused as a concurrent update once that transaction commits: it never overwrites what it
// did not read. A write after the other one committed no longer finds the values it read.
TEST_P(ConcurrentWrites, AWriteOfARowAnotherTransactionChangedNeverOverwritesIt) {
  FbConnection second = FbConnection::AttachDatabase(db_.Settings());
  FbTransaction first(db_.Connection());
  FbTransaction later(second);
  first.Begin();
  ASSERT_EQ(Write(first, 11, Variant(10)), 1);
  later.Begin();
  std::future<int64_t> waiting = std::async(std::launch::async, [&] { return Write(later, 12, Variant(10)); });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "the row is locked";
  first.End();
  try {
    EXPECT_EQ(waiting.get(), 0);
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.ConcurrentUpdate()) << e.what();
  }
  later.RollBack();
  EXPECT_EQ(QueryValue(second, "select V from T where ID = 1").AsInt32(), 11);

  later.Begin();
  EXPECT_EQ(Write(later, 12, Variant(10)), 0) << "the committed value is read";
  EXPECT_EQ(Write(later, 12, Variant(11)), 1);
  later.End();

  // A null compares as a value: a row whose column is null is reached by a null read.
  later.Begin();
  FbStatement clear(later, "update T set V = null");
  clear.Execute(later);
  EXPECT_EQ(Write(later, 13, Variant(12)), 0);
  EXPECT_EQ(Write(later, 13, Variant::Null()), 1);
  later.End();
}

INSTANTIATE_TEST_SUITE_P(Reach, ConcurrentWrites, ::testing::ValuesIn(kEveryReach), ReachInstanceName());
