/*
 * Reads and writes attributes of several layers' current records through one entity. Each access
 * resolves its path afresh, from detail name to layer stub, layer, entity list and current record,
 * and then passes the bare attribute name to that record's entity. Nothing found on the way is
 * cached between calls.
 */
#include "com/uDenormalizedEntity.h"

#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

TDenormalizedEntity::TDenormalizedEntity() : details_(MakeCom<TStringKeyMap>()) {}

Variant TDenormalizedEntity::Get_AttributeValue(const std::string& path) {
  TResolved resolved = ResolveOrRaise(path, "Get_AttributeValue");
  return resolved.entity->Get_AttributeValue(resolved.attribute);
}

void TDenormalizedEntity::Set_AttributeValue(const std::string& path, const Variant& value) {
  TResolved resolved = ResolveOrRaise(path, "Set_AttributeValue");
  resolved.entity->Set_AttributeValue(resolved.attribute, value);
}

ComPtr<IUnknown> TDenormalizedEntity::Get_Metadata() {
  throw ENotImplemented(ClassName(), "Денормализованная сущность не имеет метаданных", "Get_Metadata");
}

bool TDenormalizedEntity::IsNull(const std::string& path) {
  TResolved resolved = ResolveOrRaise(path, "IsNull");
  return resolved.entity->IsNull(resolved.attribute);
}

bool TDenormalizedEntity::HasAttribute(const std::string& path) {
  // Resolve raises for a closed layer and the record itself may raise, so both are caught here.
  try {
    TResolved resolved = Resolve(path, "HasAttribute");
    return resolved.entity && resolved.entity->HasAttribute(resolved.attribute);
  } catch (const std::exception&) {
    return false;  // a question, never a failure: a detail gone or unreadable has no attribute
  }
}

void TDenormalizedEntity::AddEntity(const std::string& detailName, ILayer& layer) {
  // Only the stub is stored, so joining a layer does not keep it alive.
  details_->Put(detailName, layer.GetLayerStub());
}

TDenormalizedEntity::TResolved TDenormalizedEntity::Resolve(const std::string& path, const char* method) {
  // Cuts at the last point: in "a.b.c" it is at 3, giving detail "a.b" and attribute "c". ".c" and
  // "a." lack one half and give an empty result.
  const size_t point = path.rfind('.');
  if (point == std::string::npos || point == 0 || point + 1 == path.size()) return {};
  const std::string detail = path.substr(0, point);
  auto stub = QueryAs<ILayerStub>(details_->Get(detail).Get());
  if (!stub) return {};
  // A finalized stub is not asked for its layer; both that and a stub without a layer end in the
  // error below.
  ComPtr<ILayer> layer = stub->Finalized() ? ComPtr<ILayer>() : stub->GetStubLayer();
  if (!layer) throw EBaseException(ClassName(), "Слой детализации \"" + detail + "\" уже закрыт", method);
  auto records = QueryAs<ILayerEntityListEx>(layer->GetEntityList().Get());
  return {records ? records->GetCurrentEntity() : ComPtr<IEntity>(), path.substr(point + 1)};
}

// What it returns has a non-empty entity, so callers use it without a check of their own.
TDenormalizedEntity::TResolved TDenormalizedEntity::ResolveOrRaise(const std::string& path, const char* method) {
  TResolved resolved = Resolve(path, method);
  if (!resolved.entity)
    throw EBaseException(ClassName(), "Не удалось получить значение атрибута " + path, "Get_AttributeValue");
  return resolved;
}

}  // namespace mv
