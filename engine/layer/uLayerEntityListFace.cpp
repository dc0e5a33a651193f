// The layer as a list of its entities: every operation of the list family goes to the layer's
// entity list, made on first use (TLayer::GetEntityList).

#include "engine/layer/uLayer.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

// Queries the list for its extended interface through a local pointer and returns a bare
// reference. That pointer lets go of its count on return, so the reference holds only while the
// layer keeps the list; the methods below use it within one call and never store it. An object
// without the interface raises EBaseException.
ILayerEntityListEx& TLayer::EntityList() {
  auto list = QueryAs<ILayerEntityListEx>(GetEntityList().Get());
  if (!list) throw EBaseException("TLayer", "TLayer: список сущностей слоя недоступен", "GetEntityList");
  return *list;  // kept by the layer until it is finalized
}

// Each operation asks for the list again, so even Size or IsEmpty can be the call that makes it,
// and each can raise the error of EntityList.
void TLayer::Add(ComPtr<IUnknown> item) { EntityList().Add(std::move(item)); }
void TLayer::AddAll(IList* items) { EntityList().AddAll(items); }
// The index goes on unchecked: its range, and what a bad one does, are for the list to decide.
ComPtr<IUnknown> TLayer::Get(int32_t index) { return EntityList().Get(index); }
void TLayer::Set(int32_t index, ComPtr<IUnknown> item) { EntityList().Set(index, std::move(item)); }
void TLayer::Delete(int32_t index) { EntityList().Delete(index); }
int32_t TLayer::IndexOf(IUnknown* item) { return EntityList().IndexOf(item); }
int32_t TLayer::Size() { return EntityList().Size(); }
bool TLayer::IsEmpty() { return EntityList().IsEmpty(); }
void TLayer::Clear() { EntityList().Clear(); }
ComPtr<IIterator> TLayer::Iterator() { return EntityList().Iterator(); }

// Both the returned flag and `result` are left as the list gives them.
bool TLayer::FindByKey(const std::vector<Variant>& keyValues, const GUID& iid, ComPtr<IUnknown>& result) {
  return EntityList().FindByKey(keyValues, iid, result);
}
bool TLayer::FindByKeyFields(const std::string& keyFields, const Variant& keyValues, const GUID& iid,
                             ComPtr<IUnknown>& result) {
  return EntityList().FindByKeyFields(keyFields, keyValues, iid, result);
}
ComPtr<IList> TLayer::GetByFilter(const std::string& filter) { return EntityList().GetByFilter(filter); }
ComPtr<IList> TLayer::GetByRange(const std::vector<Variant>& keyValues) { return EntityList().GetByRange(keyValues); }
int32_t TLayer::ChangeCount() { return EntityList().ChangeCount(); }

ComPtr<IEntity> TLayer::CreateEntity(RecBuf buffer) { return EntityList().CreateEntity(buffer); }
bool TLayer::LocateEntity(IEntity* entity) { return EntityList().LocateEntity(entity); }
ComPtr<IEntity> TLayer::GetCurrentEntity() { return EntityList().GetCurrentEntity(); }
bool TLayer::IsFieldRequired(const std::string& fieldName) { return EntityList().IsFieldRequired(fieldName); }

}  // namespace mv
