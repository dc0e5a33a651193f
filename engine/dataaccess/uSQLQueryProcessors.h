#pragma once
// SQL processors of update queries and the batch a layer runs for one changed record.
//
// A processor builds its query's statement once, at the first run, and keeps the text and the
// parameter objects in the query's Params bag ("SQLText", "SQLParams"); every later record only
// rebinds the parameters from its buffers and runs the same text, which the query manager keeps
// prepared. Every value travels as a bound parameter; table and column names must be plain SQL
// names (uSqlNames.h), checked when the statement is built. Errors of the database pass through
// unchanged (the caller's transaction rolls back).
//
// Statement texts (lines end with "\r\n"):
//   insert into T(\r\n    A,\r\n    B\r\n) values (\r\n    ?,\r\n    0\r\n)
//   update T set\r\n    A = ?\r\nwhere\r\n    <condition>
//   delete from T where <condition>
//   select Count(*) cnt from Single where exists (select ID from T where <condition>)
//   select Count(*) cnt from T where <condition>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/dataaccess/uUpdateQueryItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv {

// A statement and its parameters (IQueryParam objects, in binding order; empty when none).
struct TBuiltStatement {
  std::string text;
  ComPtr<IList> params;
};

class TAbstractSQLQueryProcessor : public ComImplements<TBaseObject, IUpdateQueryProcessor> {
 public:
  // Raises EIllegalArgumentException "QM = nil" without a query manager.
  explicit TAbstractSQLQueryProcessor(ComPtr<IQueryManager> queryManager);

  // Builds the query once (PrepareSQL), binds its parameters from `data` (or `oldData` for the
  // parameters that ask for it), runs it, checks the rows it changed and fires the query's
  // "ПослеВыполненияЗапроса" ("ИзмененоЗаписей" = the rows changed) whatever the check said.
  // An empty statement text is nothing to do: true, no execution, no event.
  bool ProcessQuery(IUpdateQuery* query, RecBuf data, RecBuf oldData) override;
  // Builds and keeps the statement in the query's bag unless the query has a bag already.
  void PrepareSQL(IUpdateQuery* query);

 protected:
  // Raises EIllegalArgumentException "Query not support ..." for a query of another kind.
  virtual TBuiltStatement BuildQuery(IUpdateQuery* query) = 0;
  // The change kind the query manager is told; Unmodified for a select (which opens a result).
  virtual UpdateStatus UpdateKind() = 0;
  // The count of rows the statement changed, asked of the database at most once per run.
  using RowsAffectedFn = std::function<int64_t()>;
  // Whether the statement changed the rows the query expects (-1: any number).
  virtual bool CheckRowsAffected(IUpdateQuery* query, const RowsAffectedFn& rowsAffected);
  IQueryManager& QueryManager() { return *queryManager_; }

 private:
  // Runs the statement; a change meant for at most one row runs so that its count comes back
  // with the run where the query manager can do so (IOneRowChanges).
  void RunStatement(IUpdateQuery* query, const std::string& text);

  ComPtr<IQueryManager> queryManager_;
};

class TInsertSQLQueryProcessor : public ComImplements<TAbstractSQLQueryProcessor> {
 public:
  using ComImplements::ComImplements;

 protected:
  TBuiltStatement BuildQuery(IUpdateQuery* query) override;
  UpdateStatus UpdateKind() override { return UpdateStatus::Inserted; }
};

class TModifySQLQueryProcessor : public ComImplements<TAbstractSQLQueryProcessor> {
 public:
  using ComImplements::ComImplements;

 protected:
  TBuiltStatement BuildQuery(IUpdateQuery* query) override;
  UpdateStatus UpdateKind() override { return UpdateStatus::Modified; }
};

class TDeleteSQLQueryProcessor : public ComImplements<TAbstractSQLQueryProcessor> {
 public:
  using ComImplements::ComImplements;

 protected:
  TBuiltStatement BuildQuery(IUpdateQuery* query) override;
  UpdateStatus UpdateKind() override { return UpdateStatus::Deleted; }
};

// Whether a row of the table of a delete (else a modify) query meets its condition: succeeds
// when the count ("cnt", 0 or 1) equals ExpectedRowsAffected (0: no such row, 1: one exists).
class TExistSQLQueryProcessor : public ComImplements<TAbstractSQLQueryProcessor> {
 public:
  using ComImplements::ComImplements;

 protected:
  TBuiltStatement BuildQuery(IUpdateQuery* query) override;
  UpdateStatus UpdateKind() override { return UpdateStatus::Unmodified; }
  bool CheckRowsAffected(IUpdateQuery* query, const RowsAffectedFn& rowsAffected) override;
  // The table and condition of a delete query, else of a modify query; nothing when neither.
  static bool TableAndCondition(IUpdateQuery* query, std::string& table, ComPtr<IDocCondition>& condition);
  // head + table + " where " + condition + tail; raises `refusal` for a query of another kind.
  static TBuiltStatement ConditionStatement(IUpdateQuery* query, const std::string& refusal, const std::string& head,
                                            const std::string& tail);
};

// How many rows meet the condition: succeeds when "cnt" equals ExpectedRowsAffected.
class TCountRecordsQueryProcessor : public ComImplements<TExistSQLQueryProcessor> {
 public:
  using ComImplements::ComImplements;

 protected:
  TBuiltStatement BuildQuery(IUpdateQuery* query) override;
};

// The name a parameter is bound under: names of up to 30 characters as they are; a longer one
// increments `counter` and becomes its first (29 - digits of the counter) characters, "_" and
// the counter, 30 characters in all.
std::string ShortenParamName(const std::string& name, int& counter);

// The condition's SQL text, every value of it a "?" whose parameter is appended to `params` in
// order: query parameters as they are, literal values as fixed parameters.
std::string ConditionSqlWithParams(IDocCondition* condition, IList& params);
// The parameters of the condition's SQL text in binding order (see ConditionSqlWithParams).
ComPtr<IList> CollectConditionParams(IDocCondition* condition);

// Binds every parameter from `data` (their old-data flags not consulted) under shortened names;
// neither resets the parameters nor runs anything. Nothing for an empty list.
void BindQueryParams(IQueryManager& queryManager, RecBuf data, IList* params);

// The update queries a saving pipeline left in `queries`, in the container's name order.
ComPtr<IList> CollectUpdateQueries(IParamValues* queries);
// Inserts each query of `source` into `target` keeping `target` in descending Order; equal
// orders keep their arrival order. Raises for an element that is not an update query.
void MergeUpdateQueriesByOrder(IList* source, IList& target);

// Runs the queries in list order for one record: a query whose CanExecute is false is skipped;
// the first that fails without ignoring it ends the batch by its FailAction (false, or the
// messages of the refused rollback and of the failed save). True when every query did its work.
bool ProcessUpdates(IList& queries, RecBuf data, RecBuf oldData);

}  // namespace mv
