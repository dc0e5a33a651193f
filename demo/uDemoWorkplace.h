#pragma once
// The demo workplace: the budget database of the demo (db/schema.sql and the example of
// db/demo.sql, created when the file is absent) opened by the host project, the engine started
// for it, and the expense layer created by its alias, opened and printed as a table, with its
// totals by year read as a grouped opening of the same layer; then a few edits of the layer
// (a changed amount, a deleted and an inserted line) committed and shown after reopening.

#include <filesystem>
#include <ostream>

namespace mv {

struct TDemoOptions {
  std::filesystem::path databaseFile;
  // Also lists the registration procedures that register nothing yet and the layer's SELECT.
  bool verbose = false;
};

void RunDemoWorkplace(const TDemoOptions& options, std::ostream& out);

}  // namespace mv
