/*
 * Reads and writes single dataset records through cached column sectors, and gives the records of
 * an entity list a way to their layer, detail layers and related entities. An attribute read goes
 * through SectorOf to the buffer fixed at construction, whatever record the dataset moves to
 * later; in a list item, a null value sends the read on to the layer. Finalize drops the sectors
 * and the list, after which attribute access raises instead of touching the buffer. The free
 * routines at the end change an entity's record through the manager's list and commit its layer.
 */
#include "engine/manager/uRecordAdapter.h"

#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayerEntityList.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uOrvantaExceptions.h"

namespace mv {

namespace {
constexpr int32_t kReferenceFieldType = 13;
constexpr int32_t kDetailFieldType = 14;

std::string WithoutDoubleAt(std::string text) {
  // The search resumes at the place of the erasure, so a pair formed by the joined halves is found
  // too. "A@@B@@@C" becomes "AB@@@C" and then "AB@C": a single "@" stays.
  for (size_t at = text.find("@@"); at != std::string::npos; at = text.find("@@", at)) text.erase(at, 2);
  return text;
}

[[noreturn]] void RaiseReleased(const std::string& className, const std::string& name) {
  throw EBaseException(className, "Запись уже освобождена: поле \"" + name + "\" не прочитать", "Get_AttributeValue");
}

}  // namespace

// --- TBaseRecordAdapter ---

TBaseRecordAdapter::TBaseRecordAdapter(TStaticSet& dataset, RecBuf buffer)
    : dataset_(&dataset), buffer_(buffer == kNoBuffer ? dataset.ActiveBuffer() : buffer) {}

const TSector& TBaseRecordAdapter::SectorOf(const std::string& name) {
  for (const auto& [cachedName, sector] : sectors_)
    if (SameText(cachedName, name)) return sector;
  // A finalized adapter's data may be gone with its list (a refresh frees the list's layer): it
  // must never be read through.
  if (finalized_) RaiseReleased(ClassName(), name);
  // The relation raises for a name it does not know: nothing is read through an empty sector.
  sectors_.emplace_back(name, dataset_->SectorByName(name));
  // The reference points into the vector: adding another name or finalizing can invalidate it, so
  // callers use it at once and do not keep it.
  return sectors_.back().second;
}

Variant TBaseRecordAdapter::Get_AttributeValue(const std::string& name) { return SectorOf(name).AsVariant(buffer_); }

void TBaseRecordAdapter::Set_AttributeValue(const std::string& name, const Variant& value) {
  SectorOf(name).SetVariant(buffer_, value);
}

bool TBaseRecordAdapter::IsNull(const std::string& name) { return SectorOf(name).IsNull(buffer_); }

bool TBaseRecordAdapter::HasAttribute(const std::string& name) {
  // This path asks the dataset directly, without SectorOf, and so needs its own check.
  if (finalized_) RaiseReleased(ClassName(), name);
  return dataset_->FindField(name) != nullptr;
}

void TBaseRecordAdapter::Finalize() {
  TBaseObject::Finalize();
  // SectorOf answers cached names before it tests finalized_. Were the cache left filled, names
  // already looked up would still be read from the old buffer.
  sectors_.clear();
  finalized_ = true;
}

// --- TRecordAdapter ---

TRecordAdapter::TRecordAdapter(TLayerEntityList& list, RecBuf buffer)
    : ComImplements(list.DataSet(), buffer), list_(&list) {}

void TRecordAdapter::Set_AttributeValue(const std::string& name, const Variant& value) {
  // After Finalize list_ is null, so nothing is marked here and the base call raises.
  if (list_ && GetRecordBuffer() != kNoBuffer) DataSet().Relation().MarkModified(GetRecordBuffer());
  TBaseRecordAdapter::Set_AttributeValue(name, value);
}

void TRecordAdapter::Finalize() {
  TBaseRecordAdapter::Finalize();
  list_ = nullptr;
}

ComPtr<ILayer> TRecordAdapter::GetOwnerLayer() {
  if (!list_) return {};
  // Locating moves the cursor of the list's data to this record, so the caller gets a layer that
  // stands on it. Code walking the same data must expect its position to change.
  list_->LocateEntity(this);
  return list_->GetLayer();
}

Variant TRecordAdapter::Get_AttributeValue(const std::string& name) {
  Variant value = TBaseRecordAdapter::Get_AttributeValue(name);
  // Values that are present return here, without moving the list's cursor or asking the layer for
  // its description.
  if (!value.IsNull()) return value;
  ComPtr<ILayer> layer = GetOwnerLayer();
  if (!layer) return value;
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  if (!fields->Find(name) || fields->Get_FieldType() != kDetailFieldType) return value;
  if (!layer->IsLayerDataClass()) return value;
  const Variant id = Get_AttributeValue("ID");
  // GetDetail is given no record, so the data is first placed on the row with this ID.
  layer->GetData()->Locate("ID", id, LocateOptions{.caseInsensitive = true});
  return Variant(layer->GetDetail(name, false, false));
}

std::string TRecordAdapter::ToString() {
  if (!list_) return TBaseObject::ToString();
  ComPtr<ILayer> layer = list_->GetLayer();
  TStaticSet& data = *layer->GetData();
  data.FieldByName("NaturalKey");  // the layer must carry its natural key
  ComPtr<ILayerDescription> description = layer->GetDescription();
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  std::string text;
  for (const std::string& fieldName : ReadCommaList(description->GetNaturalKeyStoreList())) {
    ILayerFieldsDescription* field = fields->FindByName(fieldName);
    if (field->Get_FieldType() == kReferenceFieldType) {
      // A reference contributes the texts of its key mappings, which only a linked-field handler
      // of the layer's customizer can give; this engine has none for it yet.
      throw EBaseException(ClassName(),
                           "TRecordAdapter.ToString->GetMappingKeysValuesDerefernce: в "
                           "Layer.Customizer.GetLinkedFieldInfo требуется TLinkedFieldInfo",
                           "ToString");
    }
    text += field->Get_DisplayLabel() + "=" + WithoutDoubleAt(data.FieldByName(fieldName).DisplayText()) + ",";
  }
  // Each field adds a trailing comma: labels A and B with values 1 and 2 give "A=1,B=2,", cut to
  // "A=1,B=2". The check is needed because pop_back on an empty string is undefined.
  if (!text.empty()) text.pop_back();
  return text;
}

ComPtr<ILayersEntityManager> TRecordAdapter::EntityManager() {
  ComPtr<ILayersEntityManager> manager = list_ ? list_->GetDataManager() : nullptr;
  if (!manager)
    throw EBaseException(ClassName(), "TRecordAdapter: у записи нет менеджера сущностей", "GetChildEntities");
  return manager;
}

bool TRecordAdapter::IsChildListChanged(const std::string& layerName) {
  return IsEntityListChanged(EntityManager()->GetEntityList(layerName).Get());
}

ComPtr<IList> TRecordAdapter::GetChildEntities(const std::string& layerName, const std::string& keyColumn,
                                               const std::string& value) {
  // With column "Parent", the value "42" gives "Parent=42" and an empty value gives "Parent is
  // null". The value is inserted without quotes.
  const std::string filter = value.empty() ? keyColumn + " is null" : keyColumn + "=" + value;
  return EntityManager()->GetEntityList(layerName)->GetByFilter(filter);
}

ComPtr<IUnknown> TRecordAdapter::ResolveReference(ComPtr<IUnknown>& cache, const std::string& column,
                                                  const std::string& targetLayer, const GUID& iid,
                                                  const char* getterName) {
  // A finalized entity still held by the cache is dropped here, so that the lookup below can fetch
  // its successor.
  if (!IsEntityAlive(cache.Get())) cache.Reset();
  if (!cache && !IsNull(column)) {
    ComPtr<ILayerEntityList> list = EntityManager()->GetEntityList(targetLayer);
    // The base read is used on purpose: it goes straight to the buffer, without the detail-field
    // handling that moves the list's cursor.
    list->FindByKey({Variant(TBaseRecordAdapter::Get_AttributeValue(column).AsInt32())}, iid, cache);
  }
  // Reached with an empty cache both when the column is null and when no entity has the key.
  // Outside a list nothing can declare the column required, so the answer is nil.
  if (!cache && getterName && list_ && list_->IsFieldRequired(column)) throw EUnresolvRef(ClassName(), "", getterName);
  return cache;
}

ComPtr<IList> TRecordAdapter::ChildCollection(ComPtr<IList>& cache, const std::string& layerName,
                                              const std::string& keyColumn) {
  // An empty cache is filled without asking for the change count. While that count stays above
  // zero every call fetches anew, so callers should not expect the same list object twice.
  if (!cache || IsChildListChanged(layerName))
    cache = GetChildEntities(layerName, keyColumn, TBaseRecordAdapter::Get_AttributeValue("ИД").AsString());
  return cache;
}

// --- free routines ---

bool IsEntityAlive(IUnknown* entity) {
  if (!entity) return false;
  auto finalizable = QueryAs<IFinalizable>(entity);
  return !finalizable || !finalizable->Finalized();
}

bool IsEntityListChanged(ILayerEntityList* list) { return list->ChangeCount() > 0; }

namespace {
// The manager's list of `layerName`, standing on the entity's record; empty when it does not hold it.
ComPtr<ILayerEntityListEx> ListStandingOn(IEntity* entity, ILayersEntityManager* manager, const std::string& layerName) {
  // LocateEntity leaves the list's data on the entity's record. Both callers rely on this, as they
  // then act on the current record.
  auto list = QueryAs<ILayerEntityListEx>(manager->GetEntityList(layerName));
  if (!list || !list->LocateEntity(entity)) return {};
  return list;
}

void CommitAndReorder(ILayer& layer) {
  layer.CommitUpdates(false);
  layer.GetData()->CheckDataOrder();
}
}  // namespace

void MarkEntityModified(IEntity* entity, ILayersEntityManager* manager, const std::string& layerName) {
  auto list = ListStandingOn(entity, manager, layerName);
  if (!list) return;
  ComPtr<ILayer> layer = list->GetLayer();
  TStaticSet& data = *layer->GetData();
  // Other statuses are left alone, so a change already pending on the record keeps its kind.
  if (data.GetUpdateStatus() == UpdateStatus::Unmodified) data.SetUpdateStatus(UpdateStatus::Modified);
  CommitAndReorder(*layer);
}

void DeleteEntity(IEntity* entity, ILayersEntityManager* manager, const std::string& layerName) {
  auto list = ListStandingOn(entity, manager, layerName);
  if (!list) return;
  ComPtr<ILayer> layer = list->GetLayer();
  // Delete takes the current record, so the early return above is essential: without a successful
  // locate, some other row would be removed.
  layer->GetData()->Delete();
  CommitAndReorder(*layer);
}

}  // namespace mv
