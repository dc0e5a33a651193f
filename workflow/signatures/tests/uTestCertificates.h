#pragma once
// Certificates made for a test or benchmark run, as PEM files in a folder of the system's
// temporary directory: a trusted authority ("ca.crt"), a user it certified ("user"), an expired
// user of it ("expired") and a user of an authority nobody trusts ("untrusted"), each with its
// ".crt" and ".key", and the crypto parameters that name them for the signing server.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "workflow/signatures/uCertificateIssuer.h"

namespace mv::testing {

// The files of a trusted authority, a user it certified, an expired user of it and a user of an
// authority nobody trusts.
struct TCertificates {
  std::filesystem::path folder;
  std::string Params(const std::string& user) const {
    return CryptoParamsOf(folder / (user + ".crt"), folder / (user + ".key"), folder / "ca.crt");
  }
};

inline const TCertificates& Certificates() {
  static const TCertificates made = [] {
    TCertificates files{std::filesystem::temp_directory_path() / ("mv-signatures-" + std::to_string(::getpid()))};
    std::filesystem::create_directories(files.folder);
    const TIssuedCertificate ca = IssueCertificate("Тестовый УЦ", nullptr, -1, 30, true);
    const TIssuedCertificate stranger = IssueCertificate("Чужой УЦ", nullptr, -1, 30, true);
    WriteCertificatePem(files.folder / "ca.crt", ca);
    const std::pair<const char*, TIssuedCertificate> users[] = {
        {"user", IssueCertificate("Тестер", &ca, -1, 30, false)},
        {"expired", IssueCertificate("Просроченный", &ca, -10, -1, false)},
        {"untrusted", IssueCertificate("Чужой", &stranger, -1, 30, false)}};
    for (const auto& [name, issued] : users) {
      WriteCertificatePem(files.folder / (std::string(name) + ".crt"), issued);
      WritePrivateKeyPem(files.folder / (std::string(name) + ".key"), issued);
    }
    return files;
  }();
  return made;
}

}  // namespace mv::testing
