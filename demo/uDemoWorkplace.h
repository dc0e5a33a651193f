#pragma once
// The demo workplace: the budget database of the demo (db/schema.sql and the example of
// db/demo.sql, created when absent, as a file or on a server) opened by the host project, the engine started
// for it, and the expense layer created by its alias, opened and printed as a table with the names
// of its codes read from the handbook of codes, with its totals by year read as a grouped opening
// of the same layer; codes typed into a new line checked by the handbook; then a few edits of the
// layer (a changed amount, a deleted and an inserted line) committed and shown after reopening.

#include <string>
#include <ostream>

namespace mv {

struct TDemoOptions {
  // A file path, or `host:/path` on a server (the server's login comes from the client
  // library's ISC_USER / ISC_PASSWORD environment).
  std::string database;
  // Also lists the registration procedures that register nothing yet and the layer's SELECT.
  bool verbose = false;
};

void RunDemoWorkplace(const TDemoOptions& options, std::ostream& out);

}  // namespace mv
