#pragma once
// What the request benchmarks share: their SQL scripts read whole, the numbers 1..count as a
// select the server makes itself (a join of two short recursions: the server stops a recursion
// at 1,024 levels), and a workplace over a throw-away database holding the host tables.

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/host/uHostSchema.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv::bench {

inline std::string ReadScript(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Numbers 1..count as a recursive select of "n".
inline std::string Numbers(int count) {
  return "with recursive r (n) as (select 0 from rdb$database union all select n + 1 from r where n < 999), "
         "m (n) as (select a.n * 1000 + b.n + 1 from r a cross join r b where a.n * 1000 < " +
         std::to_string(count) + ") ";
}

// Records 1..count of the test handbook (layer 2992) with IDs from `firstID` on: record n has the
// code and key of its eight digits and the name "Запись n".
inline std::string InsertHandbookRecords(int count, int firstID = 1) {
  return "insert into LayerData (ID, LayerRef, STRFIELD00, STRFIELD01, NaturalKey) " + Numbers(count) + "select n + " +
         std::to_string(firstID - 1) + ", 2992, lpad(n, 8, '0'), 'Запись ' || n, lpad(n, 8, '0') from m where n <= " +
         std::to_string(count);
}

// A throw-away database with the host tables and `scripts`; a benchmark adds its rows through
// `Sql()`, then `Open` starts the workplace over it.
struct TRequestBenchDatabase {
  explicit TRequestBenchDatabase(std::initializer_list<const char*> scripts) {
    EnsureHostSchema(db.Connection());
    for (const char* script : scripts) RunSqlScript(db.Connection(), ReadScript(script));
  }
  ComPtr<TQueryManager> Sql() { return MakeCom<TQueryManager>(db.Settings()); }
  void Open() {
    project = testing::TestHostProject(db);
    testing::RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  }

  TestDatabase db;
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
};

}  // namespace mv::bench
