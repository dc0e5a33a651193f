#pragma once
// What the layer-opening benchmarks share: a table of expense lines filled with `rows` rows, and
// the baseline they are measured against, a plain fetch loop of its SELECT through the client
// layer.

#include <string>

#include "platform/zelmar5/db/uFbResultSet.h"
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

// Reads every row of the SELECT, each value typed into a local and kept only as a checksum.
inline int64_t FetchExpenses(TestDatabase& db) {
  FbTransaction transaction(db.Connection());
  transaction.Begin();
  FbStatement select(transaction, kExpensesSelect);
  FbResultSet rows = select.Open(transaction);
  std::string scratch;
  int64_t check = 0;
  while (rows.Next())
    check += rows.AsInt32(0) + static_cast<int64_t>(rows.AsText(1, scratch).size()) + rows.AsInt32(2) +
             rows.AsInt32(3) + rows.AsCurrency(4);
  rows.Close();
  transaction.End();
  return check;
}

}  // namespace mv::bench
