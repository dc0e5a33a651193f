#include <gtest/gtest.h>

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
