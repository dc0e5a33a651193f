#pragma once
// A throw-away database holding the layers of layers_fixture.sql, and a query manager over it
// that counts its selects.

#include <fstream>
#include <sstream>
#include <string>

#include "engine/fields/tests/uCountingQueryManager.h"
#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv {

inline std::string ReadFixture(const std::string& name) {
  std::ifstream file(std::string(MV_TEST_FIXTURE_DIR) + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

struct LayersDatabase {
  explicit LayersDatabase(const std::string& extraSql = {})
      : db(ReadFixture("layers_fixture.sql") + extraSql), manager(MakeCom<TCountingQueryManager>(db.Settings())) {}
  TestDatabase db;
  ComPtr<TCountingQueryManager> manager;
};

}  // namespace mv
