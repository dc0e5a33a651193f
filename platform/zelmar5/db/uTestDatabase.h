#pragma once
// A throw-away database for tests: the system's schema (db/schema.sql), an optional fixture,
// an open connection, and its folder removed again when the object goes.
//
//   TestDatabase db("insert into Enums (ID, Name) values (1, 'Виды');");
//   FbTransaction tr(db.Connection());
//
// The schema is applied once per test process to a template database; every TestDatabase is
// a copy of that file in a folder of its own (unique per process and object, so tests of
// several processes can run side by side). Test databases are created without forced writes.
// A test target gets it by linking mv_testdb.
//
// DatabaseReach::Server reaches the same kind of copy through the private server of the test
// process (TestFirebirdServer): the connection and Settings() then go over the network, so a
// fixture parameterised by the reach runs its tests once embedded and once through a server.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/com/uVariant.h"
#include "platform/zelmar5/db/uFbConnection.h"

namespace mv {

enum class DatabaseReach { Embedded, Server };

inline constexpr DatabaseReach kEveryReach[] = {DatabaseReach::Embedded, DatabaseReach::Server};

// "Embedded" / "Server": names of test instances.
const char* ReachName(DatabaseReach reach);

// Names the instances of a test suite parameterised by the reach:
//   INSTANTIATE_TEST_SUITE_P(Reach, Suite, ::testing::ValuesIn(kEveryReach), ReachInstanceName());
struct ReachInstanceName {
  template <class ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return ReachName(info.param);
  }
};

class TestDatabase {
 public:
  explicit TestDatabase(std::string_view fixtureSql = {}, DatabaseReach reach = DatabaseReach::Embedded);
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;
  ~TestDatabase();

  FbConnection& Connection() { return connection_; }
  // What another connection to the same database needs.
  const ConnectionSettings& Settings() const { return settings_; }
  const std::filesystem::path& Folder() const { return folder_.path; }

 private:
  // Removes the folder when it goes, also when the constructor fails half way.
  struct OwnedFolder {
    std::filesystem::path path;
    ~OwnedFolder();
  };
  OwnedFolder folder_;
  ConnectionSettings settings_;
  FbConnection connection_;
};

// The first column of the first row of `sql` (Null when there is no row), read in a
// transaction of its own: what a test asks the database to check what it holds.
Variant QueryValue(const FbConnection& connection, std::string_view sql);

// A new empty folder under the temp directory whose name starts with `prefix`.
std::filesystem::path MakeUniqueTempFolder(std::string_view prefix);

// Creates `file` with the system's schema (what TestDatabase copies; measured by the
// benchmarks against copying).
void CreateSchemaDatabase(const std::filesystem::path& file);

}  // namespace mv
