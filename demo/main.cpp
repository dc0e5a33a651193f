// The demo workplace: `marvesta-demo [--verbose] [database file]`. Without a file the database
// is kept beside the executable.

#include <filesystem>
#include <iostream>
#include <string_view>

#include "demo/uDemoWorkplace.h"

int main(int argc, char** argv) {
  try {
    mv::TDemoOptions options;
    for (int i = 1; i < argc; ++i) {
      const std::string_view argument = argv[i];
      if (argument == "--verbose" || argument == "-v")
        options.verbose = true;
      else
        options.databaseFile = std::filesystem::absolute(argument);
    }
    if (options.databaseFile.empty())
      options.databaseFile = std::filesystem::canonical("/proc/self/exe").parent_path() / "demo-data" / "budget.fdb";
    mv::RunDemoWorkplace(options, std::cout);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "Ошибка: " << e.what() << "\n";
    return 1;
  }
}
