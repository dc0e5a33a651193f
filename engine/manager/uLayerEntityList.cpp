/*
 * Serves a layer's records as entities, creating an adapter only when its record is first asked
 * for. Lookups, filters, ranges and indexed access share one pattern: they move the data set's
 * cursor, then GetCurrentEntity answers the adapter whose handle sits in the record's index
 * column, or makes one and stores it there. The column's own reference is dropped by
 * ReleaseCurrentEntity, which the refresh controller calls before a post or deletion and Clear
 * calls while walking the data. Initialize has to run before the other calls, because it resolves
 * that column.
 */
#include "engine/manager/uLayerEntityList.h"

#include "engine/layer/uLayerEvents.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {
constexpr const char* kSender = "TLayerEntityList";
constexpr const char* kIndexColumn = "$EntityIndex";

// Drops the adapter of the record the layer is about to post again or delete.
class TRefreshRecordInEntityList : public ComImplements<TBaseObject, IController> {
 public:
  explicit TRefreshRecordInEntityList(TLayerEntityList& list) : list_(&list) {}
  void Execute(IParamValues*) override {
    list_->ReleaseCurrentEntity();
    list_->NoteRecordRefreshed();
  }

 private:
  TLayerEntityList* list_;  // the list owns the controller and disconnects it when finalized
};

// Runs `walk` with the data filtered by `filter`; filtering is off and the text empty afterwards.
template <class Walk>
void WithFilter(TStaticSet& data, const std::string& filter, Walk walk) {
  try {
    data.SetFilter(filter);
    data.SetFiltered(true);
    walk();
  } catch (...) {
    // The same clean-up on the failing path: an exception from the filter or the walk must not
    // leave the layer's data filtered for its next reader.
    data.SetFiltered(false);
    data.SetFilter("");
    throw;
  }
  data.SetFiltered(false);
  data.SetFilter("");
}
}  // namespace

TLayerEntityList::TLayerEntityList(ILayer& layer) : layer_(&layer), dataset_(layer.GetData()) {
  if (!dataset_) throw EBaseException(kSender, "TLayerEntityList.Create: у слоя нет набора данных", "Create");
}

void TLayerEntityList::Initialize() {
  // Resolved before the controller is connected, since the release it triggers reads this sector.
  indexSector_ = dataset_->SectorByName(kIndexColumn);
  InitIndex(layer_->GetDescription()->Get_Alias());
  refreshController_ = MakeCom<TRefreshRecordInEntityList>(*this);
  layer_->ConnectController(LayerEvent::BeforePost, refreshController_);
  layer_->ConnectController(LayerEvent::BeforeDelete, refreshController_);
  changeCount_ = 0;
}

ComPtr<TRecordAdapter> TLayerEntityList::MakeItem(RecBuf buffer) { return MakeCom<TRecordAdapter>(*this, buffer); }

void TLayerEntityList::InitIndex(const std::string&) {}

int32_t TLayerEntityList::Size() { return dataset_->RecordCount(); }

ComPtr<IUnknown> TLayerEntityList::Get(int32_t index) {
  if (index < 0 || index >= Size())
    throw EIndexOutOfBoundsException(kSender, "Индекс " + std::to_string(index) + " вне границ списка", "Get");
  // List indexes start at 0 and record numbers at 1, so index 0 moves the cursor to record 1. The
  // cursor stays there after the call.
  dataset_->SetRecNo(index + 1);
  return GetCurrentEntity();
}

void TLayerEntityList::Delete(int32_t index) {
  if (index < 0 || index >= Size()) return;
  dataset_->SetRecNo(index + 1);
  dataset_->Delete();
}

void TLayerEntityList::Add(ComPtr<IUnknown>) {
  throw EBaseException(kSender, "TLayerEntityList.Insert: метод не реализован", "Insert");
}

void TLayerEntityList::Set(int32_t, ComPtr<IUnknown>) {
  throw EBaseException(kSender, "TLayerEntityList.Replace: метод не реализован", "Replace");
}

void TLayerEntityList::Clear() {
  if (dataset_ && dataset_->Active()) {
    // Filter and range are lifted first, because the walk sees only visible records and a hidden
    // one would keep its adapter and the column's reference to it.
    if (dataset_->Filtered()) dataset_->SetFiltered(false);
    dataset_->CancelRange();
    for (dataset_->First(); !dataset_->Eof(); dataset_->Next()) ReleaseCurrentEntity();
    dataset_->Clear();
  }
  ++changeCount_;
}

void TLayerEntityList::Finalize() {
  if (finalized_) return;
  // Done while the controller is still connected; finalized_ is set last, so a call that throws
  // midway can be repeated.
  Clear();
  if (refreshController_) {
    layer_->DisconnectController(LayerEvent::BeforePost, refreshController_.Get());
    layer_->DisconnectController(LayerEvent::BeforeDelete, refreshController_.Get());
    refreshController_.Reset();
  }
  TAbstractList::Finalize();
  finalized_ = true;
}

ComPtr<IEntity> TLayerEntityList::GetCurrentEntity() {
  const RecBuf record = dataset_->ActiveBuffer();
  if (record == kNoBuffer) return {};
  // A handle that no longer resolves to an adapter falls through to making a new one, whose handle
  // overwrites it.
  if (!indexSector_.IsNull(record))
    if (auto* adapter = ResolveHandleAs<TRecordAdapter>(indexSector_.AsInteger(record)))
      return ComPtr<IEntity>(adapter);
  ComPtr<TRecordAdapter> adapter = MakeItem(kNoBuffer);
  indexSector_.SetInteger(record, adapter->ObjectHandle());
  adapter->AddRef();  // the index column's reference, dropped by ReleaseCurrentEntity
  return ComPtr<IEntity>(adapter);
}

void TLayerEntityList::ReleaseCurrentEntity() {
  if (!dataset_ || dataset_->State() == DataSetState::Insert) return;
  const RecBuf record = dataset_->ActiveBuffer();
  if (record == kNoBuffer || indexSector_.IsNull(record)) return;
  auto* adapter = ResolveHandleAs<TRecordAdapter>(indexSector_.AsInteger(record));
  // The handle is cleared before Finalize, so a request made meanwhile cannot find the adapter
  // being torn down. Finalize runs even if callers still hold the adapter; they are left with a
  // finalized object.
  indexSector_.Clear(record);
  if (!adapter) return;
  adapter->Finalize();
  adapter->Release();
}

// The handle of this adapter is not written to the index column, so GetCurrentEntity will not
// answer it and LocateEntity will not find it.
ComPtr<IEntity> TLayerEntityList::CreateEntity(RecBuf buffer) { return ComPtr<IEntity>(MakeItem(buffer)); }

bool TLayerEntityList::LocateEntity(IEntity* entity) {
  if (!entity) return false;
  auto* object = dynamic_cast<ComObjectRoot*>(entity);
  if (!object) return false;
  return dataset_->Locate(kIndexColumn, Variant(int32_t{object->ObjectHandle()}));
}

bool TLayerEntityList::AnswerAs(const GUID& iid, ComPtr<IUnknown>& result) {
  ComPtr<IEntity> entity = GetCurrentEntity();
  // The record was found, so a missing interface raises instead of answering false; false from the
  // callers means no matching record. The interface is only checked here: result receives the
  // entity itself.
  if (!entity || !Supports(entity.Get(), iid))
    throw EBaseException(kSender, "TLayerEntityList.FindByKey: Запрашиваемый интерфейс не поддерживается объектом",
                         "FindByKey");
  result = entity;
  return true;
}

bool TLayerEntityList::FindByKey(const std::vector<Variant>& keyValues, const GUID& iid, ComPtr<IUnknown>& result) {
  result.Reset();
  return dataset_->FindKey(keyValues) && AnswerAs(iid, result);
}

bool TLayerEntityList::FindByKeyFields(const std::string& keyFields, const Variant& keyValues, const GUID& iid,
                                       ComPtr<IUnknown>& result) {
  result.Reset();
  return dataset_->Locate(keyFields, keyValues, LocateOptions{.caseInsensitive = true}) && AnswerAs(iid, result);
}

ComPtr<IList> TLayerEntityList::GetByFilter(const std::string& filter) {
  auto result = MakeCom<TArrayList>();
  WithFilter(*dataset_, filter, [&] {
    for (dataset_->First(); !dataset_->Eof(); dataset_->Next()) result->Add(GetCurrentEntity());
  });
  return result;
}

ComPtr<IList> TLayerEntityList::GetByRange(const std::vector<Variant>& keyValues) {
  auto result = MakeCom<TArrayList>();
  TRangeGuard range(*dataset_);
  dataset_->SetScope(keyValues);
  for (dataset_->First(); !dataset_->Eof(); dataset_->Next()) result->Add(GetCurrentEntity());
  return result;
}

bool TLayerEntityList::IsFieldRequired(const std::string& fieldName) {
  return layer_->GetDescription()->Fields()->FindByName(fieldName)->Get_Required() != 0;
}

ComPtr<ILayersEntityManager> TLayerEntityList::GetDataManager() {
  return QueryAs<ILayersEntityManager>(layer_->GetEntityManager());
}

// --- indexed lists ---

void TIndexedLayerEntityList::InitIndex(const std::string&) {
  ComPtr<ILayerFieldsDescription> fields = GetLayer()->GetDescription()->Fields();
  std::string names;
  for (fields->First(); !fields->Eof(); fields->Next())
    if (fields->Get_FieldRole() == FieldRole::Key) names += fields->Get_FieldName() + ";";
  // Cuts the last separator: key fields A and B give "A;B;" and then "A;B". Without key fields the
  // text stays empty and is passed on as it is.
  if (!names.empty()) names.pop_back();
  DataSet().SetIndexFieldNames(names);
}

void TIDIndexedLayerEntityList::InitIndex(const std::string& alias) {
  TLayerEntityList::InitIndex(alias);
  idSector_ = DataSet().SectorByName("ИД");
  DataSet().SetIndexFieldNames("ИД");
}

}  // namespace mv
