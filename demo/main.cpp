// The demo workplace: `marvesta-demo [--verbose] [database]`. The database is a file, or
// `host:/path` on a server; without one it is kept beside the executable. A server's login comes
// from the ISC_USER / ISC_PASSWORD environment, never from the command line.

#include <filesystem>
#include <iostream>
#include <string_view>

#include "demo/uDemoWorkplace.h"
#include "platform/zelmar5/db/uFbConnection.h"

int main(int argc, char** argv) {
  try {
    mv::TDemoOptions options;
    for (int i = 1; i < argc; ++i) {
      const std::string_view argument = argv[i];
      if (argument == "--verbose" || argument == "-v")
        options.verbose = true;
      else
        options.database = mv::IsServerDatabase(argument) ? std::string(argument)
                                                          : std::filesystem::absolute(argument).string();
    }
    if (options.database.empty())
      options.database =
          (std::filesystem::canonical("/proc/self/exe").parent_path() / "demo-data" / "budget.fdb").string();
    mv::RunDemoWorkplace(options, std::cout);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "Ошибка: " << e.what() << "\n";
    return 1;
  }
}
