#pragma once
// The query manager over the database (IQueryManager, uQueryManagerItf.h).
//
// Two ways to a database, one implementation:
//   - bound to the host project's database access (IHostQuery): the project's own connection,
//     which lives as long as the project;
//   - over connection settings of its own: a server ("host:/path"), or a database file opened
//     inside the process (tools, tests).
// Text is UTF8. Values always travel as bound parameters; the manager never writes a value into
// a statement's text. A parameter holding an array of integers is a long list read through
// kIntegerListSelect (platform/zelmar5/db/uFbIntegerLists.h), filled in the statement's
// transaction.
//
// Statements are prepared once per text and kept (a save runs the same insert for every row).
// Outside update brackets every statement runs in a transaction of its own; inside them, in the
// bracket's transaction, so a select sees what the batch wrote. Rows of a select go straight
// into the columns of the set they fill, typed as the columns are (integers, 64-bit integers,
// currency, doubles, dates, booleans, texts, blobs as text or bytes), without a detour through
// text.
//
// Failures raise EDatabaseError with the server's text and the statement; after a lost
// connection every call raises, and the manager can still be released.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/zelmar5/uHostQueryItf.h"
#include "platform/zelmar5/uOneRowChangesItf.h"
#include "platform/zelmar5/db/uFbConnection.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class EQueryManagerError : public EBaseException {
 public:
  EQueryManagerError(const std::string& message, std::string methodName);
};

// The value of a parameter given as a dataset column keeps it (IQueryManager::CheckParamData);
// raises EQueryManagerError for a size that does not fit the type.
Variant ValueOfBuffer(FieldType type, int size, const void* buffer);

// The named parameters a query manager gathers for its next statement; the parameter half of
// IQueryManager for every manager. `sender` names the manager in its errors.
class TQueryParamList {
 public:
  explicit TQueryParamList(const char* sender) : sender_(sender) {}
  void Clear() { items_.clear(); }
  void Add(const std::string& name, const Variant& value) { items_.emplace_back(name, value); }
  // Adds the value a field buffer of `type` and `size` holds.
  void AddFromBuffer(const std::string& name, FieldType type, int size, const void* buffer);
  int Count() const { return static_cast<int>(items_.size()); }
  // Raise EIndexOutOfBoundsException "Нет параметра с номером <index>" outside 0..Count()-1.
  const std::string& Name(int index) const;
  const Variant& Value(int index) const;
  const std::vector<std::pair<std::string, Variant>>& Items() const { return items_; }

 private:
  void CheckIndex(int index, const char* method) const;

  const char* sender_;
  std::vector<std::pair<std::string, Variant>> items_;
};

// The parameter half of IQueryManager, shared by every query manager.
class TQueryManagerBase : public ComImplements<TBaseObject, IQueryManager> {
 public:
  void ResetParams() override { params_.Clear(); }
  void AddParam(const std::string& name, const Variant& value) override { params_.Add(name, value); }
  void CheckParamData(const std::string& name, FieldType type, int size, const void* buffer) override {
    params_.AddFromBuffer(name, type, size, buffer);
  }
  int ParamCount() override { return params_.Count(); }
  std::string ParamName(int index) override { return params_.Name(index); }
  Variant ParamValue(int index) override { return params_.Value(index); }

 protected:
  explicit TQueryManagerBase(const char* sender) : params_(sender) {}

  TQueryParamList params_;
};

class TQueryManager : public ComImplements<TQueryManagerBase, IOneRowChanges> {
 public:
  // Bound to the host project's database access.
  explicit TQueryManager(ComPtr<IHostQuery> host);
  // Over a connection of its own.
  explicit TQueryManager(const ConnectionSettings& settings);
  ~TQueryManager() override;

  void FetchInto(const std::string& sql, const std::vector<Variant>& params, TStaticSet& target) override;
  void Execute(const std::string& sql, const std::vector<Variant>& params) override;

  void BeginExec(UpdateStatus kind) override;
  void EndExec(UpdateStatus kind) override;
  void ProcessQuery(bool open, const std::string& sql) override;
  bool ExecQuery(const std::string& sql) override;
  // The change runs with "returning 1" appended, which answers a row when it reached one and
  // nulls when it reached none; a text that does not take the clause, or a change that reached
  // several rows (the server refuses and undoes it then), runs as written.
  void ProcessOneRowChange(const std::string& sql) override;
  // -1 when the count cannot be had (no statement ran, the connection is gone).
  int64_t RowsAffected() override { return LastRowsAffected(false); }
  TStaticSet& GetSource() override { return source_; }
  // The host's database access the manager is bound to; empty for a manager over a connection
  // of its own.
  const ComPtr<IHostQuery>& Host() const { return host_; }
  // The transaction of the open update bracket (the batch); null outside brackets.
  FbTransaction* OpenBatch() const { return updates_ && updates_->Active() ? updates_.get() : nullptr; }

  bool BeginUpdates() override;
  bool EndUpdates() override;
  bool RollBack() override;
  bool GetUpdateError() override { return updates_ && updates_->Failed(); }
  void SetUpdateError(bool failed) override;
  void WhenCommitted(std::function<void(bool committed)> settle) override;

 protected:
  // The count the server gives for the last statement; `strict` raises where it cannot be had.
  int64_t LastRowsAffected(bool strict);

 private:
  FbConnection& Connection();
  FbTransaction& Updates();
  // Runs `run` in the bracket's transaction, or in one of its own outside brackets; a failure
  // raises with the statement named.
  template <class Run>
  void InTransaction(const std::string& sql, Run run);
  // A statement kept prepared, with the number of rows its last select gave: a set it fills
  // again makes room for them at once instead of growing row by row. A change run for one row
  // keeps its variant with "returning 1" too (null when the text does not take it).
  struct Prepared {
    std::unique_ptr<FbStatement> statement;
    size_t lastRows = 0;
    std::unique_ptr<FbStatement> returningOne;
    bool returningTried = false;
  };
  Prepared& Prepare(FbTransaction& transaction, const std::string& sql);
  // The prepared statement's variant with "returning 1", prepared at its first use; null when
  // the text does not take it.
  FbStatement* ReturningOne(FbTransaction& transaction, Prepared& prepared, const std::string& sql);
  // Runs `run` with the values, the integer lists among them (uFbIntegerLists.h) filled in
  // `transaction`.
  template <class Run>
  void WithIntegerLists(FbTransaction& transaction, const std::vector<Variant>& params, Run run);
  std::vector<Variant> ParamValues() const;
  // Tells the work given at bracket depth `depth` or deeper whether it committed, and forgets it.
  void Settle(int depth, bool committed);

  ComPtr<IHostQuery> host_;
  std::optional<FbConnection> own_;
  std::unique_ptr<FbTransaction> updates_;
  // Work waiting for the commit, with the depth of the bracket it belongs to.
  struct Settlement {
    int depth;
    std::function<void(bool committed)> settle;
  };
  std::vector<Settlement> settlements_;
  std::unordered_map<std::string, Prepared> statements_;
  FbStatement* last_ = nullptr;  // the last statement run, for RowsAffected
  std::optional<int64_t> lastCount_;  // its count when the run told it
  std::optional<UpdateStatus> execKind_;
  TStaticSet source_;
};

// The query manager the engine takes for a host project. The host's access answers how many
// rows the last statement changed, and a failure to tell raises, where the plain manager
// answers -1.
class TURMFixedQueryManager : public TQueryManager {
 public:
  explicit TURMFixedQueryManager(ComPtr<IHostQuery> host) : TQueryManager(std::move(host)) {}
  int64_t RowsAffected() override { return LastRowsAffected(true); }
};

}  // namespace mv
