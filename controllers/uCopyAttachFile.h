#pragma once
// "Платформа.ПрикрепленныеФайлы.СкопироватьФайлыДляДокумента" (TCopyAttachFile): gives a target
// document copies of every file attached to a source document, with their signatures.
//
// Parameters: "ИДДокументаИсточника" and "ИДДокументаПриемника" (integers, required). For each
// attached-file link of the source (uAttachedFilesFlag.h), in order: a new packet ID from
// G_Shared, a copy of the packet row (DataPacket) under it, a link of it to the target
// (LinkRecords, the link's own type and sender columns kept), and a copy of every signature row
// of the source packet in the signature database (SignDocRecords, uSignatureDatabase.h) under
// the new packet ID. All IDs are bound. A source without attached files returns before the host
// is asked for anything and before any connection.
//
// Transactions: the main database's work is one update bracket of the layers manager's query
// manager: a transaction of its own, or, when the caller holds one open, a part of the caller's
// that the controller neither commits nor ends. The signature database has a transaction of its
// own on a connection made for the call and released at its end. On any failure both are rolled
// back (of the caller's transaction only this call's part) and the error passes on. On success
// the signature database commits first and the main one last. The two databases are NOT one
// atomic copy: should the main commit fail after the signature commit, the signature rows stay
// as orphans under packet IDs no packet row holds (harmless for readers, who start from a
// packet).
//
// Threads: the host thread. Errors: CheckRequiredParams's, those of ReadSignatureAccount and
// ConnectSignatureDatabase, the database's.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCopyAttachFile : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
