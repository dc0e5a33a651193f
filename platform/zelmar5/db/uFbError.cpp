/*
 * Turns an error state of the Firebird client library into an EDatabaseError and manages the
 * status objects that calls write to. The library's wrappers call checkException, which has the
 * error vector read for text, codes, SQLSTATE and a conflict flag. Each status object takes its
 * own IStatus from the master interface and disposes of it in its destructor.
 */
#include "platform/zelmar5/db/uFbError.h"

#include <vector>

#include "platform/zelmar5/db/uFbClient.h"

namespace mv {

namespace {
std::string ComposeMessage(const std::string& serverText, int32_t sqlCode, intptr_t gdsCode) {
  std::string message = "Ошибка базы данных: " + serverText;
  // A failure raised without codes, as for a stray list item, gets no bracketed suffix.
  if (sqlCode != 0 || gdsCode != 0)
    message += " [SQLCODE " + std::to_string(sqlCode) + ", код ошибки " + std::to_string(gdsCode) + "]";
  return message;
}

std::string FormatStatusText(Firebird::IStatus* status) {
  // The client library cuts the text to the buffer; grow until everything fits.
  std::vector<char> buffer(1024);
  for (;;) {
    const unsigned length = FbUtil()->formatStatus(buffer.data(), static_cast<unsigned>(buffer.size()), status);
    // A text that fills the buffer may have been cut, so the size goes 1024, 4096, 16384, 65536;
    // at the last size the text is returned even if cut.
    if (length + 1 < buffer.size() || buffer.size() >= 65536) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 4);
  }
}

// Whether any error code of the vector says that another transaction holds or changed the row.
bool HoldsConcurrentUpdate(const ISC_STATUS* vector) {
  // Entries are tag and value pairs, so the step is two. Only values tagged isc_arg_gds are
  // compared, since a numeric argument could happen to equal an error code.
  for (const ISC_STATUS* item = vector; *item != isc_arg_end; item += 2) {
    if (item[0] == isc_arg_cstring) {
      ++item;  // a counted string takes one slot more
      continue;
    }
    if (item[0] != isc_arg_gds) continue;
    switch (item[1]) {
      case isc_update_conflict:
      case isc_deadlock:
      case isc_lock_conflict:
      case isc_lock_timeout: return true;
      default: break;
    }
  }
  return false;
}

EDatabaseError ErrorOfStatus(const char* sender, Firebird::IStatus* status) {
  const auto* vector = reinterpret_cast<const ISC_STATUS*>(status->getErrors());
  char sqlState[6] = {};
  fb_sqlstate(sqlState, vector);
  // Only the leading code is kept here, while the conflict flag searches the whole vector.
  const intptr_t gdsCode = vector[0] == isc_arg_gds ? vector[1] : 0;
  return EDatabaseError(sender, FormatStatusText(status), isc_sqlcode(vector), gdsCode, sqlState,
                        HoldsConcurrentUpdate(vector));
}
}  // namespace

// serverText is copied, not moved, because ComposeMessage reads it in the same argument list,
// whose evaluation order is unspecified.
EDatabaseError::EDatabaseError(std::string sender, std::string serverText, int32_t sqlCode, intptr_t gdsCode,
                               std::string sqlState, bool concurrentUpdate)
    : EDatabaseError(std::move(sender), ComposeMessage(serverText, sqlCode, gdsCode), serverText, sqlCode, gdsCode,
                     std::move(sqlState), concurrentUpdate) {}

EDatabaseError::EDatabaseError(std::string sender, std::string message, std::string serverText, int32_t sqlCode,
                               intptr_t gdsCode, std::string sqlState, bool concurrentUpdate)
    : EBaseException(std::move(sender), message),
      serverText_(std::move(serverText)),
      sqlCode_(sqlCode),
      gdsCode_(gdsCode),
      sqlState_(std::move(sqlState)),
      concurrentUpdate_(concurrentUpdate) {}

// Goes through the private constructor, so the prefix and codes already in Message() are not added
// twice.
EDatabaseError EDatabaseError::WithContext(const std::string& context) const {
  return EDatabaseError(Sender(), Message() + "\n" + context, serverText_, sqlCode_, gdsCode_, sqlState_,
                        concurrentUpdate_);
}

FbStatus::FbStatus(const char* sender) : BaseStatusWrapper(FbMaster()->getStatus()), sender_(sender) {}

FbStatus::~FbStatus() { status->dispose(); }

void FbStatus::checkException(FbStatus* status) {
  // Warnings alone do not raise; the error bit must be set.
  if (status->dirty && (status->getState() & Firebird::IStatus::STATE_ERRORS))
    throw ErrorOfStatus(status->sender_, status);
}

FbQuietStatus::FbQuietStatus() : CheckStatusWrapper(FbMaster()->getStatus()) {}

FbQuietStatus::~FbQuietStatus() { status->dispose(); }

}  // namespace mv
