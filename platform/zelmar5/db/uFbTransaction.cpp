#include "platform/zelmar5/db/uFbTransaction.h"

namespace mv {

namespace {
constexpr const char* kSender = "FbTransaction";
// How long a write waits for a row another transaction holds before it fails: long enough to
// ride out a colleague's save, short enough that a forgotten lock does not hang the program.
constexpr int kLockTimeoutSeconds = 30;

std::string SavepointName(int depth) { return "MV_BRACKET_" + std::to_string(depth); }

void RollBackQuietly(FbRef<Firebird::ITransaction>& transaction) {
  FbQuietStatus quiet;
  transaction->rollback(&quiet);
  if (!quiet.Failed()) transaction.Forget();
}
}  // namespace

FbTransaction::FbTransaction(const FbConnection& connection, TransactionOptions options)
    : attachment_(FbRef<Firebird::IAttachment>::Share(connection.Attachment())), options_(options), status_(kSender) {}

FbTransaction::~FbTransaction() {
  if (transaction_) RollBackQuietly(transaction_);
}

void FbTransaction::Begin() {
  if (depth_ > 0) {
    RunSavepointCommand("SAVEPOINT " + SavepointName(depth_ + 1));
    ++depth_;
    return;
  }
  FbRef<Firebird::IXpbBuilder> tpb(FbUtil()->getXpbBuilder(&status_, Firebird::IXpbBuilder::TPB, nullptr, 0));
  tpb->insertTag(&status_, isc_tpb_read_committed);
  tpb->insertTag(&status_, isc_tpb_rec_version);
  tpb->insertTag(&status_, options_.readOnly ? isc_tpb_read : isc_tpb_write);
  if (options_.noWait) {
    tpb->insertTag(&status_, isc_tpb_nowait);
  } else {
    tpb->insertTag(&status_, isc_tpb_wait);
    tpb->insertInt(&status_, isc_tpb_lock_timeout, kLockTimeoutSeconds);
  }
  transaction_ = FbRef<Firebird::ITransaction>(
      attachment_->startTransaction(&status_, tpb->getBufferLength(&status_), tpb->getBuffer(&status_)));
  depth_ = 1;
  failed_ = false;
}

void FbTransaction::End() { CloseBracket(!failed_); }

void FbTransaction::RollBack() { CloseBracket(false); }

Firebird::ITransaction* FbTransaction::Handle() const {
  if (!transaction_) throw EDatabaseError(kSender, "транзакция не начата");
  return transaction_.get();
}

void FbTransaction::CloseBracket(bool keepChanges) {
  if (!Active()) throw EDatabaseError(kSender, "нет открытой скобки транзакции");
  if (depth_ == 1) return CloseTransaction(keepChanges);
  const std::string name = SavepointName(depth_);
  --depth_;  // the bracket is closed whatever happens below
  try {
    if (!keepChanges) RunSavepointCommand("ROLLBACK TO SAVEPOINT " + name);
    RunSavepointCommand("RELEASE SAVEPOINT " + name + " ONLY");
  } catch (...) {
    // What the bracket did is in an unknown state: the batch can only be undone.
    failed_ = true;
    throw;
  }
}

void FbTransaction::CloseTransaction(bool commit) {
  FbRef<Firebird::ITransaction> transaction = std::move(transaction_);
  depth_ = 0;
  failed_ = false;
  if (!commit) {
    transaction->rollback(&status_);
    transaction.Forget();
    return;
  }
  try {
    transaction->commit(&status_);
    transaction.Forget();
  } catch (...) {
    // A failed commit leaves the transaction running; nothing of the batch may stay behind.
    RollBackQuietly(transaction);
    throw;
  }
}

void FbTransaction::RunSavepointCommand(const std::string& command) {
  attachment_->execute(&status_, Handle(), 0, command.c_str(), SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace mv
