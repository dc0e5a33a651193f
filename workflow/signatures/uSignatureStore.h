#pragma once
// The store of document signatures in the signature database (table SignDocRecords): the
// connection the signing controller keeps, the dataset over a document's signature rows, reading
// and appending rows, and the crypto layer that carries new signatures until the document is
// saved.
//
// The connection comes from the workplace's settings 28 to 30 (ReadSignatureAccount,
// controllers/uSignatureDatabase.h); a failed attempt is kept and raised by every run that needs
// the connection, until an attempt succeeds. A database reached through a server (an alias
// "host:path") with no password configured is refused with a message saying so.
//
// Saving: the crypto layer is joined to the document layer, so its "ДоСохраненияИзменений" fires
// inside the document's transaction on every attempt to save (its own record is never written).
// TLayerSaveCrypto then hands the new signature rows to the signature store only once that
// transaction has committed (IQueryManager::WhenCommitted of the document's query manager); until
// then they stay pending in their datasets. A save that fails or is undone leaves no signature
// behind, and its retry hands each row over once. The signature database and the documents'
// database are two databases: the hand-over is a transaction of its own after the document's
// commit, and a failure there (logged by the query manager) does not undo the document's save.
//
// Threads: the host thread. Errors: EBaseException with the messages of the code.

#include <memory>
#include <optional>
#include <string>

#include "controllers/uSignatureDatabase.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uEntityItf.h"
#include "platform/zelmar5/uStaticSet.h"
#include "workflow/signatures/uSignatureServersItf.h"

namespace mv {

// The dataset's statements; "~" names are parameters, always bound.
inline constexpr const char* kSignDocRecordsScript =
    "[PumpData]\r\n{select ID, DocumentData, SignData, FUID, UniqueNumber, DocumentType, State, BeginState, Flag, "
    "SenderId, CreaterUser, UUID from SignDocRecords where DocumentType = 46 and FUID = ~FUID and Flag in "
    "(0,1)}\r\n[Insertdata]\r\n{Insert into SignDocRecords(DocumentData, SignData, FUID,DocumentType, State, "
    "BeginState, Flag, SenderId, CreaterUser, UUID)Values(~DocumentData, ~SignData, ~FUID, ~DocumentType,~State, "
    "~BeginState, ~Flag, ~SenderID, ~CREATERUSER, ~UUID)}[ModifyData]\r\n{update SignDocRecords set Flag = ~Flag "
    "where ID = ~ID}";

inline constexpr int32_t kSignedDocumentType = 46;
inline constexpr int32_t kSignatureLoadKind = 259;
inline constexpr int32_t kNewSignatureFlag = 1;
inline constexpr int32_t kResetSignatureFlag = 3;

// The signature database's connection of a controller, made on demand and kept.
class TSignatureConnection {
 public:
  // When not connected: forgets the kept failure and tries again.
  void Ensure();
  bool Connected() const { return connected_; }
  // The query manager; raises the kept failure (or "Не смогли подключиться") when not connected.
  ComPtr<IQueryManager> Queries() const;

 private:
  ComPtr<IQueryManager> queries_;
  bool connected_ = false;
  std::optional<EBaseException> failure_;
};

// The dataset over `queries` (not opened): fields "ID", "DOCUMENTDATA", "SIGNDATA", "FUID",
// "DOCUMENTTYPE", "STATE", "BEGINSTATE", "FLAG", "SENDERID", "CREATERUSER", "UNIQUENUMBER",
// "UUID", sorted by "FUID;UniqueNumber", with kSignDocRecordsScript.
std::unique_ptr<TStaticSet> CreateSignDocRecordsSet(ComPtr<IQueryManager> queries);

// The stored bytes of the current row (by its "UUID" from `store`) into the two streams, both
// rewound; false at the end of the set. The current row stays.
bool LoadSignRecordData(TStaticSet& set, ISignUtils& store, IStream& signature, IStream& document);

// Appends a pending row: the signature from `signature`, `xml` as the signed data, FUID the
// document's "ID", its "DocStateRef", Flag 1, BeginState 0, the current user as creator.
void InsertSignRecord(TStaticSet& set, IEntity& document, const std::string& xml, IStream& signature);

struct TCryptoLayer {
  ComPtr<ILayer> layer;
  ComPtr<IVariables> variables;
};

// The crypto layer joined to `documentLayer` ("Платформа.ОднаЗапись"), made and wired on first
// need: TLayerSaveCrypto on its "ДоСохраненияИзменений", one inserted record so that every save
// of the document fires it, its own rows never written.
TCryptoLayer GetCryptoLayer(ILayer& documentLayer);

// Adds the dataset adapter of a document's signature rows to the crypto layer's variables.
void AddSignatureSet(TCryptoLayer& crypto, std::unique_ptr<TStaticSet> set);

// "Платформа.ЭЦП.СохранитьКрипто": "Слой" (the crypto layer) required; see the header comment.
class TLayerSaveCrypto : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
