#pragma once
// A statement prepared straight on the database's client interface, for the baselines of the
// benchmark programs: the message layout (offsets of values and null flags) taken from the
// statement's metadata once, values read from and written into the message buffer. And a
// transaction started and committed on the same interface, with the parameters FbTransaction
// gives a writing transaction.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zelmar5/db/uFbClient.h"
#include "platform/zelmar5/db/uFbTransaction.h"

namespace mv {

class RawStatement {
 public:
  enum class Message { Input, Output };

  RawStatement(FbTransaction& transaction, const std::string& sql, Message message)
      : RawStatement(transaction.Attachment(), transaction.Handle(), sql, message) {}
  RawStatement(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction, const std::string& sql,
               Message message)
      : status_(FbMaster()->getStatus()) {
    statement_ = attachment->prepare(&status_, transaction, 0, sql.c_str(), SQL_DIALECT_V6,
                                     Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    metadata_ = message == Message::Output ? statement_->getOutputMetadata(&status_)
                                           : statement_->getInputMetadata(&status_);
    const unsigned count = metadata_->getCount(&status_);
    for (unsigned i = 0; i < count; ++i) {
      offset_.push_back(metadata_->getOffset(&status_, i));
      nullOffset_.push_back(metadata_->getNullOffset(&status_, i));
    }
    message_.resize(metadata_->getMessageLength(&status_));
  }
  ~RawStatement() {
    metadata_->release();
    statement_->release();
    status_.dispose();
  }
  RawStatement(const RawStatement&) = delete;
  RawStatement& operator=(const RawStatement&) = delete;

 protected:
  // Opens the statement's cursor in `transaction` and calls `eachRow` with every fetched row in
  // the message buffer.
  template <class EachRow>
  void FetchAll(Firebird::ITransaction* transaction, EachRow eachRow) {
    Firebird::IResultSet* cursor = statement_->openCursor(&status_, transaction, nullptr, nullptr, metadata_, 0);
    while (cursor->fetchNext(&status_, message_.data()) == Firebird::IStatus::RESULT_OK) eachRow();
    cursor->close(&status_);
  }

  template <class T>
  T Get(unsigned column) const {
    if (IsNull(column)) return T{};
    T value;
    std::memcpy(&value, message_.data() + offset_[column], sizeof value);
    return value;
  }
  bool IsNull(unsigned column) const {
    int16_t flag;
    std::memcpy(&flag, message_.data() + nullOffset_[column], sizeof flag);
    return flag != 0;
  }
  std::string_view Text(unsigned column) const {
    if (IsNull(column)) return {};
    uint16_t length;
    std::memcpy(&length, message_.data() + offset_[column], sizeof length);
    return {reinterpret_cast<const char*>(message_.data() + offset_[column] + sizeof length), length};
  }
  template <class T>
  void Put(unsigned column, const T& value) {
    std::memcpy(message_.data() + offset_[column], &value, sizeof value);
    SetNull(column, false);
  }
  void PutText(unsigned column, std::string_view text) {
    const auto length = static_cast<uint16_t>(text.size());
    std::memcpy(message_.data() + offset_[column], &length, sizeof length);
    std::memcpy(message_.data() + offset_[column] + sizeof length, text.data(), text.size());
    SetNull(column, false);
  }
  void SetNull(unsigned column, bool null) {
    const int16_t flag = null ? -1 : 0;
    std::memcpy(message_.data() + nullOffset_[column], &flag, sizeof flag);
  }

  Firebird::ThrowStatusWrapper status_;
  Firebird::IStatement* statement_ = nullptr;
  Firebird::IMessageMetadata* metadata_ = nullptr;
  std::vector<unsigned char> message_;

 private:
  std::vector<unsigned> offset_;
  std::vector<unsigned> nullOffset_;
};

// Transactions of an attachment started with the parameter block built once: read committed,
// record versions, writing, waiting as long as FbTransaction waits for a locked row.
class RawTransactions {
 public:
  explicit RawTransactions(Firebird::IAttachment* attachment) : attachment_(attachment), status_(FbMaster()->getStatus()) {
    Firebird::IXpbBuilder* tpb = FbUtil()->getXpbBuilder(&status_, Firebird::IXpbBuilder::TPB, nullptr, 0);
    for (const unsigned char tag : {isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_write, isc_tpb_wait})
      tpb->insertTag(&status_, tag);
    tpb->insertInt(&status_, isc_tpb_lock_timeout, 30);
    const unsigned char* buffer = tpb->getBuffer(&status_);
    tpb_.assign(buffer, buffer + tpb->getBufferLength(&status_));
    tpb->dispose();
  }
  ~RawTransactions() { status_.dispose(); }
  RawTransactions(const RawTransactions&) = delete;
  RawTransactions& operator=(const RawTransactions&) = delete;

  Firebird::ITransaction* Start() {
    return attachment_->startTransaction(&status_, static_cast<unsigned>(tpb_.size()), tpb_.data());
  }
  // Commits and releases `transaction`.
  void Commit(Firebird::ITransaction* transaction) { transaction->commit(&status_); }

 private:
  Firebird::IAttachment* attachment_;
  Firebird::ThrowStatusWrapper status_;
  std::vector<unsigned char> tpb_;
};

}  // namespace mv
