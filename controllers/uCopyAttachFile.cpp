/*
 * Copies rows with INSERT ... SELECT statements across two databases, so the file contents never
 * pass through this code. Execute collects the source's links, opens an update bracket on each
 * database, lets CopyLinks do the copying and closes the signature bracket before the main one.
 * The new packet ID ties the copied packet, its link and its signatures together.
 */
#include "controllers/uCopyAttachFile.h"

#include "controllers/uAttachedFilesFlag.h"
#include "controllers/uSignatureDatabase.h"
#include "engine/components/uProjectUtils.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

// Bound in order: the new ID, then the source packet's ID. The packetid, create and update columns
// are set to null instead of being carried over.
constexpr const char* kCopyPacket =
    "INSERT INTO datapacket (id,clientcode,packetid,recipientcode,packetcreatedate,rejectdate,packetdeliverydate,"
    "rejectdeliverydate,createdate,updatedate,createruser,updateruser,primarydocref,note,rversion,progindex,cryptostatus,"
    "documentdata,signdata,packetstate,docstateref,archivedoctype,name,docparams,binarydocdata,budgetref,rsfo,docnumber,"
    "rejectcause,binarydatasize,datalocation,packettypecls,facialacc_cls,reportdate) "
    "SELECT ?,dp.clientcode,null,dp.recipientcode,dp.packetcreatedate,dp.rejectdate,dp.packetdeliverydate,"
    "dp.rejectdeliverydate, null,null,null,null,dp.primarydocref,dp.note,dp.rversion,dp.progindex,dp.cryptostatus,"
    "dp.documentdata,dp.signdata,dp.packetstate,dp.docstateref,dp.archivedoctype,dp.name,dp.docparams,dp.binarydocdata,"
    "dp.budgetref,dp.rsfo,dp.docnumber,dp.rejectcause,dp.binarydatasize,dp.datalocation,dp.packettypecls,dp.facialacc_cls,"
    "dp.reportdate FROM datapacket dp WHERE dp.id = ?";

// Bound in order: the target document, the new packet, the link row that serves as the pattern.
constexpr const char* kCopyLink =
    "INSERT INTO linkrecords (id,linktyperef,parentid,childid,createruser,createdate,senderid,senderrecordid,isrejected,"
    "updatedate,updateruser) SELECT null,lr.linktyperef,?,?,null,null,lr.senderid,lr.senderrecordid,lr.isrejected,null,"
    "null FROM linkrecords lr WHERE lr.id = ?";

// Bound in order: the new packet ID, then the source one. One run copies all signature rows of the
// packet, or none when it has no signatures.
constexpr const char* kCopySignatures =
    "INSERT INTO signdocrecords (id,documentdata,signdata,fuid,uniquenumber,documenttype,state,flag,senderid,beginstate,"
    "createruser,createdate,prevdata, binarydocdataref,formattype,compressionflags) SELECT null,sdr.documentdata,"
    "sdr.signdata,?,sdr.uniquenumber,sdr.documenttype,sdr.state,sdr.flag,sdr.senderid,sdr.beginstate,sdr.createruser,null,"
    "sdr.prevdata, sdr.binarydocdataref,sdr.formattype,sdr.compressionflags FROM signdocrecords sdr WHERE sdr.fuid = ?";

// A generator is not wound back by a rollback, so a failed copy leaves a gap in the numbers but no
// ID is handed out twice.
int32_t NextSharedID(IQueryManager& queries) {
  TStaticSet value;
  queries.FetchInto("select Gen_Id(G_Shared, 1) from Single", {}, value);
  return static_cast<int32_t>(value.Fields(0).AsInteger());
}

// Undoes the innermost bracket and closes it; a failure there is not the one to report.
void Abandon(IQueryManager& queries) noexcept {
  // This runs inside catch blocks that rethrow afterwards; an exception leaving a noexcept
  // function would end the process.
  try {
    queries.RollBack();
    queries.EndUpdates();
  } catch (...) {
  }
}

// The two field references are taken once and follow the cursor of links. With target 7 and
// packets 10 and 11, new IDs such as 501 and 502 give the links (7, 501) and (7, 502).
void CopyLinks(IQueryManager& main, IQueryManager& signatures, TStaticSet& links, int32_t targetID) {
  TField& packet = links.FieldByName("CHILDID");
  TField& link = links.FieldByName("ID");
  for (links.First(); !links.Eof(); links.Next()) {
    const Variant sourcePacket(static_cast<int32_t>(packet.AsInteger()));
    const Variant newPacket(NextSharedID(main));
    main.Execute(kCopyPacket, {newPacket, sourcePacket});
    main.Execute(kCopyLink, {Variant(targetID), newPacket, Variant(static_cast<int32_t>(link.AsInteger()))});
    signatures.Execute(kCopySignatures, {newPacket, sourcePacket});
  }
}

}  // namespace

void TCopyAttachFile::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИДДокументаИсточника", "ИДДокументаПриемника"});
  const int32_t sourceID = params->Get_AsInteger("ИДДокументаИсточника");
  const int32_t targetID = params->Get_AsInteger("ИДДокументаПриемника");
  ComPtr<IQueryManager> main = MainQueryManager(ClassName());
  TStaticSet links;
  ReadAttachedFileLinks(*main, sourceID, links);
  if (links.IsEmpty()) return;

  // The account is read and the connection made before any bracket opens, so a failure here leaves
  // nothing to undo.
  ComPtr<IQueryManager> signatures =
      ConnectSignatureDatabase(SignatureConnectionLines(ReadSignatureAccount(ClassName(), GetProjectServer().Get())));
  main->BeginUpdates();
  try {
    signatures->BeginUpdates();
  } catch (...) {
    // Only the main bracket is open at this point, so only that one is undone.
    Abandon(*main);
    throw;
  }
  try {
    CopyLinks(*main, *signatures, links, targetID);
    // A refused commit is reported by the return value; raising it as an exception sends it
    // through the same rollback of both databases.
    if (!signatures->EndUpdates()) throw EBaseException(ClassName(), "Изменения базы ЭЦП не сохранены", "Perform");
  } catch (...) {
    Abandon(*signatures);
    Abandon(*main);
    throw;
  }
  main->EndUpdates();
}

}  // namespace mv
