/*
 * Answers questions about the views of a document interface from a dataset that holds one record
 * per view. The getters share that dataset's cursor: each goes through GotoId, which puts it on
 * the asked record, then reads a field bound in the constructor. GetDetails and GetChildCount
 * select a record's children by a range on the index set in the constructor, and drop the range
 * again because GotoId has to search the whole set.
 */
#include "metaeditors/documents/uInterfaceStruct.h"

#include "metaeditors/documents/uHostInterfaces.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv::documents {

namespace {

constexpr const char* kSender = "TInterfaceStruct";

// Null reads as 0, which is also the root's Id, so code that must tell them apart checks IsNull
// itself.
int32_t IntOf(TField& field) { return field.IsNull() ? 0 : static_cast<int32_t>(field.AsInteger()); }

}  // namespace

TInterfaceStruct::TInterfaceStruct(IUnknown* project, TStaticSet& structure)
    : set_(structure),
      handBooks_(RequireInterface<IHandBookCollection>(project, kSender, "Create", "IHandbookCollection")),
      id_(structure.FieldByName("ID")),
      guid_(structure.FieldByName("GUID")),
      name_(structure.FieldByName("Name")),
      detailCount_(structure.FieldByName("DetailCount")),
      interface_(structure.FieldByName("Interface")),
      detailPosition_(structure.FieldByName("DetailPosition")),
      captionId_(structure.FieldByName("CaptionID")),
      masterField_(structure.FieldByName("MasterField")),
      detailField_(structure.FieldByName("DetailField")),
      stateDetNumber_(structure.FieldByName("State_DetNumber")) {
  // SetScope with one value selects the children of one caption by the first field; the second
  // keeps them in position order.
  set_.SetIndexFieldNames("CaptionId;DetailPosition");
}

void TInterfaceStruct::GotoId(int32_t id) {
  // The null check keeps a record without an ID from passing for the root.
  if (!set_.IsEmpty() && IntOf(id_) == id && !id_.IsNull()) return;
  if (!set_.Locate("ID", Variant(id)))
    throw EBaseException(kSender, "Не удалось найти детализацию с Id = " + std::to_string(id), "GotoId");
}

std::string TInterfaceStruct::GetGUID(int32_t id) {
  GotoId(id);
  return guid_.AsString();
}

std::string TInterfaceStruct::GetName(int32_t id) {
  GotoId(id);
  return name_.AsString();
}

int32_t TInterfaceStruct::GetDetailCount(int32_t id) {
  GotoId(id);
  return IntOf(detailCount_);
}

std::string TInterfaceStruct::GetInterface(int32_t id) {
  GotoId(id);
  return interface_.AsString();
}

int32_t TInterfaceStruct::GetCaptionId(int32_t id) {
  GotoId(id);
  return IntOf(captionId_);
}

std::string TInterfaceStruct::GetMasterField(int32_t id) {
  GotoId(id);
  return masterField_.AsString();
}

std::string TInterfaceStruct::GetDetailField(int32_t id) {
  GotoId(id);
  return detailField_.AsString();
}

int32_t TInterfaceStruct::GetStateDetNumber(int32_t id) {
  GotoId(id);
  return IntOf(stateDetNumber_);
}

std::vector<int32_t> TInterfaceStruct::GetDetails(int32_t id) {
  // Read before the range is set, because GotoId could not find the parent among its children.
  const int32_t declared = GetDetailCount(id);
  std::vector<int32_t> details;
  set_.SetScope({Variant(id)});
  try {
    // With 2 declared and 3 children the third is left out; with 3 declared and 2 found the check
    // below raises.
    for (set_.First(); !set_.Eof() && static_cast<int32_t>(details.size()) < declared; set_.Next())
      details.push_back(IntOf(id_));
  } catch (...) {
    set_.CancelRange();
    throw;
  }
  set_.CancelRange();
  if (static_cast<int32_t>(details.size()) < declared)
    throw EBaseException(kSender,
                         "Ошибка в описании структуры интерфейса: у детализации с Id = " + std::to_string(id) + " указано " +
                             std::to_string(declared) + " детализаций, найдено " + std::to_string(details.size()),
                         "GetDetails");
  return details;
}

int32_t TInterfaceStruct::GetChildCount(int32_t id) {
  // The range can move the cursor, so the current record is kept and restored. Unlike GetDetails,
  // the count ignores DetailCount.
  const TBookmark kept = set_.GetBookmark();
  set_.SetScope({Variant(id)});
  const int32_t count = set_.RecordCount();
  set_.CancelRange();
  if (set_.BookmarkValid(kept)) set_.GotoBookmark(kept);
  return count;
}

}  // namespace mv::documents
