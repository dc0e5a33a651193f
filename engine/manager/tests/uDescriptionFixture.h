#pragma once
// A throw-away database holding the layers of layers_fixture.sql, and a query manager over it
// that counts its selects.

#include <string>

#include "engine/fields/tests/uCountingQueryManager.h"
#include "engine/fields/tests/uTestFixture.h"
#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv {

struct LayersDatabase {
  explicit LayersDatabase(const std::string& extraSql = {})
      : db(ReadFixture("layers_fixture.sql") + extraSql), manager(MakeCom<TCountingQueryManager>(db.Settings())) {}
  TestDatabase db;
  ComPtr<TCountingQueryManager> manager;
};

}  // namespace mv
