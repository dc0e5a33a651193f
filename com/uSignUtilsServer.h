#pragma once
// TSignUtils, the library's signature store (class kSignUtilsClassID, ISignUtils) over the
// signature database's table SignDocRecords, reached through the query manager it is attached to.
//
// Save takes no UUID from the caller: the store inserts the SignDocRecords row itself, gives it a
// UUID of its own (a new GUID in lower case without braces, in the column UUID) and the next
// UniqueNumber of the document (its signatures' order, zero-padded so that the text sorts as the
// number), and Load finds the row by that UUID. A UUID quoted in single quotes (as callers pass
// one holding "#") is read without the quotes. Every value reaches the database as a bound
// parameter; the statements are fixed texts.
//
// The store writes in a bracket of its query manager of its own; the signature database is not
// the documents' database, so a save here and the document's save are two transactions (the
// caller hands signatures over only once the document's commit succeeded).
//
// Errors: failure codes with Russian messages (E_UNEXPECTED before Attach, E_INVALIDARG for a
// server that is no query manager or a UUID with no row). Threads: the caller's.

#include "platform/belmaro/uBaseObject.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "workflow/signatures/uSignatureServersItf.h"

namespace mv {

class TSignUtils : public ComImplements<TBaseObject, ISignUtils> {
 public:
  HRESULT Attach(IUnknown* server, int32_t options) override;
  HRESULT Save(int32_t reserved, IStream* document, IStream* signature, int32_t fuid, int32_t documentType,
               int32_t flag, int32_t reserved2, const Variant& reserved3, const Variant& state,
               const std::string& createrUser) override;
  HRESULT Load(const std::string& uuid, int32_t kind, int32_t reserved, ComPtr<IUnknown>& data) override;

 private:
  IQueryManager& Queries(const char* method);

  ComPtr<IQueryManager> queries_;
};

ComPtr<IUnknown> MakeSignUtilsServer();

}  // namespace mv
