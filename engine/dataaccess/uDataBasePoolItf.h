#pragma once
// The pool of additional databases: the data access of a database named in a layer
// description, for one local login. The one pool of the process lives in the object factory
// under "TDataBasePool".
//
// Threads: the host's. Errors: see each operation.

#include <string>

#include "engine/dataaccess/uLayerDataAccessItf.h"

namespace mv {

inline constexpr const char* kDataBasePoolName = "TDataBasePool";

struct IDataBasePool : virtual IUnknown {
  MV_INTERFACE("{3C2E8F14-6A0B-4D7C-9E51-B48A2F06D7C3}", IUnknown);
  // The data access of `databaseName` (any letter case) for the local `login` (exact), made and
  // connected on first use and kept until Clear. Empty when the database or the login is not
  // registered (or either is empty). Raises for a driver this build cannot reach (naming the
  // driver and the database) and passes on the errors of connecting; nothing is kept then.
  virtual ComPtr<ILayerDataAccess> GetDataAccess(const std::string& databaseName, const std::string& login) = 0;
  // Disconnects and forgets every database; the next request reads the registrations again.
  virtual void Clear() = 0;
};

}  // namespace mv
