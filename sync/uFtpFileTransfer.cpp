/*
 * Carries out single FTP operations (put, get, list, delete) through libcurl and reports failures
 * by return value plus a response text. Each operation first checks the host and the remote path,
 * then runs on a fresh TCurlCall that lives as long as the operation. The call's final text lands
 * in the transfer's response_, which LastResponse hands out until the next operation replaces it.
 * Downloads and listings pass through capped sinks that break the transfer off at the limit.
 * Process-wide limits sit behind a mutex and are copied when a transfer is made, so changing them
 * later leaves existing transfers as they were.
 */
#include "sync/uFtpFileTransfer.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>

#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr const char* kLogCategory = "FTP";
constexpr size_t kMaxNameBytes = 255;

// Guards processLimits, which is read and written as a whole, so no reader sees half of a new set.
std::mutex limitsLock;
TTransferLimits processLimits;

// The once flag makes the global setup run a single time even when several threads build their
// first transfers together.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// A server path as a URL path: every byte but the unreserved ones and "/" escaped; a leading "/"
// (the server's root rather than the login folder) becomes "%2F".
std::string UrlPath(const std::string& path) {
  // Cyrillic "Д" is the UTF-8 bytes D0 94 and becomes "%D0%94"; "/in/a b.xml" becomes
  // "%2Fin/a%20b.xml".
  static const char kHex[] = "0123456789ABCDEF";
  std::string url;
  size_t start = 0;
  if (!path.empty() && path.front() == '/') {
    url = "%2F";
    start = 1;
  }
  for (size_t i = start; i < path.size(); ++i) {
    // The unsigned cast keeps bytes from 0x80 up positive; a negative value would index kHex out
    // of range after the shift.
    const auto c = static_cast<unsigned char>(path[i]);
    if (IsUnreserved(c) || c == '/') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

// Accepts names, IPv4 addresses and bracketed or bare IPv6 ones. Characters such as "/", "@" and
// "?" are refused because they would move the point where the URL's host part ends.
bool IsSafeHost(const std::string& host) {
  if (host.empty()) return false;
  for (unsigned char c : host)
    if (!(IsUnreserved(c) || c == ':' || c == '[' || c == ']')) return false;
  return true;
}

// The explicit length 3 keeps the NUL in the searched set; built from the bare literal, the string
// would stop before it. Delete puts the path into a command line unescaped, so it relies on this
// check.
bool HasCommandBreak(const std::string& path) { return path.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// One libcurl handle for one call: the login and limits set, the server's responses kept.
class TCurlCall {
 public:
  // Handle() is null when libcurl gives no handle, so callers test it before setting options;
  // Perform reports that case itself.
  TCurlCall(const TFileServer& server, const TTransferLimits& limits) : curl_(curl_easy_init()) {
    if (!curl_) return;
    // Perform takes an empty buffer to mean that libcurl left no text, so the first byte has to be
    // cleared here.
    errors_[0] = '\0';
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errors_);
    // Keeps libcurl from using signals for its timeouts, which does not suit a process with
    // several threads.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_USERNAME, server.user.c_str());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, server.password.c_str());
    curl_easy_setopt(curl_, CURLOPT_PORT, static_cast<long>(server.port > 0 ? server.port : 21));
    curl_easy_setopt(curl_, CURLOPT_FTPPORT, "-");  // active mode
    curl_easy_setopt(curl_, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connectSeconds));
    // In active mode the server opens the data connection, and this bounds the wait for it. The
    // option takes milliseconds, hence the factor: 15 seconds become 15000.
    curl_easy_setopt(curl_, CURLOPT_ACCEPTTIMEOUT_MS, static_cast<long>(limits.connectSeconds) * 1000L);
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(limits.stallSeconds));
    // Together with the next option this ends a transfer that stays below 1 byte per second for
    // stallSeconds. A slow but moving transfer goes on.
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stallSeconds));
    // The server's lines reach the debug callback only; what goes out (the login) is never kept.
    curl_easy_setopt(curl_, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl_, CURLOPT_DEBUGFUNCTION, &TCurlCall::OnDebug);
    curl_easy_setopt(curl_, CURLOPT_DEBUGDATA, this);
  }
  ~TCurlCall() {
    // Cleanup may still talk to the server and call OnDebug; it runs in the destructor's body,
    // while the members it uses are alive.
    if (curl_) curl_easy_cleanup(curl_);
  }
  // libcurl holds the addresses of errors_ and of this object, so a copy would share a handle that
  // points at the first one.
  TCurlCall(const TCurlCall&) = delete;
  TCurlCall& operator=(const TCurlCall&) = delete;

  CURL* Handle() const { return curl_; }

  // Performs the call on `url`; the server's last response (or the cause of a failure when the
  // server never answered) goes to `response`.
  CURLcode Perform(const std::string& url, std::string& response) {
    if (!curl_) {
      response = "Не удалось создать соединение";
      return CURLE_FAILED_INIT;
    }
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    const CURLcode code = curl_easy_perform(curl_);
    // The server's own words come first, then libcurl's detailed text, then the generic text for
    // the code. A refused connection has no server reply and so falls to the second.
    response = lastResponse_.empty() ? std::string(errors_[0] ? errors_ : curl_easy_strerror(code)) : lastResponse_;
    return code;
  }

 private:
  // The data is not NUL-terminated, so it is passed with its size. Returning 0 is what libcurl
  // requires of this callback.
  static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    if (type == CURLINFO_HEADER_IN) static_cast<TCurlCall*>(self)->OnServerLines(std::string_view(data, size));
    return 0;
  }
  // A response ends with the line "ddd text"; "ddd-" lines and others belong to it.
  void OnServerLines(std::string_view lines) {
    // Given "230-Welcome" and then "230 Logged in", the first line waits in pending_ and the
    // second completes it, so lastResponse_ holds both. Each later complete reply replaces the
    // earlier one.
    while (!lines.empty()) {
      const size_t end = lines.find('\n');
      const std::string_view line = lines.substr(0, end == std::string_view::npos ? lines.size() : end + 1);
      lines.remove_prefix(line.size());
      pending_ += line;
      if (line.size() >= 4 && isdigit(static_cast<unsigned char>(line[0])) && line[3] == ' ') {
        lastResponse_ = pending_;
        pending_.clear();
      }
    }
  }

  CURL* curl_;
  char errors_[CURL_ERROR_SIZE];
  std::string pending_;
  std::string lastResponse_;
};

// Receives a download into a file, refusing what goes beyond the cap.
struct TCappedFile {
  FILE* file = nullptr;
  uint64_t written = 0;
  uint64_t cap = 0;
  bool overCap = false;

  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto& sink = *static_cast<TCappedFile*>(self);
    const size_t bytes = size * count;
    // The check comes before the write: with a cap of 10, 8 bytes written and 4 arriving, none of
    // the 4 is stored.
    if (sink.written + bytes > sink.cap) {
      sink.overCap = true;
      return 0;  // aborts the transfer
    }
    sink.written += bytes;
    // A short write, for instance on a full disk, returns fewer bytes than were offered, which
    // makes libcurl abort the transfer.
    return fwrite(data, 1, bytes, sink.file);
  }
};

// Receives a listing, cut at the cap.
struct TCappedText {
  std::string text;
  uint64_t cap = 0;
  bool cut = false;

  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto& sink = *static_cast<TCappedText*>(self);
    const size_t bytes = size * count;
    if (sink.text.size() + bytes > sink.cap) {
      // Unlike the file sink this keeps what still fits: with a cap of 10 and 8 bytes held, 2 of 4
      // new bytes are taken. The text never exceeds the cap, so the subtraction cannot wrap.
      sink.text.append(data, sink.cap - sink.text.size());
      sink.cut = true;
      return 0;
    }
    sink.text.append(data, bytes);
    return bytes;
  }
};

class TFtpFileTransfer : public IFileTransfer {
 public:
  TFtpFileTransfer(TFileServer server, const TTransferLimits& limits) : server_(std::move(server)), limits_(limits) {
    InitCurlOnce();
  }

  bool Put(const std::string& localFile, const std::string& remoteFile) override {
    if (!CheckedRemote(remoteFile)) return false;
    FILE* file = fopen(localFile.c_str(), "rb");
    if (!file) return Fail("Не удалось открыть файл " + localFile);
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(localFile, error);
    TCurlCall call(server_, limits_);
    if (call.Handle()) {
      curl_easy_setopt(call.Handle(), CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(call.Handle(), CURLOPT_READDATA, file);
      // If the size cannot be read the option stays unset and the upload runs to the end of the
      // file. With it libcurl can notice a file that ends early.
      if (!error) curl_easy_setopt(call.Handle(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    }
    const bool done = call.Perform(Url(remoteFile), response_) == CURLE_OK;
    fclose(file);
    return done;
  }

  bool Get(const std::string& remoteFile, const std::string& localFile) override {
    if (!CheckedRemote(remoteFile)) return false;
    // Into a side file first: the local file changes only when the whole file arrived.
    const std::string partFile = localFile + ".part";
    TCappedFile sink;
    sink.cap = limits_.maxFileBytes;
    sink.file = fopen(partFile.c_str(), "wb");
    if (!sink.file) return Fail("Не удалось создать файл " + partFile);
    TCurlCall call(server_, limits_);
    if (call.Handle()) {
      curl_easy_setopt(call.Handle(), CURLOPT_WRITEFUNCTION, &TCappedFile::Write);
      curl_easy_setopt(call.Handle(), CURLOPT_WRITEDATA, &sink);
      // Refuses up front when the size is known before the transfer; the sink's own count covers
      // servers that do not tell it.
      curl_easy_setopt(call.Handle(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxFileBytes));
    }
    const CURLcode code = call.Perform(Url(remoteFile), response_);
    // fclose stands first so that it runs whatever the transfer's outcome, and its result counts
    // because buffered bytes may fail to reach the disk only now. The file must be closed before
    // it is renamed or removed.
    const bool done = fclose(sink.file) == 0 && code == CURLE_OK;
    std::error_code error;
    if (done) std::filesystem::rename(partFile, localFile, error);
    if (!done || error) {
      std::filesystem::remove(partFile, error);
      // Replaces the transfer's text, which would not tell the user that the configured cap was
      // the cause.
      if (sink.overCap || code == CURLE_FILESIZE_EXCEEDED) {
        response_ = "Файл " + remoteFile + " больше допустимых " + std::to_string(limits_.maxFileBytes) + " байт";
        Log::Write(LogLevel::Warning, kLogCategory, response_);
      }
      return false;
    }
    return true;
  }

  // An empty answer may mean no match or a failed call; LastResponse holds the text that tells
  // them apart.
  std::vector<std::string> List(const std::string& remoteFolder, const std::string& mask) override {
    std::vector<std::string> names;
    if (!CheckedRemote(remoteFolder)) return names;
    std::string folder = remoteFolder;
    // The closing "/" makes libcurl list the path as a folder instead of fetching it as a file. An
    // empty path stays empty and means the login folder.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    TCappedText sink;
    sink.cap = limits_.maxListingBytes;
    TCurlCall call(server_, limits_);
    if (call.Handle()) {
      curl_easy_setopt(call.Handle(), CURLOPT_DIRLISTONLY, 1L);
      curl_easy_setopt(call.Handle(), CURLOPT_WRITEFUNCTION, &TCappedText::Write);
      curl_easy_setopt(call.Handle(), CURLOPT_WRITEDATA, &sink);
    }
    // Reaching the cap aborts the transfer and so yields an error code, yet the names received up
    // to then are still used.
    if (call.Perform(Url(folder), response_) != CURLE_OK && !sink.cut) return names;
    if (sink.cut) {
      Log::Format(LogLevel::Warning, kLogCategory, "Список файлов папки {} обрезан на {} байтах", remoteFolder,
                  limits_.maxListingBytes);
      // The last line may be a name cut short: only complete lines count.
      const size_t lastBreak = sink.text.find_last_of('\n');
      sink.text.resize(lastBreak == std::string::npos ? 0 : lastBreak + 1);
    }
    for (std::string& line : SplitText(sink.text, '\n')) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      // Names come from the server; one with a separator or ".." could lead out of the folder once
      // joined to a path, so it is dropped before the mask is tried.
      if (!IsPlainRemoteName(line)) {
        Log::Format(LogLevel::Warning, kLogCategory, "Пропущено недопустимое имя файла в папке {}: {}", remoteFolder,
                    Printable(line));
        continue;
      }
      if (MatchesFileMask(line, mask)) names.push_back(std::move(line));
    }
    return names;
  }

  bool Delete(const std::string& remoteFile) override {
    if (!CheckedRemote(remoteFile)) return false;
    // The command goes before any change of folder, so the path means what the settings say.
    curl_slist* commands = curl_slist_append(nullptr, ("DELE " + remoteFile).c_str());
    TCurlCall call(server_, limits_);
    if (call.Handle()) {
      curl_easy_setopt(call.Handle(), CURLOPT_QUOTE, commands);
      // No listing is wanted: the call exists for its DELE command, and a refusal of that command
      // fails the call.
      curl_easy_setopt(call.Handle(), CURLOPT_NOBODY, 1L);
    }
    const bool done = call.Perform(Url(""), response_) == CURLE_OK;
    // libcurl keeps a pointer to the list instead of copying it, so it is freed after Perform.
    curl_slist_free_all(commands);
    return done;
  }

  std::string LastResponse() const override { return response_; }

 private:
  std::string Url(const std::string& remotePath) const {
    const bool literalAddress = server_.host.find(':') != std::string::npos && server_.host.front() != '[';
    const std::string host = literalAddress ? "[" + server_.host + "]" : server_.host;
    return "ftp://" + host + "/" + UrlPath(remotePath);
  }
  bool CheckedRemote(const std::string& remotePath) {
    if (!IsSafeHost(server_.host)) return Fail("Недопустимое имя сервера: " + Printable(server_.host));
    if (HasCommandBreak(remotePath)) return Fail("Недопустимый путь на сервере: " + Printable(remotePath));
    return true;
  }
  // Returns false so that a caller can record the cause and leave in one statement.
  bool Fail(const std::string& cause) {
    response_ = cause;
    return false;
  }
  // A name from outside as a log line may show it: control characters as "?".
  static std::string Printable(std::string text) {
    // Without the unsigned cast, bytes of non-Latin UTF-8 letters could count as negative and turn
    // into "?".
    for (char& c : text)
      if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return text;
  }

  TFileServer server_;
  TTransferLimits limits_;
  std::string response_;
};

}  // namespace

std::unique_ptr<IFileTransfer> MakeFtpTransfer(const TFileServer& server, const TTransferLimits& limits) {
  return std::make_unique<TFtpFileTransfer>(server, limits);
}

std::unique_ptr<IFileTransfer> MakeFtpTransfer(const TFileServer& server) {
  return MakeFtpTransfer(server, FtpTransferLimits());
}

TTransferLimits FtpTransferLimits() {
  const std::lock_guard lock(limitsLock);
  return processLimits;
}

void SetFtpTransferLimits(const TTransferLimits& limits) {
  const std::lock_guard lock(limitsLock);
  processLimits = limits;
}

bool IsPlainRemoteName(const std::string& name) {
  // The limit counts bytes: 200 Cyrillic letters take 400 bytes in UTF-8 and are refused.
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  // Refuses ".." anywhere, so "a..b.xml" fails as well.
  if (name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (c < 32 || c == 127 || c == '/' || c == '\\') return false;
  return true;
}

bool MatchesFileMask(const std::string& name, const std::string& mask) {
  // Code points make "?" stand for one letter, where bytes would make it half of a Cyrillic one.
  const std::u32string text = ToCodePoints(FoldCase(name));
  const std::u32string pattern = ToCodePoints(FoldCase(mask));
  // Greedy match with one point to return to after the last "*": linear in practice, at worst
  // the product of the lengths, never recursive.
  size_t t = 0, p = 0, starAt = std::u32string::npos, resumeAt = 0;
  // For "abcb" and "*b" the star first takes "a", then "b" matches too early with "c" left over.
  // The search returns to the star, lets it take one character more each time, and ends on the
  // last "b".
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == text[t])) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == U'*') {
      starAt = p++;
      resumeAt = t;
    } else if (starAt != std::u32string::npos) {
      p = starAt + 1;
      t = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

}  // namespace mv
