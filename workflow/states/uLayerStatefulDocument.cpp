#include "workflow/states/uLayerStatefulDocument.h"

#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/zelmar5/uFieldWriteGuard.h"

namespace mv {

namespace {

TStaticSet& DataOf(ILayer& layer) {
  TStaticSet* data = layer.GetData();
  if (!data) throw EBaseException("TLayerStatefulDocument", "У слоя нет набора данных", "Create");
  return *data;
}

// Switches a dataset's record events and bound controls off while it lives.
class TQuietWalk {
 public:
  explicit TQuietWalk(TStaticSet& data) : data_(data) {
    for (int kind : kKinds) data_.DisableEvents(kind);
    data_.DisableControls();
  }
  ~TQuietWalk() {
    data_.EnableControls();
    for (int kind : kKinds) data_.EnableEvents(kind);
  }
  TQuietWalk(const TQuietWalk&) = delete;
  TQuietWalk& operator=(const TQuietWalk&) = delete;

 private:
  // The cursor's moves too: a layer follows them with its details and record events.
  static constexpr int kKinds[] = {SetEvents::CursorMove, SetEvents::Actions, SetEvents::Notifications};
  TStaticSet& data_;
};

}  // namespace

TLayerStatefulDocument::TLayerStatefulDocument(const std::string& stateField, ComPtr<ILayer> layer)
    : ComImplements(DataOf(*layer), kNoBuffer),
      layer_(std::move(layer)),
      stateSector_(DataSet().SectorByName(stateField)),
      stateField_(&DataSet().FieldByName(stateField)),
      bookmark_(DataSet().GetBookmark()),
      recNo_(DataSet().RecNo()) {}

int32_t TLayerStatefulDocument::GetStateCode() {
  const RecBuf record = GetRecordBuffer();
  if (record == kNoBuffer || stateSector_.IsNull(record)) return -1;
  return static_cast<int32_t>(stateSector_.AsInteger(record));
}

void TLayerStatefulDocument::SetStateCode(int32_t code) {
  TStaticSet& data = DataSet();
  const Variant ownID = Get_AttributeValue("ID");
  if (data.FieldByName("ID").AsString() != ownID.AsString()) {
    data.BeginUpdate();
    try {
      if (!GoToRecord(data, ownID))
        throw EBaseException(ClassName(),
                             "Не удалось перейти к записи [ID=" + ownID.AsString() + "] для изменения состояния",
                             "SetStateCode");
      data.Edit();
      WriteState(code);
      data.Post();
    } catch (...) {
      if (data.State() == DataSetState::Edit) data.Cancel();
      data.EndUpdate();
      throw;
    }
    data.EndUpdate();
    return;
  }
  const DataSetState state = data.State();
  if (state != DataSetState::Edit && state != DataSetState::Insert && state != DataSetState::SetKey) data.Edit();
  WriteState(code);
  // A record being inserted keeps its new state unposted, for its inserter to post.
  if (data.State() != DataSetState::Insert) data.Post();
}

// The state field is a system field: users may not edit it, the workflow does.
void TLayerStatefulDocument::WriteState(int32_t code) {
  TFieldWriteGuard writable(*stateField_);
  stateField_->SetAsInteger(code);
}

// Straight to the record when it still stands where it stood (moving many documents must not
// search the dataset for each), else by its "ID".
bool TLayerStatefulDocument::GoToRecord(TStaticSet& data, const Variant& id) {
  const auto& view = data.ViewRecords();
  const TRelation& relation = data.Relation();
  if (recNo_ > 0 && static_cast<size_t>(recNo_) <= view.size() && view[static_cast<size_t>(recNo_ - 1)] == bookmark_.record &&
      relation.IsRecord(bookmark_.record) && relation.Generation(bookmark_.record) == bookmark_.generation) {
    data.SetRecNo(recNo_);
    return true;
  }
  return data.Locate("ID", id);
}

std::string TLayerStatefulDocument::GetDocumentType() { return layer_->GetDescription()->Get_Alias(); }

std::string StateFieldName(const std::string&, IStateWorkflow*) { return kDocStateField; }

ComPtr<IStatefulDocument> GetLayerStatefulDocument(ILayer* layer, IStateWorkflow* workflow) {
  const std::string field = StateFieldName(layer->GetDescription()->Get_Alias(), workflow);
  return MakeCom<TLayerStatefulDocument>(field, ComPtr<ILayer>(layer)).As<IStatefulDocument>();
}

ComPtr<IList> GetAllLayerStatefulDocuments(ILayer* layer, IStateWorkflow* workflow) {
  const std::string field = StateFieldName(layer->GetDescription()->Get_Alias(), workflow);
  TStaticSet& data = DataOf(*layer);
  auto documents = MakeCom<TArrayList>();
  TQuietWalk quiet(data);
  for (data.First(); !data.Eof(); data.Next())
    documents->Add(MakeCom<TLayerStatefulDocument>(field, ComPtr<ILayer>(layer)).As<IStatefulDocument>());
  return documents;
}

}  // namespace mv
