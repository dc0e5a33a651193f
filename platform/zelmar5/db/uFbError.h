#pragma once
// Failures of the database client as exceptions of the system's family.
//
// Every call into the client library goes through an FbStatus: when the library reports an
// error, the call raises EDatabaseError carrying the server's own text (formatted by the client
// library), the SQLCODE, the GDS code and the SQLSTATE. Callers never look at status vectors.

#include <cstdint>
#include <string>

#include <firebird/Interface.h>

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

class EDatabaseError : public EBaseException {
 public:
  // A failure the server or the client library reported: the message is
  // "Ошибка базы данных: " + the server's text, followed by the codes when there are any.
  EDatabaseError(std::string sender, std::string serverText, int32_t sqlCode = 0, intptr_t gdsCode = 0,
                 std::string sqlState = {}, bool concurrentUpdate = false);

  const std::string& ServerText() const { return serverText_; }
  int32_t SqlCode() const { return sqlCode_; }
  intptr_t GdsCode() const { return gdsCode_; }
  const std::string& SqlState() const { return sqlState_; }
  // The server refused a write because another transaction changed or locked the same row
  // (an update conflict, a deadlock, a lock conflict or a lock that outlasted the wait): the
  // data the writer read is no longer what the database holds, and a retry needs a re-read.
  bool ConcurrentUpdate() const { return concurrentUpdate_; }

  // The same failure with a line of context (which statement of a script, for instance) added.
  EDatabaseError WithContext(const std::string& context) const;

 private:
  EDatabaseError(std::string sender, std::string message, std::string serverText, int32_t sqlCode, intptr_t gdsCode,
                 std::string sqlState, bool concurrentUpdate);
  std::string serverText_;
  int32_t sqlCode_;
  intptr_t gdsCode_;
  std::string sqlState_;
  bool concurrentUpdate_;
};

// The status object every client call takes. It raises EDatabaseError as soon as a call fails,
// so a sequence of calls reads like ordinary code. `sender` names the class for the exception.
class FbStatus : public Firebird::BaseStatusWrapper<FbStatus> {
 public:
  explicit FbStatus(const char* sender);
  // A status belongs to its owner and holds nothing worth moving: the owner's moves just give
  // the new owner a fresh status of its own.
  FbStatus(FbStatus&& other) noexcept : FbStatus(other.sender_) {}
  FbStatus& operator=(FbStatus&&) noexcept { return *this; }
  ~FbStatus();

  // Called by the client library's wrappers after every call.
  static void checkException(FbStatus* status);

 private:
  const char* sender_;
};

// A status that never raises, for the clean-up paths (destructors) where a failure is only
// reported through the return value.
class FbQuietStatus : public Firebird::CheckStatusWrapper {
 public:
  FbQuietStatus();
  FbQuietStatus(const FbQuietStatus&) = delete;
  FbQuietStatus& operator=(const FbQuietStatus&) = delete;
  ~FbQuietStatus();
  bool Failed() const { return (getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
};

}  // namespace mv
