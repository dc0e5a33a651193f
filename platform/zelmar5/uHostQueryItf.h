#pragma once
// The live database connection a query manager binds to (TQueryManager). It is declared here,
// beside the query manager, so that the dataset library needs nothing above it: the host
// project implements it, and its own services (settings registry, generators, users) work
// through the same connection.

#include "platform/com/uUnknown.h"
#include "platform/zelmar5/db/uFbConnection.h"

namespace mv {

struct IHostQuery : virtual IUnknown {
  MV_INTERFACE("{6BBA10AF-F419-4920-A77B-B4E054093E43}", IUnknown);
  // The project's open connection; it lives as long as the project.
  virtual FbConnection& Connection() = 0;
  // The settings the connection was opened with (for a second connection of the same user).
  virtual const ConnectionSettings& Settings() = 0;
};

}  // namespace mv
