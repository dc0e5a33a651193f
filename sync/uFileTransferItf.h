#pragma once
// A file exchange with a remote server: put, get, list and delete files, and the server's last
// response for messages. The exchange's FTP controllers move their documents through it.
//
// Every operation opens its own connection and closes it before it returns, also on failure;
// nothing stays open between calls. Operations answer failure with false (or an empty list)
// and leave the reason in LastResponse(); they raise only on programming errors.
//
// Remote paths are the server's paths as the settings give them ("/exchange/in/a.xml", or
// relative to the login folder); local paths are files of this machine. The login's password
// never appears in a response, a log line or an exception text.
//
// Threads: one object per thread; calls block the caller for the whole transfer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mv {

// Where the server is and who logs in. The password is site data, used only for the login.
struct TFileServer {
  std::string host;
  int32_t port = 21;
  std::string user;
  std::string password;
};

// What one transfer may take: a downloaded file and a listing are cut at their caps (the file
// then counts as failed and is not kept), and a connection that cannot be made, or a transfer
// that stalls, gives up after its time.
struct TTransferLimits {
  uint64_t maxFileBytes = 512ull << 20;
  uint64_t maxListingBytes = 4ull << 20;
  int32_t connectSeconds = 30;
  int32_t stallSeconds = 60;
};

class IFileTransfer {
 public:
  virtual ~IFileTransfer() = default;

  // Sends `localFile` to `remoteFile` unchanged (binary), replacing a file of that name.
  virtual bool Put(const std::string& localFile, const std::string& remoteFile) = 0;
  // Fetches `remoteFile` unchanged into `localFile`, replacing it only when the whole file
  // arrived within the size cap; a failed fetch leaves no partial file and the old one as it was.
  virtual bool Get(const std::string& remoteFile, const std::string& localFile) = 0;
  // The names in `remoteFolder` that match `mask` ("*" any run, "?" one character, letter case
  // ignored), in the server's order. Only plain base names are answered: a name holding "/",
  // "\", "..", a control character, or longer than 255 bytes is skipped and logged. Empty when
  // the folder cannot be listed.
  virtual std::vector<std::string> List(const std::string& remoteFolder, const std::string& mask) = 0;
  virtual bool Delete(const std::string& remoteFile) = 0;
  // The server's last complete response of the last call (its lines as sent), or the cause of
  // a failure when the server never answered.
  virtual std::string LastResponse() const = 0;
};

}  // namespace mv
