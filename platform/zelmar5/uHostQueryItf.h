#pragma once
// The live database connection a query manager binds to (TQueryManager). It is declared here,
// beside the query manager, so that the dataset library needs nothing above it: the host
// project implements it, and its own services (settings registry, generators, users) work
// through the same connection.

#include "platform/com/uComPtr.h"
#include "platform/zelmar5/db/uFbConnection.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/uAppServerItf.h"

namespace mv {

struct IHostQuery : virtual IUnknown {
  MV_INTERFACE("{6BBA10AF-F419-4920-A77B-B4E054093E43}", IUnknown);
  // The project's open connection; it lives as long as the project.
  virtual FbConnection& Connection() = 0;
  // The settings the connection was opened with (for a second connection of the same user).
  virtual const ConnectionSettings& Settings() = 0;
};

// The server tools (IDBTools) of the host's database access, answered by the object that answers
// IHostQuery. A query manager bound to the host works in batches (update brackets) of its own
// transaction on the host's connection; what the tools do for a batch, such as locking records,
// happens in that transaction and so lasts exactly as long as the batch.
struct IHostDBTools : virtual IUnknown {
  MV_INTERFACE("{0651174F-CAFF-433B-9109-4EB4D3EC4DAC}", IUnknown);
  // Tools working in `batch`, the update transaction of a query manager bound to the host; null
  // (or a transaction not running) when the manager has no batch open. The tools are for the
  // call at hand: `batch` must outlive them.
  virtual ComPtr<IDBTools> DBToolsFor(FbTransaction* batch) = 0;
};

}  // namespace mv
