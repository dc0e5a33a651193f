/*
 * Makes X.509 certificates with OpenSSL, each with a new RSA key, and writes them as PEM files. A
 * certificate is signed by the issuer passed in, or by its own key when there is none, so an
 * authority is made first and then handed in for its users. A failed OpenSSL call ends in an
 * exception, so a certificate that is returned is complete and signed.
 */
#include "workflow/signatures/uCertificateIssuer.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {

constexpr const char* kSender = "CertificateIssuer";

// ERR_get_error takes the oldest entry off the thread's error queue, usually the root cause.
[[noreturn]] void Fail(const std::string& what) {
  char reason[256] = "";
  ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
  throw EBaseException(kSender, what + ": " + reason, "IssueCertificate");
}

// Only 1 counts as success, since OpenSSL reports failure as 0 or as a negative number.
void Check(int result, const char* what) {
  if (result != 1) Fail(what);
}

void AddConstraints(X509* certificate, X509* issuer, bool authority) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* constraints =
      X509V3_EXT_conf_nid(nullptr, &context, NID_basic_constraints, authority ? "critical,CA:TRUE" : "CA:FALSE");
  if (!constraints) Fail("Не удалось задать ограничения сертификата");
  // X509_add_ext stores a copy, so the extension is freed here, before Check can throw.
  const int added = X509_add_ext(certificate, constraints, -1);
  X509_EXTENSION_free(constraints);
  Check(added, "Не удалось задать ограничения сертификата");
}

// Writes through `write` into `file`, created readable by its owner only when `secret`.
template <typename Write>
void WritePem(const std::filesystem::path& file, bool secret, Write write) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, secret ? 0600 : 0644);
  FILE* out = fd < 0 ? nullptr : ::fdopen(fd, "w");
  if (!out) {
    // Once fdopen succeeds the stream owns the descriptor; only when it fails must it be closed
    // here.
    if (fd >= 0) ::close(fd);
    throw EBaseException(kSender, "Не удалось записать файл " + file.string(), "WritePem");
  }
  const bool written = write(out) == 1;
  // fclose comes first in the condition, so the file is closed even after a failed write, and
  // errors that show up only on flushing count too.
  if (std::fclose(out) != 0 || !written) throw EBaseException(kSender, "Не удалось записать файл " + file.string(), "WritePem");
}

}  // namespace

TIssuedCertificate IssueCertificate(const std::string& commonName, const TIssuedCertificate* issuer, long fromDays,
                                    long toDays, bool authority) {
  static std::atomic<long> serial{1};
  TIssuedCertificate issued;
  issued.key.reset(EVP_RSA_gen(2048));
  issued.certificate.reset(X509_new());
  if (!issued.key || !issued.certificate) Fail("Не удалось создать ключ");
  X509* certificate = issued.certificate.get();
  // The field counts from zero: 2 means version 3, which extensions require.
  Check(X509_set_version(certificate, 2), "Не удалось создать сертификат");
  Check(ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++), "Не удалось создать сертификат");
  // Days are relative to now: -10 and -1 give a certificate that ended yesterday.
  if (!X509_gmtime_adj(X509_getm_notBefore(certificate), fromDays * 86400) ||
      !X509_gmtime_adj(X509_getm_notAfter(certificate), toDays * 86400))
    Fail("Не удалось задать срок сертификата");
  X509_NAME* subject = X509_get_subject_name(certificate);
  Check(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                                   -1, -1, 0),
        "Не удалось задать имя сертификата");
  Check(X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer->certificate.get()) : subject),
        "Не удалось задать издателя сертификата");
  Check(X509_set_pubkey(certificate, issued.key.get()), "Не удалось создать сертификат");
  AddConstraints(certificate, issuer ? issuer->certificate.get() : certificate, authority);
  // Signing comes last because it covers all fields set above. X509_sign returns the signature's
  // length, so Check does not fit.
  if (X509_sign(certificate, issuer ? issuer->key.get() : issued.key.get(), EVP_sha256()) <= 0)
    Fail("Не удалось подписать сертификат");
  return issued;
}

void WriteCertificatePem(const std::filesystem::path& file, const TIssuedCertificate& issued) {
  WritePem(file, false, [&](FILE* out) { return PEM_write_X509(out, issued.certificate.get()); });
}

void WritePrivateKeyPem(const std::filesystem::path& file, const TIssuedCertificate& issued) {
  WritePem(file, true, [&](FILE* out) {
    // A null cipher leaves the key unencrypted, so the owner-only file mode is its protection.
    return PEM_write_PrivateKey(out, issued.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
}

std::string CryptoParamsOf(const std::filesystem::path& certificate, const std::filesystem::path& key,
                           const std::filesystem::path& trusted) {
  return "Сертификат=" + certificate.string() + ";Ключ=" + key.string() + ";Доверенные=" + trusted.string();
}

}  // namespace mv
