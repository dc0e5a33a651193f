#pragma once
// The two in-process servers of electronic signatures, reached by class ID through the host's
// class registry (their implementation is the library's, com/uDSignServer.h and
// com/uSignUtilsServer.h):
//
//   IDSign      signs and verifies: a CMS detached signature over the exact bytes of a stream;
//   ISignUtils  the signature store: keeps the signed bytes and the signature in the signature
//               database's table SignDocRecords and gives them back by the row's UUID.
//
// Every operation answers S_OK or a failure code with error information (a Russian message);
// callers raise it with CheckHResult. Threads: the caller's; one object is used by one thread.

#include <cstdint>
#include <string>

#include "platform/com/uComPtr.h"
#include "platform/com/uGuid.h"
#include "platform/com/uStream.h"
#include "platform/com/uVariant.h"

namespace mv {

inline constexpr GUID kDSignClassID = GuidLiteral("{72798748-A778-4EEB-B508-8C90E285A094}");
inline constexpr GUID kSignUtilsClassID = GuidLiteral("{E6D467C3-EC75-403F-BC3D-753E35453EB8}");

struct IDSign : virtual IUnknown {
  MV_INTERFACE("{6539A5C8-9167-4EB7-ABDE-CCA1791EC3A1}", IUnknown);
  // Called once after creation, before anything else.
  virtual HRESULT Initialise() = 0;
  // The current user's crypto parameters: "name=value" items separated by ";" or line breaks:
  // "Сертификат" (the signer's certificate, a PEM file), "Ключ" (its private key, a PEM file),
  // "Доверенные" (the trusted certificates the chain must end in, a PEM file). Names without
  // regard to case; an unknown name is refused (E_INVALIDARG).
  virtual HRESULT SetCryptoParams(const std::string& params) = 0;
  // Signs the bytes of `document` (from its start) into `signature` (a DER CMS structure,
  // detached); `done` false when no certificate and key are configured or they do not match.
  virtual HRESULT Sign(IStream* document, IStream* signature, bool& done) = 0;
  // Verifies `signature` over the bytes of `document` and the signer's chain against the trusted
  // certificates at the present time (an expired certificate fails): `valid` and a message that
  // names the signer's subject and the signing time, or why the signature does not hold.
  virtual HRESULT Verify(IStream* document, IStream* signature, std::string& message, bool& valid) = 0;
  // The signer's subject and signing time of `signature` as a text, with the verification's verdict.
  virtual HRESULT SignatureInfo(IStream* document, IStream* signature, std::string& info, bool& valid) = 0;
  virtual HRESULT Finalise() = 0;
};

struct ISignUtils : virtual IUnknown {
  MV_INTERFACE("{E3DA1761-86F0-485B-AC2A-3A7C2037535A}", IUnknown);
  // The signature database: `server` is its query manager (IQueryManager); `options` 0.
  virtual HRESULT Attach(IUnknown* server, int32_t options) = 0;
  // Stores a signature: a new row of SignDocRecords with the document's bytes, the signature,
  // FUID `fuid`, DocumentType `documentType`, Flag `flag`, State `state`, BeginState 0 and the
  // creating user; the row's UUID is the server's own (the caller gives none).
  virtual HRESULT Save(int32_t reserved, IStream* document, IStream* signature, int32_t fuid, int32_t documentType,
                       int32_t flag, int32_t reserved2, const Variant& reserved3, const Variant& state,
                       const std::string& createrUser) = 0;
  // The signed data of the row with `uuid` (kind 259): a dataset adapter whose current row holds
  // the blobs "DOCUMENTDATA" and "SIGNDATA". A UUID quoted in single quotes is taken without
  // them. No such row: E_INVALIDARG.
  virtual HRESULT Load(const std::string& uuid, int32_t kind, int32_t reserved, ComPtr<IUnknown>& data) = 0;
};

}  // namespace mv
