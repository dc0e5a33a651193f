#pragma once
// The operations fixture of request 12 followed by the balancing screen's own rows
// (screen_fixture.sql: operation kinds with their order, handlers and pictures, the basis types).

#include <fstream>
#include <string>

#include "amendments/balancing/tests/uBasisOperationsFixture.h"

namespace mv::testing {

inline std::string ScreenFixtureScript() {
  const std::string path = OperationsFixtureScript();
  std::ofstream out(path, std::ios::binary | std::ios::app);
  std::ifstream in(MV_SCREEN_FIXTURE, std::ios::binary);
  out << "\n" << in.rdbuf() << "\n";
  return path;
}

}  // namespace mv::testing
