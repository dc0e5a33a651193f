/*
 * Runs a Firebird server as a child process for the tests, with its configuration, security
 * database, locks and logs in one temp folder, and hands out settings that reach it over loopback.
 * The constructor's steps build on each other: folder, port and password first, then the
 * configuration, which isql reads while it creates the security database, then the server itself,
 * polled until its port accepts. A failure in these steps goes through Stop(), which ends the
 * child if there is one and removes the folder, so the log's text is put into the exception
 * beforehand.
 */
#include "platform/zelmar5/db/uTestFirebirdServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv {

namespace {
constexpr const char* kSender = "TestFirebirdServer";
constexpr const char* kServerProgram = MV_FIREBIRD_SERVER;
constexpr const char* kIsqlProgram = MV_FIREBIRD_ISQL;
constexpr const char* kSecuritySchema = MV_FIREBIRD_SECURITY_SQL;
constexpr const char* kMessageFile = MV_FIREBIRD_MSG;
constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kStopTimeout = std::chrono::seconds(10);

std::string RandomPassword() {
  // The alphabet holds no quote character, so the password can stand between quotes in the SQL
  // script as it is.
  static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  std::random_device device;
  // sizeof counts the terminating zero and the distribution includes its upper bound, so the last
  // usable index is sizeof - 2.
  std::uniform_int_distribution<size_t> pick(0, sizeof(kAlphabet) - 2);
  std::string password;
  for (int i = 0; i < 24; ++i) password += kAlphabet[pick(device)];
  return password;
}

// A port of 127.0.0.1 that nobody listens on now (the server takes it a moment later; a clash
// with another program in between shows as a start failure with the server's log).
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw EDatabaseError(kSender, "не удалось открыть сокет");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // The port is still 0 here, which makes bind take a free one; getsockname then reads back which
  // it was.
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  close(fd);
  if (!ok) throw EDatabaseError(kSender, "не удалось найти свободный порт");
  return ntohs(address.sin_port);
}

// Probes by connecting: an accepted connection means the server is up, and it is closed at once
// with nothing sent.
bool Listening(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return ok;
}

// A file that cannot be opened gives an empty text, not an exception, so a missing log does not
// replace the error being reported.
std::string ReadFileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFileText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // A failed open leaves the stream in a failed state, so this check reports that too.
  if (!out) throw EDatabaseError(kSender, "не удалось записать файл " + file.string());
}

// Starts `program` with `arguments` in an environment of its own, output to `log`. The child
// dies with the thread that started it, so a test process that crashes leaves no server behind.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment, const std::filesystem::path& log) {
  // Everything that allocates is done before fork: in the child of a process with several threads
  // another thread may have held the heap's lock. The pointers refer to the caller's strings,
  // which outlive the call.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  const std::string logPath = log.string();
  const pid_t pid = fork();
  if (pid < 0) throw EDatabaseError(kSender, "не удалось запустить " + program);
  if (pid == 0) {
    // The setting survives the execve below, so it holds for the started program.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int in = open("/dev/null", O_RDONLY);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    if (in >= 0) dup2(in, STDIN_FILENO);
    execve(program.c_str(), argv.data(), envp.data());
    // Reached when execve failed. _exit skips the exit handlers and stream buffers inherited from
    // the test process.
    _exit(127);
  }
  return pid;
}

// Waits up to `timeout` for `pid` to end; true when it did (and is reaped).
bool WaitForExit(pid_t pid, std::chrono::milliseconds timeout, int* status = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int ignored = 0;
  for (;;) {
    // WNOHANG gives 0 while the child still runs. An error counts as ended, since more waiting
    // would not change it.
    const pid_t done = waitpid(pid, status ? status : &ignored, WNOHANG);
    if (done == pid || done < 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
}  // namespace

// The static's destructor stops the server at process exit. A start that throws leaves the static
// unbuilt, so the next call begins again with a new folder, port and password.
TestFirebirdServer& TestFirebirdServer::Shared() {
  static TestFirebirdServer server;
  return server;
}

TestFirebirdServer::TestFirebirdServer()
    : folder_(MakeUniqueTempFolder("mv-fbserver-")), port_(FreePort()), password_(RandomPassword()) {
  try {
    std::filesystem::create_directory(folder_ / "lock");
    WriteConfiguration();
    CreateSecurityDatabase();
    StartServer();
    WaitUntilListening();
  } catch (...) {
    // The destructor does not run after a throwing constructor. Before StartServer() pid_ is still
    // -1, and then Stop() just removes the folder.
    Stop();
    throw;
  }
}

TestFirebirdServer::~TestFirebirdServer() { Stop(); }

ConnectionSettings TestFirebirdServer::SettingsFor(const std::filesystem::path& file) const {
  ConnectionSettings settings;
  settings.database = "127.0.0.1/" + std::to_string(port_) + ":" + file.string();
  settings.userName = "SYSDBA";
  settings.password = password_;
  return settings;
}

void TestFirebirdServer::WriteConfiguration() const {
  WriteFileText(folder_ / "firebird.conf",
                "RemoteServicePort = " + std::to_string(port_) +
                    "\n"
                    "RemoteBindAddress = 127.0.0.1\n"
                    "SecurityDatabase = " +
                    (folder_ / "security3.fdb").string() +
                    "\n"
                    "ServerMode = Super\n"
                    "AuthServer = Srp\n"
                    "UserManager = Srp\n"
                    "UdfAccess = None\n");
  WriteFileText(folder_ / "plugins.conf", "");
  WriteFileText(folder_ / "databases.conf", "");
  // A link, not a copy; remove_all later deletes the link and leaves the file it points to.
  std::filesystem::create_symlink(kMessageFile, folder_ / "firebird.msg");
}

// Shared by isql and the server so that both use the same configuration and lock folder. It
// replaces the environment whole: nothing is inherited from the test process.
static std::vector<std::string> ServerEnvironment(const std::filesystem::path& folder) {
  return {"FIREBIRD=" + folder.string(), "FIREBIRD_LOCK=" + (folder / "lock").string(),
          "FIREBIRD_TMP=" + folder.string(), "PATH=/usr/bin:/bin"};
}

// The security database is made by the embedded engine of the command-line tool, which reads
// the configuration of this folder: the server's SYSDBA gets this run's password.
void TestFirebirdServer::CreateSecurityDatabase() const {
  const std::filesystem::path script = folder_ / "security.sql";
  WriteFileText(script, "create database '" + (folder_ / "security3.fdb").string() + "';\ninput " + kSecuritySchema +
                            ";\ncommit;\ncreate user SYSDBA password '" + password_ + "';\ncommit;\n");
  const pid_t pid =
      Spawn(kIsqlProgram, {"-q", "-b", "-user", "SYSDBA", "-i", script.string()}, ServerEnvironment(folder_),
            folder_ / "security.log");
  int status = 0;
  const bool ended = WaitForExit(pid, kStartTimeout, &status);
  // The script holds the password in plain text, so it goes as soon as the wait is over, whatever
  // the outcome.
  std::filesystem::remove(script);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // After a timeout status still holds its initial 0, which would read as a successful exit, so
  // !ended is tested as well.
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw EDatabaseError(kSender, "не удалось создать базу безопасности сервера: " +
                                      ReadFileText(folder_ / "security.log"));
}

void TestFirebirdServer::StartServer() {
  pid_ = Spawn(kServerProgram, {}, ServerEnvironment(folder_), folder_ / "server.log");
}

void TestFirebirdServer::WaitUntilListening() const {
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!Listening(port_)) {
    int status = 0;
    // A server that exits early ends the wait at once instead of using up the 20 seconds; its log
    // then tells why.
    if (waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() >= deadline)
      throw EDatabaseError(kSender, "сервер Firebird не запустился: " + ReadFileText(folder_ / "server.log"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void TestFirebirdServer::Stop() {
  if (pid_ > 0) {
    // SIGTERM lets the server shut down by itself; SIGKILL follows if it has not ended after 10
    // seconds.
    kill(pid_, SIGTERM);
    if (!WaitForExit(pid_, kStopTimeout)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    // Reset so that another call does not signal a process number that may by then belong to
    // someone else.
    pid_ = -1;
  }
  std::error_code ignored;
  // Comes after the process has ended, because the server keeps its databases, locks and log in
  // this folder.
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace mv
