#pragma once
// Certificates made for a test or benchmark run, as PEM files in a folder of the system's
// temporary directory: a trusted authority ("ca.crt"), a user it certified ("user"), an expired
// user of it ("expired") and a user of an authority nobody trusts ("untrusted"), each with its
// ".crt" and ".key", and the crypto parameters that name them for the signing server.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace mv::testing {

struct TIssued {
  EVP_PKEY* key;
  X509* certificate;
};

inline TIssued Issue(const std::string& name, const TIssued* issuer, long fromDays, long toDays, bool ca) {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509* certificate = X509_new();
  X509_set_version(certificate, 2);
  static long serial = 1;
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
  X509_gmtime_adj(X509_getm_notBefore(certificate), fromDays * 86400);
  X509_gmtime_adj(X509_getm_notAfter(certificate), toDays * 86400);
  X509_NAME* subject = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
  X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer->certificate) : subject);
  X509_set_pubkey(certificate, key);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer ? issuer->certificate : certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* constraints =
      X509V3_EXT_conf_nid(nullptr, &context, NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
  X509_add_ext(certificate, constraints, -1);
  X509_EXTENSION_free(constraints);
  X509_sign(certificate, issuer ? issuer->key : key, EVP_sha256());
  return {key, certificate};
}

inline void Free(const TIssued& issued) {
  EVP_PKEY_free(issued.key);
  X509_free(issued.certificate);
}

inline void WritePem(const std::filesystem::path& file, const TIssued& issued, bool withKey) {
  FILE* out = std::fopen(file.string().c_str(), "w");
  if (withKey) PEM_write_PrivateKey(out, issued.key, nullptr, nullptr, 0, nullptr, nullptr);
  else PEM_write_X509(out, issued.certificate);
  std::fclose(out);
}

// The files of a trusted authority, a user it certified, an expired user of it and a user of an
// authority nobody trusts.
struct TCertificates {
  std::filesystem::path folder;
  std::string Params(const std::string& user) const {
    return "Сертификат=" + (folder / (user + ".crt")).string() + ";Ключ=" + (folder / (user + ".key")).string() +
           ";Доверенные=" + (folder / "ca.crt").string();
  }
};

inline const TCertificates& Certificates() {
  static const TCertificates made = [] {
    TCertificates files{std::filesystem::temp_directory_path() / ("mv-signatures-" + std::to_string(::getpid()))};
    std::filesystem::create_directories(files.folder);
    const TIssued ca = Issue("Тестовый УЦ", nullptr, -1, 30, true);
    const TIssued stranger = Issue("Чужой УЦ", nullptr, -1, 30, true);
    WritePem(files.folder / "ca.crt", ca, false);
    const std::pair<const char*, TIssued> users[] = {{"user", Issue("Тестер", &ca, -1, 30, false)},
                                                     {"expired", Issue("Просроченный", &ca, -10, -1, false)},
                                                     {"untrusted", Issue("Чужой", &stranger, -1, 30, false)}};
    for (const auto& [name, issued] : users) {
      WritePem(files.folder / (std::string(name) + ".crt"), issued, false);
      WritePem(files.folder / (std::string(name) + ".key"), issued, true);
      Free(issued);
    }
    Free(ca);
    Free(stranger);
    return files;
  }();
  return made;
}

}  // namespace mv::testing
