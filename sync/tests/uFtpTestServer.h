#pragma once
// A private FTP server (ftp_test_server.py over pyftpdlib) on a free port of 127.0.0.1, serving a
// temporary folder, for tests and benchmarks of the FTP exchange. Started() is false when python3
// (/usr/bin/python3) or pyftpdlib is missing or the server does not answer in time: callers skip then.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace mv::testing {

// The system's interpreter, where the Debian package of pyftpdlib lives.
inline constexpr const char* kPython = "/usr/bin/python3";
inline constexpr const char* kFtpUser = "обмен";
inline constexpr const char* kFtpPassword = "Секрет-4711-пароль";
inline constexpr const char* kFtpReader = "reader";
inline constexpr const char* kFtpReaderPassword = "Только-чтение-0815";

class TFtpTestServer {
 public:
  // Serves `root` (created when missing); `hostile` answers crafted listings (see the script).
  TFtpTestServer(const std::filesystem::path& root, bool hostile = false) {
    std::filesystem::create_directories(root);
    int out[2];
    if (pipe(out) != 0) return;
    std::vector<std::string> args = {kPython, MV_FTP_TEST_SERVER, "--root", root.string(), "--user", kFtpUser,
                                     "--password", kFtpPassword, "--reader", kFtpReader, "--reader-password",
                                     kFtpReaderPassword};
    if (hostile) args.push_back("--hostile");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid_, kPython, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
      pid_ = -1;
      close(out[0]);
      return;
    }
    port_ = ReadPort(out[0]);
    close(out[0]);
  }
  ~TFtpTestServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  TFtpTestServer(const TFtpTestServer&) = delete;
  TFtpTestServer& operator=(const TFtpTestServer&) = delete;

  bool Started() const { return port_ > 0; }
  int Port() const { return port_; }

 private:
  // The first line the server prints, waited for at most ten seconds.
  static int ReadPort(int fd) {
    std::string line;
    pollfd wait{fd, POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&wait, 1, 10000) > 0) {
      char buffer[64];
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) break;
      line.append(buffer, static_cast<size_t>(got));
    }
    try {
      return line.find('\n') == std::string::npos ? 0 : std::stoi(line);
    } catch (const std::exception&) {
      return 0;
    }
  }

  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace mv::testing
