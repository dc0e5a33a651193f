#pragma once
// The users of the workplace: the login a process works under, and what the database says about
// a login (its user ID, full name, groups and rights; tables in uHostSchema.h).

#include <cstdint>
#include <optional>
#include <string>

#include "platform/zelmar5/db/uFbConnection.h"

namespace mv {

// The login of the operating-system user the process runs as ("" when the system names none).
std::string OperatingSystemLogin();

class THostUsers {
 public:
  // `connection` must outlive this object.
  explicit THostUsers(const FbConnection& connection) : db_(connection) {}

  // The user ID of the login (compared exactly), if the database has such a user.
  std::optional<int32_t> FindUserID(const std::string& login) const;
  // The full name of the user, if he has one.
  std::optional<std::string> FullName(int32_t userID) const;
  // The user holds the right of kind `rightKind` on the object `objectID` of kind `objectKind`
  // through a row of his own, or through one of his groups unless a row of his own rejects it.
  bool HoldsRight(int32_t userID, int32_t rightKind, int32_t objectID, int32_t objectKind) const;

 private:
  const FbConnection& db_;
};

}  // namespace mv
