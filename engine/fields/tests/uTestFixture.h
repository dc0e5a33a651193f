#pragma once
// The text of a fixture file kept beside a test program's sources (MV_TEST_FIXTURE_DIR, set by
// the program's CMake target).

#include <fstream>
#include <sstream>
#include <string>

namespace mv {

inline std::string ReadFixture(const std::string& name) {
  std::ifstream file(std::string(MV_TEST_FIXTURE_DIR) + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace mv
