#pragma once
// What the layer-opening benchmarks share: a table of expense lines filled with `rows` rows, and
// the baseline they are measured against, a plain fetch loop of its SELECT through the database's
// client interface.

#include <string>

#include "platform/zelmar5/db/bench/uRawStatement.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv::bench {

inline constexpr const char* kExpensesTable =
    "CREATE TABLE EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(4), YEAR_NO INTEGER, KIND INTEGER,"
    " AMOUNT NUMERIC(18,2));";
inline constexpr const char* kExpensesSelect = "select ID, CODE, YEAR_NO, KIND, AMOUNT from EXPENSES";

inline void FillExpenses(TestDatabase& db, int rows) {
  FbTransaction transaction(db.Connection());
  transaction.Begin();
  FbStatement insert(transaction, "insert into EXPENSES values (?, ?, ?, ?, ?)");
  for (int i = 0; i < rows; ++i) {
    insert.Bind(0, Variant(i + 1));
    insert.Bind(1, Variant(std::to_string(1000 + i % 900)));
    insert.Bind(2, Variant(2024 + i % 5));
    insert.Bind(3, Variant(1 + i % 2));
    insert.Bind(4, Variant::FromCurrency(int64_t{i} * 1234500));
    insert.Execute(transaction);
  }
  transaction.End();
}

// The rows of the SELECT through the database's client interface, each value typed into a local
// and kept only as a checksum.
class RawExpensesFetch : public RawStatement {
 public:
  RawExpensesFetch(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction)
      : RawStatement(attachment, transaction, kExpensesSelect, Message::Output) {}

  int64_t Run(Firebird::ITransaction* transaction) {
    int64_t check = 0;
    FetchAll(transaction, [&] {
      check += Get<int32_t>(0) + static_cast<int64_t>(Text(1).size()) + Get<int32_t>(2) + Get<int32_t>(3) +
               Get<int64_t>(4);
    });
    return check;
  }
};

// The baseline of opening the layer: a transaction, the SELECT prepared, every row read, all on
// the client interface.
inline int64_t FetchExpenses(TestDatabase& db) {
  Firebird::IAttachment* attachment = db.Connection().Attachment();
  RawTransactions transactions(attachment);
  Firebird::ITransaction* transaction = transactions.Start();
  int64_t check = 0;
  {
    RawExpensesFetch select(attachment, transaction);
    check = select.Run(transaction);
  }
  transactions.Commit(transaction);
  return check;
}

}  // namespace mv::bench
