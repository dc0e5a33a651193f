#pragma once
// Certificates for a workplace that has none yet (the demo's first run) and for test runs: a
// certificate authority made on the spot and users it certifies, written as PEM files, and the
// crypto parameters that name them for the signing server ("Сертификат=…;Ключ=…;Доверенные=…").
// Keys are RSA 2048 and never leave the files they are written to (readable by their owner only).
// Threads: any. Errors: EBaseException naming OpenSSL's reason or the file that could not be written.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>

namespace mv {

struct TIssuedCertificate {
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key{nullptr, EVP_PKEY_free};
  std::unique_ptr<X509, void (*)(X509*)> certificate{nullptr, X509_free};
};

// A new key pair and its certificate with the common name `commonName`, valid from `fromDays`
// to `toDays` days from now (negative: in the past), signed by `issuer` or by itself when null;
// `authority` marks it as one that may certify others.
TIssuedCertificate IssueCertificate(const std::string& commonName, const TIssuedCertificate* issuer, long fromDays,
                                    long toDays, bool authority);

// Writes the certificate, or the private key (unencrypted, the file made owner-only), as PEM.
void WriteCertificatePem(const std::filesystem::path& file, const TIssuedCertificate& issued);
void WritePrivateKeyPem(const std::filesystem::path& file, const TIssuedCertificate& issued);

// The signing server's crypto parameters naming a certificate, its key and the trusted authorities.
std::string CryptoParamsOf(const std::filesystem::path& certificate, const std::filesystem::path& key,
                           const std::filesystem::path& trusted);

}  // namespace mv
