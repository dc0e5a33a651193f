/*
 * Opens, creates and closes Firebird database connections. Connect decides from the database
 * string whether to go through a server or the embedded engine, prepares a lock directory for the
 * latter, builds the parameter block and returns the attachment that FbConnection then owns.
 * Detach and Drop end the connection explicitly and report errors; the destructor ends it quietly.
 */
#include "platform/zelmar5/db/uFbConnection.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace mv {

namespace {
constexpr const char* kSender = "FbConnection";

bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

// getpwuid_r returns 0 with a null result when the user has no account entry, as can happen in
// containers; the numeric ID then serves as the name.
std::string OsLogin() {
  const uid_t uid = geteuid();
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    return found->pw_name;
  return std::to_string(uid);
}

// See the header: a private lock directory so that embedded use does not depend on who
// happened to create the engine's shared default first.
void PrepareEmbeddedLockDirectory() {
  // A directory chosen through the environment takes precedence.
  if (std::getenv("FIREBIRD_LOCK")) return;
  const uid_t uid = geteuid();
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("marvesta-firebird-" + std::to_string(uid))).string();
  // EEXIST is expected, since an earlier run of the same user leaves the directory; its owner is
  // checked below.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    throw EDatabaseError(kSender, "не удалось создать каталог блокировок " + dir + ": " + std::strerror(errno));
  struct stat info {};
  // Someone else's directory (or a link planted under the expected name) must not be used.
  if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid)
    throw EDatabaseError(kSender, "каталог блокировок " + dir + " принадлежит другому пользователю");
  setenv("FIREBIRD_LOCK", dir.c_str(), 0);
}

void PrepareEmbeddedEngine() {
  static std::once_flag once;
  // If the preparation throws, the flag stays unset and the next connection tries again.
  std::call_once(once, PrepareEmbeddedLockDirectory);
}

FbRef<Firebird::IXpbBuilder> BuildDpb(FbStatus& status, const ConnectionSettings& settings, bool server) {
  FbRef<Firebird::IXpbBuilder> dpb(FbUtil()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
  // One provider only: a file path never reaches a server by accident and a server string
  // never opens a local file.
  dpb->insertString(&status, isc_dpb_config, server ? "Providers=Remote" : "Providers=Engine12");
  dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
  // Only embedded use falls back to the system login; a server connection without a user name
  // sends none.
  const std::string user = settings.userName.empty() && !server ? OsLogin() : settings.userName;
  if (!user.empty()) dpb->insertString(&status, isc_dpb_user_name, user.c_str());
  if (server && !settings.password.empty()) dpb->insertString(&status, isc_dpb_password, settings.password.c_str());
  return dpb;
}

FbRef<Firebird::IAttachment> Connect(const ConnectionSettings& settings, const DatabaseOptions* createOptions) {
  const bool server = IsServerDatabase(settings.database);
  // Must come before the engine is loaded, because the engine takes its lock directory from the
  // environment.
  if (!server) PrepareEmbeddedEngine();
  FbStatus status(kSender);
  FbRef<Firebird::IXpbBuilder> dpb = BuildDpb(status, settings, server);
  FbRef<Firebird::IProvider> provider(FbMaster()->getDispatcher());
  // Null options mean attaching to an existing database; the settings below apply only to a new
  // one.
  if (!createOptions)
    return FbRef<Firebird::IAttachment>(provider->attachDatabase(&status, settings.database.c_str(),
                                                                 dpb->getBufferLength(&status), dpb->getBuffer(&status)));
  dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
  dpb->insertInt(&status, isc_dpb_sql_dialect, SQL_DIALECT_V6);
  dpb->insertInt(&status, isc_dpb_force_write, createOptions->forcedWrites ? 1 : 0);
  return FbRef<Firebird::IAttachment>(provider->createDatabase(&status, settings.database.c_str(),
                                                               dpb->getBufferLength(&status), dpb->getBuffer(&status)));
}
}  // namespace

// Recognises host:database and host/port:database. In localhost/3050:test the host is localhost
// and the port 3050. In /data/a:b.fdb the text before the colon starts with a slash, so it counts
// as a file path.
bool IsServerDatabase(std::string_view database) {
  const size_t colon = database.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view host = database.substr(0, colon);
  if (const size_t slash = host.find('/'); slash != std::string_view::npos) {
    const std::string_view port = host.substr(slash + 1);
    host = host.substr(0, slash);
    if (port.empty()) return false;
    for (char c : port)
      if (!IsHostChar(c)) return false;
  }
  if (host.empty() || !std::isalnum(static_cast<unsigned char>(host.front()))) return false;
  for (char c : host)
    if (!IsHostChar(c)) return false;
  return true;
}

FbConnection::FbConnection(FbRef<Firebird::IAttachment> attachment)
    : attachment_(std::move(attachment)), status_(kSender) {}

FbConnection FbConnection::CreateDatabase(const ConnectionSettings& settings, const DatabaseOptions& options) {
  return FbConnection(Connect(settings, &options));
}

FbConnection FbConnection::AttachDatabase(const ConnectionSettings& settings) {
  return FbConnection(Connect(settings, nullptr));
}

FbConnection::~FbConnection() {
  if (!attachment_) return;
  FbQuietStatus quiet;
  attachment_->detach(&quiet);
  // After a failed detach the pointer is kept, so that attachment_ still releases its reference.
  if (!quiet.Failed()) attachment_.Forget();
}

void FbConnection::Detach() {
  if (!attachment_) return;
  // Moved out first, so the connection counts as closed even if detach raises; the local then
  // releases the reference. A second Detach does nothing.
  FbRef<Firebird::IAttachment> attachment = std::move(attachment_);
  attachment->detach(&status_);
  attachment.Forget();
}

// Unlike Detach, raises on a closed connection, and keeps the attachment if the drop fails.
void FbConnection::Drop() {
  Attachment()->dropDatabase(&status_);
  attachment_.Forget();
}

Firebird::IAttachment* FbConnection::Attachment() const {
  if (!attachment_) throw EDatabaseError(kSender, "соединение с базой данных закрыто");
  return attachment_.get();
}

}  // namespace mv
