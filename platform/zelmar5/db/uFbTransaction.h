#pragma once
// A transaction as nested brackets.
//
// The outermost Begin starts the transaction and its End commits it; every inner Begin sets a
// savepoint and its End releases it, so nested brackets commit once, at the outermost End.
// RollBack undoes only the innermost open bracket (all of the transaction at the outermost).
// SetFailed(true) marks the whole batch failed: from then on every End undoes its bracket, and
// the outermost End rolls the transaction back, so a failed batch leaves the database as it
// was. The query manager's BeginUpdates / EndUpdates / RollBack / SetUpdateError map onto
// Begin / End / RollBack / SetFailed.
//
// The transaction reads committed data (the latest committed version of each row) and waits
// a limited time for rows locked by other transactions, then fails with the server's text; a
// transaction made with `noWait` fails at once instead.
// A transaction still open when the object goes is rolled back.

#include <string>

#include "platform/zelmar5/db/uFbClient.h"
#include "platform/zelmar5/db/uFbConnection.h"
#include "platform/zelmar5/db/uFbError.h"

namespace mv {

struct TransactionOptions {
  bool readOnly = false;
  // Refuse a row another transaction holds at once rather than wait for it (a probe that must
  // answer without delay).
  bool noWait = false;
};

class FbTransaction {
 public:
  explicit FbTransaction(const FbConnection& connection, TransactionOptions options = {});
  FbTransaction(const FbTransaction&) = delete;
  FbTransaction& operator=(const FbTransaction&) = delete;
  ~FbTransaction();

  void Begin();
  void End();
  void RollBack();
  void SetFailed(bool failed) { failed_ = failed; }
  bool Failed() const { return failed_; }

  // Number of open brackets; 0 when no transaction runs.
  int Depth() const { return depth_; }
  bool Active() const { return depth_ > 0; }

  // For the classes of this layer: the running transaction (raises when none runs) and the
  // attachment it belongs to.
  Firebird::ITransaction* Handle() const;
  Firebird::IAttachment* Attachment() const { return attachment_.get(); }

 private:
  void CloseBracket(bool keepChanges);
  void CloseTransaction(bool commit);
  void RunSavepointCommand(const std::string& command);

  FbRef<Firebird::IAttachment> attachment_;
  TransactionOptions options_;
  FbRef<Firebird::ITransaction> transaction_;
  int depth_ = 0;
  bool failed_ = false;
  mutable FbStatus status_;
};

}  // namespace mv
