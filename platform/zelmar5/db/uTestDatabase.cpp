/*
 * Gives each test a database file of its own by copying a template built from the schema script,
 * attaching to the copy and running the fixture on it. The TestDatabase constructor leads the way
 * through folder, settings and connection; the connection step asks SchemaTemplate::File() for the
 * template, which CreateSchemaDatabase builds on first use. The template is made through the
 * embedded engine whichever reach is asked for, and the reach decides just how the copy is
 * connected to.
 */
#include "platform/zelmar5/db/uTestDatabase.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestFirebirdServer.h"

namespace mv {

namespace {
constexpr const char* kSchemaScript = MV_DB_SCHEMA_DIR "/schema.sql";

std::string ReadTextFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw EDatabaseError("TestDatabase", "не удалось прочитать файл " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The schema database every TestDatabase copies: made once per process, removed at its end.
class SchemaTemplate {
 public:
  // A function-local static is built on the first call, once even when threads race for it; if the
  // build throws, the next call tries again.
  static const std::filesystem::path& File() {
    static const SchemaTemplate instance;
    return instance.file_;
  }
  ~SchemaTemplate() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  SchemaTemplate() : folder_(MakeUniqueTempFolder("mv-testdb-template-")), file_(folder_ / "template.fdb") {
    // No destructor runs for a constructor that throws, so the folder made in the initialiser list
    // is removed here before the error goes on.
    try {
      CreateSchemaDatabase(file_);
    } catch (...) {
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
      throw;
    }
  }
  std::filesystem::path folder_;
  std::filesystem::path file_;
};

ConnectionSettings EmbeddedSettings(const std::filesystem::path& file) {
  ConnectionSettings settings;
  settings.database = file.string();
  return settings;
}

ConnectionSettings SettingsFor(const std::filesystem::path& file, DatabaseReach reach) {
  return reach == DatabaseReach::Server ? TestFirebirdServer::Shared().SettingsFor(file) : EmbeddedSettings(file);
}

FbConnection AttachCopyOfTemplate(const std::filesystem::path& file, const ConnectionSettings& settings) {
  // The copy must be in place before the attach; copy_file throws if the target already exists.
  std::filesystem::copy_file(SchemaTemplate::File(), file);
  return FbConnection::AttachDatabase(settings);
}
}  // namespace

Variant QueryValue(const FbConnection& connection, std::string_view sql) {
  FbTransaction transaction(connection, {.readOnly = true});
  transaction.Begin();
  FbStatement statement(transaction, sql);
  FbResultSet rows = statement.Open(transaction);
  Variant value = rows.Next() ? rows.AsVariant(0) : Variant::Null();
  rows.Close();
  transaction.End();
  return value;
}

std::filesystem::path MakeUniqueTempFolder(std::string_view prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp replaces the six X's in place, so it needs a writable, terminated buffer.
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw EDatabaseError("TestDatabase", "не удалось создать временный каталог " + pattern);
  return std::filesystem::path(buffer.data());
}

void CreateSchemaDatabase(const std::filesystem::path& file) {
  FbConnection connection = FbConnection::CreateDatabase(EmbeddedSettings(file), DatabaseOptions{.forcedWrites = false});
  RunSqlScript(connection, ReadTextFile(kSchemaScript));
  // Detached before returning, so this connection does not hold the file when it is copied.
  connection.Detach();
}

TestDatabase::OwnedFolder::~OwnedFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

const char* ReachName(DatabaseReach reach) { return reach == DatabaseReach::Server ? "Server" : "Embedded"; }

// settings_ reads folder_ and connection_ reads settings_, so the members must stay declared in
// that order; going the other way, the connection closes before the folder is removed.
TestDatabase::TestDatabase(std::string_view fixtureSql, DatabaseReach reach)
    : folder_{MakeUniqueTempFolder("mv-testdb-")},
      settings_(SettingsFor(folder_.path / "test.fdb", reach)),
      connection_(AttachCopyOfTemplate(folder_.path / "test.fdb", settings_)) {
  if (!fixtureSql.empty()) RunSqlScript(connection_, fixtureSql);
}

TestDatabase::~TestDatabase() = default;

}  // namespace mv
