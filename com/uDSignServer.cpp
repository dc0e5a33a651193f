/*
 * Signs documents with detached CMS signatures and checks them, using OpenSSL on whole streams
 * read into memory. SetCryptoParams only records file names and drops what was loaded from the
 * earlier ones; the PEM files are read when Sign or Verify first needs them. Check collects a
 * TVerdict, which Describe turns into the message for the user. A signature that does not verify
 * is an ordinary result, while missing streams or unreadable files raise and leave through
 * ComBoundary as failure codes.
 */
#include "com/uDSignServer.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <ctime>
#include <functional>
#include <memory>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uHResult.h"
#include "workflow/signatures/uSignatureStreams.h"

namespace mv {

namespace {

constexpr const char* kSender = "DSign";

// The freeing function is a template argument, so the handles below store no function pointer of
// their own. unique_ptr calls the deleter only for a non-null pointer.
template <class T, void (*Free)(T*)>
struct TOpenSslDeleter {
  void operator()(T* p) const { Free(p); }
};
using TBio = std::unique_ptr<BIO, TOpenSslDeleter<BIO, BIO_free_all>>;
using TCms = std::unique_ptr<CMS_ContentInfo, TOpenSslDeleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using TX509 = std::unique_ptr<X509, TOpenSslDeleter<X509, X509_free>>;
using TKey = std::unique_ptr<EVP_PKEY, TOpenSslDeleter<EVP_PKEY, EVP_PKEY_free>>;
using TStore = std::unique_ptr<X509_STORE, TOpenSslDeleter<X509_STORE, X509_STORE_free>>;

// Frees the certificates as well as the stack, which suits stacks from the "get1" calls, where the
// caller owns a reference to each element.
void FreeCertificates(STACK_OF(X509) * certificates) { sk_X509_pop_free(certificates, X509_free); }
using TCertificates = std::unique_ptr<STACK_OF(X509), TOpenSslDeleter<STACK_OF(X509), FreeCertificates>>;

// OpenSSL's reason for the last failure, and its error queue emptied.
std::string OpenSslReason() {
  std::string reason;
  // ERR_get_error removes the oldest entry and returns 0 once the queue is empty, so the reasons
  // are joined in the order they arose, as in "first; second".
  while (const unsigned long code = ERR_get_error()) {
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    if (!reason.empty()) reason += "; ";
    reason += text;
  }
  return reason.empty() ? "неизвестная ошибка" : reason;
}

[[noreturn]] void Raise(const std::string& message, const char* method) {
  throw EBaseException(kSender, message, method);
}

// The BIO reads the string's own memory without copying it, so `bytes` must outlive the BIO. The
// cast to int holds because the streams are limited to 64 MiB for documents and 1 MiB for
// signatures.
TBio MemoryOf(const std::string& bytes) {
  return TBio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

TBio FileOf(const std::string& file, const char* what) {
  TBio bio(BIO_new_file(file.c_str(), "rb"));
  if (!bio) Raise(std::string("Не удалось открыть файл ") + what + " " + file, "SetCryptoParams");
  return bio;
}

TX509 ReadCertificate(const std::string& file) {
  TBio bio = FileOf(file, "сертификата");
  TX509 certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  if (!certificate) Raise("Файл " + file + " не содержит сертификата: " + OpenSslReason(), "Sign");
  return certificate;
}

TKey ReadKey(const std::string& file) {
  TBio bio = FileOf(file, "ключа");
  // No passphrase callback: an encrypted key is refused rather than asked for on the console.
  TKey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, [](char*, int, int, void*) { return 0; }, nullptr));
  if (!key) Raise("Файл " + file + " не содержит закрытого ключа: " + OpenSslReason(), "Sign");
  return key;
}

// An empty name raises here, so a signature is never checked against an empty set of trusted
// certificates.
TStore ReadTrustedStore(const std::string& file) {
  if (file.empty()) Raise("Не заданы доверенные сертификаты (параметр \"Доверенные\")", "Verify");
  TStore store(X509_STORE_new());
  if (!store || X509_STORE_load_file(store.get(), file.c_str()) != 1)
    Raise("Не удалось прочитать доверенные сертификаты " + file + ": " + OpenSslReason(), "Verify");
  return store;
}

// Gives null when the bytes are not a DER-encoded CMS structure and leaves the reason in OpenSSL's
// error queue for the caller to report.
TCms ParseSignature(const std::string& signature) {
  TBio bio = MemoryOf(signature);
  TCms cms(d2i_CMS_bio(bio.get(), nullptr));
  return cms;
}

std::string NameOf(X509* certificate) {
  TBio out(BIO_new(BIO_s_mem()));
  // Clearing the ESC_MSB flag keeps non-ASCII letters, such as Cyrillic names, as UTF-8 text
  // instead of backslash escapes.
  X509_NAME_print_ex(out.get(), X509_get_subject_name(certificate), 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  char* text = nullptr;
  // `text` points into the BIO's buffer, so the string is copied out before `out` is freed.
  const long size = BIO_get_mem_data(out.get(), &text);
  return std::string(text, static_cast<size_t>(size));
}

// The signing time the first signer's signed attributes carry, as "YYYY-MM-DD HH:MM:SS UTC".
std::string SigningTimeOf(CMS_ContentInfo* cms) {
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
  if (!signers || sk_CMS_SignerInfo_num(signers) == 0) return "не указано";
  CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(signers, 0);
  // The search starts after the given position, so -1 includes the first attribute.
  const int at = CMS_signed_get_attr_by_NID(signer, NID_pkcs9_signingTime, -1);
  if (at < 0) return "не указано";
  ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(signer, at), 0);
  struct tm time {};
  // Both accepted types hold an ASN1_STRING in the union, so reading `utctime` serves for
  // GENERALIZEDTIME too. Other types are turned away before the pointer is used.
  if (!value || (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME) ||
      ASN1_TIME_to_tm(value->value.utctime, &time) != 1)
    return "не указано";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &time);
  return text;
}

std::string SignerOf(CMS_ContentInfo* cms) {
  // The stack is ours, the certificates in it are the structure's.
  STACK_OF(X509)* signers = CMS_get0_signers(cms);
  const std::string name = signers && sk_X509_num(signers) > 0 ? NameOf(sk_X509_value(signers, 0)) : "неизвестен";
  sk_X509_free(signers);
  return name;
}

struct TVerdict {
  bool valid = false;
  std::string signer, time, reason;
};

// Runs in a fixed order: parse, read the signer and time, load the store, verify. `trusted` is a
// callback so that the store is loaded only once the signature has parsed; if loading raises, the
// caller gets an error and no verdict.
TVerdict Check(const std::string& document, const std::string& signature, const std::function<X509_STORE*()>& trusted) {
  // Drops errors left by earlier OpenSSL calls on this thread, which OpenSslReason would otherwise
  // report as the cause of this failure.
  ERR_clear_error();
  TVerdict verdict;
  TCms cms = ParseSignature(signature);
  if (!cms) {
    verdict.reason = "подпись не является структурой CMS: " + OpenSslReason();
    return verdict;
  }
  // The signer's certificate is read before the check, which may fail on the chain.
  TCertificates certificates(CMS_get1_certs(cms.get()));
  if (certificates && sk_X509_num(certificates.get()) > 0) verdict.signer = NameOf(sk_X509_value(certificates.get(), 0));
  verdict.time = SigningTimeOf(cms.get());
  X509_STORE* store = trusted();
  TBio content = MemoryOf(document);
  // With no extra certificates given, the signer's certificate is looked for in the signature
  // itself. CMS_BINARY keeps the content from being converted to canonical line endings, which
  // would change the digest.
  verdict.valid = CMS_verify(cms.get(), nullptr, store, content.get(), nullptr, CMS_BINARY) == 1;
  // CMS_get0_signers gives its result only after a successful verification, so the name read
  // earlier from the first embedded certificate stays when the check fails.
  if (verdict.valid) verdict.signer = SignerOf(cms.get());
  else verdict.reason = OpenSslReason();
  return verdict;
}

std::string Describe(const TVerdict& verdict) {
  const std::string who = "Подписал: " + (verdict.signer.empty() ? std::string("неизвестен") : verdict.signer) +
                          "; время подписи: " + verdict.time;
  return verdict.valid ? "Подпись верна. " + who : "Подпись неверна (" + verdict.reason + "). " + who;
}

}  // namespace

HRESULT TDSign::Initialise() { return S_OK; }

// Items are applied as they are read: parameters not named keep their values, and an unknown name
// raises with the items before it already in force.
HRESULT TDSign::SetCryptoParams(const std::string& params) {
  return ComBoundary([&] {
    size_t start = 0;
    while (start <= params.size()) {
      // Without a further separator the search gives npos, which min cuts to the end of the text.
      // For "a=1;b", of size 5, the items end at 3 and 5; `start` then becomes 6 and ends the
      // loop.
      const size_t stop = std::min(params.find_first_of(";\r\n", start), params.size());
      const std::string item = Trim(std::string_view(params).substr(start, stop - start));
      start = stop + 1;
      if (item.empty()) continue;
      // Only the first "=" splits, so a value may contain more of them. An item without one is all
      // name and gives an empty value, which clears that file name.
      const size_t eq = item.find('=');
      const std::string name = Trim(std::string_view(item).substr(0, eq));
      const std::string value = eq == std::string::npos ? std::string() : Trim(std::string_view(item).substr(eq + 1));
      if (SameText(name, "Сертификат")) {
        certificateFile_ = value;
        // Dropped even when the name is unchanged, so naming a file again makes the next use read
        // it anew.
        certificate_.reset();
      } else if (SameText(name, "Ключ")) {
        keyFile_ = value;
        key_.reset();
      } else if (SameText(name, "Доверенные")) {
        trustedFile_ = value;
        trusted_.reset();
      } else {
        throw EBaseException(kSender, "Неизвестный параметр криптографии \"" + name + "\"", "SetCryptoParams", E_INVALIDARG);
      }
    }
  });
}

HRESULT TDSign::Sign(IStream* document, IStream* signature, bool& done) {
  return ComBoundary([&] {
    done = false;
    if (!document || !signature) Raise("Не переданы потоки документа и подписи", "Sign");
    // Without a certificate or key the call succeeds with `done` false, and the signature stream
    // is left untouched. A key that does not match the certificate ends the same way further down.
    if (certificateFile_.empty() || keyFile_.empty()) return;
    const std::string bytes = ReadWholeStream(*document, kMaxSignedBytes, "Подписываемый документ");
    ERR_clear_error();
    X509* certificate = Certificate();
    EVP_PKEY* key = Key();
    if (X509_check_private_key(certificate, key) != 1) return;
    TBio content = MemoryOf(bytes);
    // CMS_DETACHED leaves the document out of the signature, so verifying needs the same bytes
    // again.
    TCms cms(CMS_sign(certificate, key, nullptr, content.get(), CMS_DETACHED | CMS_BINARY));
    if (!cms) Raise("Не удалось подписать документ: " + OpenSslReason(), "Sign");
    TBio out(BIO_new(BIO_s_mem()));
    if (i2d_CMS_bio(out.get(), cms.get()) != 1) Raise("Не удалось записать подпись: " + OpenSslReason(), "Sign");
    char* data = nullptr;
    const long size = BIO_get_mem_data(out.get(), &data);
    // The stream is replaced only after the whole signature has been encoded, so a failure before
    // this point keeps its old content.
    ReplaceStreamBytes(*signature, std::string(data, static_cast<size_t>(size)));
    done = true;
  });
}

HRESULT TDSign::Verify(IStream* document, IStream* signature, std::string& message, bool& valid) {
  return ComBoundary([&] {
    if (!document || !signature) Raise("Не переданы потоки документа и подписи", "Verify");
    const TVerdict verdict = Check(ReadWholeStream(*document, kMaxSignedBytes, "Подписанный документ"),
                                   ReadWholeStream(*signature, kMaxSignatureBytes, "Подпись"),
                                   [this] { return TrustedStore(); });
    valid = verdict.valid;
    message = Describe(verdict);
  });
}

HRESULT TDSign::SignatureInfo(IStream* document, IStream* signature, std::string& info, bool& valid) {
  // Runs the full check, so it needs the document and the trusted certificates just as Verify
  // does.
  return Verify(document, signature, info, valid);
}

HRESULT TDSign::Finalise() { return S_OK; }

// Ownership passes from the unique_ptr to the cached shared_ptr. If reading raises, the cache
// stays empty and the next call tries again. The returned pointer is borrowed and lasts until
// SetCryptoParams names a certificate again.
X509* TDSign::Certificate() {
  if (!certificate_) certificate_.reset(ReadCertificate(certificateFile_).release(), X509_free);
  return certificate_.get();
}

EVP_PKEY* TDSign::Key() {
  if (!key_) key_.reset(ReadKey(keyFile_).release(), EVP_PKEY_free);
  return key_.get();
}

X509_STORE* TDSign::TrustedStore() {
  if (!trusted_) trusted_.reset(ReadTrustedStore(trustedFile_).release(), X509_STORE_free);
  return trusted_.get();
}

ComPtr<IUnknown> MakeDSignServer() { return ComPtr<IUnknown>(static_cast<IDSign*>(MakeCom<TDSign>().Get())); }

}  // namespace mv
