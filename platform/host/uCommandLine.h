#pragma once
// The host process's command line and executable, as the engine reads them: the system type
// follows the program that was started, and the initialisation file sits beside it.
//
// By default both are the process's own. A host that starts the engine on behalf of another
// program (a launcher, a test) names that program's command line with SetHostCommandLine.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mv {

// The arguments, the program first; an empty list goes back to the process's own.
void SetHostCommandLine(std::vector<std::string> arguments);
// The arguments joined by blanks, an argument that holds a blank in double quotes.
std::string HostCommandLine();
// Grows at every SetHostCommandLine, starting from 1: what a caller works out from the command
// line holds for as long as this stays the same. Any thread.
uint64_t HostCommandLineGeneration();
// The program (argument 0) as an absolute path.
std::filesystem::path HostExecutablePath();

}  // namespace mv
