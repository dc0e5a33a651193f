#pragma once
// A connection to one database: create, attach, detach, drop.
//
// The connection string decides how the database is reached:
//   - a plain file path ("/data/budget.fdb", "budget.fdb") opens the file inside this process
//     through the embedded engine; no server is involved and nothing else is tried;
//   - "host:/path" or "host/port:/path" reaches a server over the network, and only a server.
// The client always talks UTF8, and databases are created in SQL dialect 3 with UTF8 as their
// default character set.
//
// Embedded use needs a lock directory the current user may write. The engine's default
// (/tmp/firebird) is created by the first process that uses it, with access for its owner only,
// so a second OS user (or root before an ordinary user) locks everyone else out with
// "operating system directive access failed". Before the first embedded attachment the
// connection therefore points FIREBIRD_LOCK at a private directory of the current user
// (temp directory + "marvesta-firebird-<uid>") unless the environment already sets it. The
// embedded engine takes the database file exclusively per process, so separate lock
// directories of different users cannot let two processes write one file. Temporary sort
// files go to the shared temp directory, which every user may write, so FIREBIRD_TMP is left
// alone.

#include <string>
#include <string_view>

#include "platform/zelmar5/db/uFbClient.h"
#include "platform/zelmar5/db/uFbError.h"

namespace mv {

struct ConnectionSettings {
  std::string database;
  // With a server: the account to log in with. Embedded: the name the database sees as the
  // current user (what the audit columns record); empty means the OS login (passed on as
  // such: left to itself the embedded engine would call root SYSDBA).
  std::string userName;
  // With a server only. It comes from the caller's settings and never appears in a message.
  std::string password;
};

struct DatabaseOptions {
  // Off trades safety after a power failure for speed: for throw-away databases only.
  bool forcedWrites = true;
};

// True when the connection string names a server ("host:/path", "host/port:/path").
bool IsServerDatabase(std::string_view database);

class FbConnection {
 public:
  // Creates the database file (it must not exist) and stays attached to it.
  static FbConnection CreateDatabase(const ConnectionSettings& settings, const DatabaseOptions& options = {});
  static FbConnection AttachDatabase(const ConnectionSettings& settings);

  FbConnection(FbConnection&&) noexcept = default;
  FbConnection& operator=(FbConnection&&) noexcept = default;
  // Detaches; a failure there (a lost connection) is not reported.
  ~FbConnection();

  bool Attached() const { return static_cast<bool>(attachment_); }
  // Ends the attachment. The connection counts as closed afterwards even when the detach
  // itself failed (the failure is raised).
  void Detach();
  // Deletes the database; it must have no other attachment.
  void Drop();

  // The attachment for the classes of this layer; raises when the connection is closed.
  Firebird::IAttachment* Attachment() const;

 private:
  explicit FbConnection(FbRef<Firebird::IAttachment> attachment);
  FbRef<Firebird::IAttachment> attachment_;
  mutable FbStatus status_;
};

}  // namespace mv
