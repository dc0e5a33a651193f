#pragma once
// A private Firebird server for the tests of one process: its own configuration folder, security
// database and lock folder under a temp folder, listening on a free port of 127.0.0.1 and
// stopped (its folder removed) when the process ends. No system service is used or touched, so
// test programs run by ctest side by side each have their own server.
//
// The server's login is SYSDBA with a random password made for this run; it lives only in this
// object and in the settings handed to the tests.
//
// Threads: Shared() may be called from any thread; the server starts on the first call.

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "platform/zelmar5/db/uFbConnection.h"

namespace mv {

class TestFirebirdServer {
 public:
  // The server of this process, started on the first call. Raises EDatabaseError with the
  // server's own log when it cannot be started.
  static TestFirebirdServer& Shared();

  TestFirebirdServer(const TestFirebirdServer&) = delete;
  TestFirebirdServer& operator=(const TestFirebirdServer&) = delete;
  ~TestFirebirdServer();

  // Settings that reach `file` (a database file of this machine) through the server.
  ConnectionSettings SettingsFor(const std::filesystem::path& file) const;

 private:
  TestFirebirdServer();
  void WriteConfiguration() const;
  void CreateSecurityDatabase() const;
  void StartServer();
  void WaitUntilListening() const;
  void Stop();

  std::filesystem::path folder_;
  int port_ = 0;
  std::string password_;
  pid_t pid_ = -1;
};

}  // namespace mv
