#pragma once
// TDSign, the library's signing server (class kDSignClassID, IDSign): CMS detached signatures
// made and checked with OpenSSL over the exact bytes handed in.
//
// The signer's certificate and private key and the trusted certificates are PEM files the user's
// crypto parameters name (IDSign::SetCryptoParams). A signature carries the signer's certificate
// and the signing time as a signed attribute; verifying checks the content digest, the signature
// and the signer's chain up to a trusted certificate at the present time, so an expired or
// untrusted certificate fails. Signatures are at most kMaxSignatureBytes, documents at most
// kMaxSignedBytes: more is refused before OpenSSL reads it.
//
// Errors: failure codes with Russian messages; a refused verification is no error (valid
// false, the message says why). Threads: the caller's.

#include <openssl/types.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "workflow/signatures/uSignatureServersItf.h"

namespace mv {

inline constexpr size_t kMaxSignatureBytes = 1 << 20;
inline constexpr size_t kMaxSignedBytes = 64 << 20;

class TDSign : public ComImplements<TBaseObject, IDSign> {
 public:
  HRESULT Initialise() override;
  HRESULT SetCryptoParams(const std::string& params) override;
  HRESULT Sign(IStream* document, IStream* signature, bool& done) override;
  HRESULT Verify(IStream* document, IStream* signature, std::string& message, bool& valid) override;
  HRESULT SignatureInfo(IStream* document, IStream* signature, std::string& info, bool& valid) override;
  HRESULT Finalise() override;

 private:
  // The files are read on first use after SetCryptoParams names them and kept: a run signs and
  // checks many documents with the same certificate, key and trusted store.
  X509* Certificate();
  EVP_PKEY* Key();
  X509_STORE* TrustedStore();

  std::string certificateFile_, keyFile_, trustedFile_;
  std::shared_ptr<X509> certificate_;
  std::shared_ptr<EVP_PKEY> key_;
  std::shared_ptr<X509_STORE> trusted_;
};

// A new TDSign as the class factory hands it out.
ComPtr<IUnknown> MakeDSignServer();

}  // namespace mv
