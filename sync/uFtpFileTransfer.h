#pragma once
// IFileTransfer over FTP through libcurl: binary transfers, active mode (the server connects
// back for data, as the exchange's servers expect), the login given apart from the URL so that
// no message or log line can carry the password, and the limits of TTransferLimits.
//
// Names travel as UTF-8. Remote paths holding a line break or a NUL are refused: they would
// smuggle commands into the control connection.
//
// Threads: one object per thread (see uFileTransferItf.h); the limits are process-wide.

#include <memory>
#include <string>

#include "sync/uFileTransferItf.h"

namespace mv {

// The transfer the exchange's FTP controllers use for `server`, with the process's limits.
std::unique_ptr<IFileTransfer> MakeFtpTransfer(const TFileServer& server);
std::unique_ptr<IFileTransfer> MakeFtpTransfer(const TFileServer& server, const TTransferLimits& limits);

// The limits MakeFtpTransfer(server) applies; a site (or a test) may narrow them.
TTransferLimits FtpTransferLimits();
void SetFtpTransferLimits(const TTransferLimits& limits);

// Whether `name` is a plain base name a listing may answer: not empty, at most 255 bytes, no
// "/", "\", "..", NUL or other control character.
bool IsPlainRemoteName(const std::string& name);
// Whether the whole of `name` matches `mask`: "*" any run of characters, "?" one character,
// letter case ignored.
bool MatchesFileMask(const std::string& name, const std::string& mask);

}  // namespace mv
