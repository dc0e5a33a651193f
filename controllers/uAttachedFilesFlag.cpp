/*
 * Works out the "AttachedFiles" flag from the link records, for a whole layer with one query or
 * for the current record with a query bound to its ID. Both ways share one link-type condition and
 * get their query manager from MainQueryManager, which raises rather than return an empty pointer.
 */
#include "controllers/uAttachedFilesFlag.h"

#include "controllers/uControllerParams.h"
#include "engine/layer/uLayerRecordFrame.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {

constexpr const char* kAttachedFileLinkTypes =
    "lr.linktyperef in (select lt.id from linktype lt where (lt.parentdoccls = 439900) and (lt.childdoccls = 490200))";

}  // namespace

ComPtr<IQueryManager> MainQueryManager(const std::string& sender) {
  ComPtr<IQueryManager> queries = RequiredLayersManager(sender)->GetQueryManager();
  if (!queries) throw EBaseException(sender, sender + ".Perform: менеджер слоёв не создан", "Perform");
  return queries;
}

void ReadAttachedFileLinks(IQueryManager& queries, int32_t documentID, TStaticSet& target) {
  queries.FetchInto(std::string("select lr.* from LinkRecords lr where ") + kAttachedFileLinkTypes + " and lr.parentid = ?",
                    {Variant(documentID)}, target);
}

void TSetAttachedFilesValueForLayer::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  TStaticSet documents;
  // The read comes before the data is touched, so an exception here leaves the old flags in place.
  MainQueryManager(ClassName())
      ->FetchInto(std::string("select lr.PARENTID, 1 CNST from LinkRecords lr where ") + kAttachedFileLinkTypes, {},
                  documents);
  TStaticSet& data = *layer->GetData();
  // The update below reaches just the records with a link, so the flags are cleared first;
  // otherwise a document whose last file was removed would keep its 1.
  data.GroupData(nullptr, "AttachedFiles = 0");
  // A document with two links comes as two rows with the same PARENTID; both write CNST, which is
  // 1, so duplicates do no harm.
  data.GroupData(&documents, "insert=false;default=false;update=true;keys=ID;ID=PARENTID;AttachedFiles=CNST");
}

void TSetAttachedFilesValueForRecord::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  TStaticSet& data = *layer->GetData();
  TField* flag = data.FindField("AttachedFiles");
  TField* id = data.FindField("ID");
  if (!flag || !id || flag->IsNull() || id->IsNull()) return;
  TStaticSet links;
  ReadAttachedFileLinks(*MainQueryManager(ClassName()), static_cast<int32_t>(id->AsInteger()), links);
  // An edit the caller has opened must not be posted here, so Edit and Post are used as a pair or
  // not at all.
  const bool editing = data.State() == DataSetState::Edit || data.State() == DataSetState::Insert;
  if (!editing) data.Edit();
  WriteFieldValue(*flag, Variant(links.IsEmpty() ? 0 : 1));
  if (!editing) data.Post();
}

}  // namespace mv
