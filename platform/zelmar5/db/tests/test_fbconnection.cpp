/*
 * Checks how connections are opened, named, refused, lost and closed, against real embedded
 * databases. Tests that need a ready database take a TestDatabase and attach further connections
 * to its file, while those that create a file or need one to be absent work in a ScratchFolder.
 * Failures are caught as EDatabaseError where the test reads the server's text, and otherwise only
 * expected to be thrown. Guards are declared before the connections that use their files, so they
 * are destroyed after them.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/zelmar5/db/uFbConnection.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {
// An empty userName leaves the choice of user to the connection; the password keeps its default.
ConnectionSettings SettingsFor(const std::filesystem::path& file, std::string userName = {}) {
  ConnectionSettings settings;
  settings.database = file.string();
  settings.userName = std::move(userName);
  return settings;
}

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 127 become where char is signed.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A folder of its own for the databases a test creates by hand.
struct ScratchFolder {
  std::filesystem::path path = MakeUniqueTempFolder("mv-fbconn-");
  ~ScratchFolder() { std::filesystem::remove_all(path); }
};

// Ends `victim`'s attachment from another connection, as a server restart or a network
// failure would.
void KillAttachment(const TestDatabase& db, const FbConnection& victim) {
  // Asked through the victim itself, since current_connection gives the number of the attachment
  // that runs the query.
  const int64_t id = QueryValue(victim, "select current_connection from Single").AsInt64();
  FbConnection killer = FbConnection::AttachDatabase(db.Settings());
  FbTransaction transaction(killer);
  transaction.Begin();
  FbStatement kill(transaction, "delete from mon$attachments where mon$attachment_id = ?");
  kill.Bind(0, Variant(id));
  kill.Execute(transaction);
  // ASSERT works here because the function returns void, but it leaves only this helper, not the
  // calling test. One row means that the number matched a live attachment.
  ASSERT_EQ(kill.RowsAffected(), 1);
  transaction.End();
}
}  // namespace

TEST(FbConnection, ConnectionStringDecidesBetweenServerAndEmbedded) {
  struct Case {
    const char* database;
    bool server;
  };
  // A colon alone does not make a server string: it needs a host before it, and after a host with
  // a slash also a port or service name. So "dbhost/gds_db:budget" goes to a server, while
  // ":/db.fdb" (no host) and "dbhost/:/db.fdb" (empty port) stay local, as do paths such as
  // "./x:y.fdb" that merely contain a colon.
  const Case cases[] = {
      {"/var/db/budget.fdb", false},
      {"budget.fdb", false},
      {"data/budget.fdb", false},
      {"./x:y.fdb", false},
      {"/path/with:colon.fdb", false},
      {"", false},
      {":/db.fdb", false},
      {"localhost:/var/db/budget.fdb", true},
      {"db-server.example.org:/var/db/budget.fdb", true},
      {"10.0.0.5/3051:/var/db/budget.fdb", true},
      {"dbhost/gds_db:budget", true},
      {"dbhost/:/db.fdb", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsServerDatabase(c.database), c.server) << c.database;
}

TEST(FbConnection, CreatesAttachesDetachesAndDropsAnEmbeddedDatabase) {
  ScratchFolder folder;
  const ConnectionSettings settings = SettingsFor(folder.path / "created.fdb");
  {
    // The inner block ends this connection's life before the file is created again and attached
    // below.
    FbConnection created = FbConnection::CreateDatabase(settings, {.forcedWrites = false});
    EXPECT_TRUE(created.Attached());
    // Only the first four characters are compared, so whatever follows them in the column does not
    // matter.
    EXPECT_EQ(QueryValue(created, "select rdb$character_set_name from rdb$database").AsString().substr(0, 4), "UTF8");
    EXPECT_EQ(QueryValue(created, "select mon$sql_dialect from mon$database").AsInt32(), 3);
    created.Detach();
    EXPECT_FALSE(created.Attached());
    EXPECT_THROW(created.Attachment(), EDatabaseError);
  }
  EXPECT_TRUE(std::filesystem::exists(settings.database));
  // Creating over an existing file must fail rather than replace it; the attachment that follows
  // shows that the file is still usable.
  EXPECT_THROW(FbConnection::CreateDatabase(settings, {.forcedWrites = false}), EDatabaseError)
      << "the file exists already";

  FbConnection attached = FbConnection::AttachDatabase(settings);
  attached.Drop();
  EXPECT_FALSE(attached.Attached());
  EXPECT_FALSE(std::filesystem::exists(settings.database));
}

TEST(FbConnection, EmbeddedUserIsTheGivenNameOrTheOsLogin) {
  TestDatabase db;
  // The login of the effective user is put in upper case, as the engine reports user names that
  // way; "planner" below likewise comes back as PLANNER.
  EXPECT_EQ(QueryValue(db.Connection(), "select current_user from Single").AsString(),
            Upper(std::string(getpwuid(geteuid())->pw_name)));
  FbConnection named = FbConnection::AttachDatabase(SettingsFor(db.Settings().database, "planner"));
  EXPECT_EQ(QueryValue(named, "select current_user from Single").AsString(), "PLANNER");
}

TEST(FbConnection, EmbeddedEngineLocksInADirectoryOfTheCurrentUser) {
  TestDatabase db;
  // Read only after TestDatabase has opened a database, so the variable is checked as the engine's
  // start left it.
  const char* lockDirectory = std::getenv("FIREBIRD_LOCK");
  ASSERT_NE(lockDirectory, nullptr);
  struct stat info {};
  ASSERT_EQ(stat(lockDirectory, &info), 0) << lockDirectory;
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_uid, geteuid());
  EXPECT_EQ(access(lockDirectory, W_OK), 0);
}

TEST(FbConnection, FailuresCarryTheServersText) {
  ScratchFolder folder;
  try {
    FbConnection::AttachDatabase(SettingsFor(folder.path / "missing.fdb"));
    FAIL() << "attached a file that does not exist";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.ServerText().find("missing.fdb"), std::string::npos) << e.what();
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // test.
    EXPECT_EQ(std::string(e.what()).rfind("Ошибка базы данных: ", 0), 0u) << e.what();
    EXPECT_NE(e.GdsCode(), 0);
  }
}

TEST(FbConnection, ServerStringNeverOpensTheLocalFile) {
  TestDatabase db;
  // The file exists and the embedded engine could open it; a server string must go to the
  // network (where nothing listens on port 1) and fail there.
  ConnectionSettings settings = db.Settings();
  // Gives host/port:path with the path of a file that does exist, so only the prefix can keep the
  // connection from opening it.
  settings.database = "127.0.0.1/1:" + settings.database;
  settings.userName = "planner";
  settings.password = "secret";
  try {
    FbConnection::AttachDatabase(settings);
    FAIL() << "a server string reached the local file";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.ServerText().find("network"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << "the password leaked into the message";
  }
}

TEST(FbConnection, LostConnectionRaisesErrorsAndReleasesEverything) {
  TestDatabase db("create table T (ID integer);");
  FbConnection victim = FbConnection::AttachDatabase(db.Settings());
  // Held by pointer so that the test can destroy the statement, then the transaction, and only
  // then detach, all on the dead connection.
  auto transaction = std::make_unique<FbTransaction>(victim);
  transaction->Begin();
  auto statement = std::make_unique<FbStatement>(*transaction, "insert into T (ID) values (?)");
  statement->Bind(0, Variant(1));
  // Left uncommitted on purpose: the count at the end must show that the row went with the killed
  // attachment.
  statement->Execute(*transaction);

  KillAttachment(db, victim);

  try {
    statement->Execute(*transaction);
    FAIL() << "a statement ran on a dead connection";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.ServerText().find("shutdown"), std::string::npos) << e.what();
  }
  // End reports the failure and still leaves the transaction inactive, so a caller need not roll
  // back afterwards.
  EXPECT_THROW(transaction->End(), EDatabaseError);
  EXPECT_FALSE(transaction->Active());
  EXPECT_THROW(transaction->Begin(), EDatabaseError);
  // Both destructors now run with the server side gone; an exception leaving one of them would
  // terminate the program.
  statement.reset();
  transaction.reset();
  // Detach may throw or not on a lost connection; either is accepted, as long as the connection
  // counts as detached afterwards.
  try {
    victim.Detach();
  } catch (const EDatabaseError&) {
  }
  EXPECT_FALSE(victim.Attached());
  EXPECT_EQ(QueryValue(db.Connection(), "select count(*) from T").AsInt64(), 0);
}
