/*
 * Runs SQL with its values bound by position and answers a row count or the rows read. The
 * overloads taking a connection start a transaction, hand the work to their namesakes taking a
 * transaction, then end it. The latter leave starting and ending to the caller.
 */
#include "platform/host/uHostSql.h"

#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"

namespace mv {

namespace {
void BindAll(FbStatement& statement, const std::vector<Variant>& params) {
  // Index 0 is the first "?" of the text, so the values must come in the order of the marks.
  for (size_t i = 0; i < params.size(); ++i) statement.Bind(static_cast<int>(i), params[i]);
}
}  // namespace

int64_t ExecuteSql(const FbConnection& connection, std::string_view sql, const std::vector<Variant>& params) {
  FbTransaction transaction(connection);
  transaction.Begin();
  const int64_t changed = ExecuteSql(transaction, sql, params);
  transaction.End();
  return changed;
}

int64_t ExecuteSql(FbTransaction& transaction, std::string_view sql, const std::vector<Variant>& params) {
  FbStatement statement(transaction, sql);
  BindAll(statement, params);
  statement.Execute(transaction);
  return statement.RowsAffected();
}

std::vector<TSqlRow> QuerySql(const FbConnection& connection, std::string_view sql,
                              const std::vector<Variant>& params) {
  FbTransaction transaction(connection);
  transaction.Begin();
  std::vector<TSqlRow> rows = QuerySql(transaction, sql, params);
  transaction.End();
  return rows;
}

std::vector<TSqlRow> QuerySql(FbTransaction& transaction, std::string_view sql, const std::vector<Variant>& params) {
  FbStatement statement(transaction, sql);
  BindAll(statement, params);
  FbResultSet cursor = statement.Open(transaction);
  std::vector<TSqlRow> rows;
  // Reads the cursor to its end before returning, so the whole result is held in memory.
  while (cursor.Next()) {
    TSqlRow& row = rows.emplace_back();
    for (int column = 0; column < cursor.ColumnCount(); ++column) row.push_back(cursor.AsVariant(column));
  }
  return rows;
}

}  // namespace mv
