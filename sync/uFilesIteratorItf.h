#pragma once
// IFilesIterator: a walk over the files of a folder, for the folder import and for scripts.
//
// Threads: one iterator on one thread at a time.

#include <string>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

struct IFilesIterator : virtual IObject {
  MV_INTERFACE("{9407A6A5-2F7F-482D-AE62-6939BA118094}", IObject);
  // Whether Next has a file to return.
  virtual bool HasNext() = 0;
  // The full name of the next file; the empty text at the end (and after it).
  virtual std::string Next() = 0;
  // Deletes the file the next call of Next would return (not the one just returned); nothing at
  // the end. A file that cannot be deleted stays, without an error.
  virtual void Delete() = 0;
};

}  // namespace mv
