#pragma once
// The demo workplace: a throw-away budget database opened by the host project, and the engine's
// parts at work on it — metadata read into a dataset through the query manager, filters of the
// expression language, grouping, an event answered by a registered controller, and a macro of
// the settings registry answering an event through a script controller.

#include <filesystem>
#include <ostream>

namespace mv {

// Creates the database file anew (an existing one is replaced) and runs the demo, reporting to `out`.
void RunDemoWorkplace(const std::filesystem::path& databaseFile, std::ostream& out);

}  // namespace mv
