// The demo workplace: `marvesta-demo [database file]`. Without an argument the database is
// made beside the executable.

#include <filesystem>
#include <iostream>

#include "demo/uDemoWorkplace.h"

int main(int argc, char** argv) {
  try {
    const std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe");
    const std::filesystem::path database =
        argc > 1 ? std::filesystem::absolute(argv[1]) : executable.parent_path() / "demo-data" / "workplace.fdb";
    mv::RunDemoWorkplace(database, std::cout);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "Ошибка: " << e.what() << "\n";
    return 1;
  }
}
