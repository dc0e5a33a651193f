#include "engine/components/uMetadataRowFactory.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

ComPtr<ILayersEntityManager> SystemEntityManager(const std::string& sender, const char* method) {
  auto manager = CreateObjectAs<ILayersEntityManager>("LayersEntityManager");
  if (!manager) throw EBaseException(sender, "Не могу получить EntityManager", method);
  return manager;
}

std::vector<std::string> TMetadataRowFactory::GetSupportedClassNames() {
  std::vector<std::string> names = TDynamicObjectFactory::GetSupportedClassNames();
  ComPtr<ILayerEntityList> rows = SystemEntityManager(ClassName(), "GetSupportedClassNames")->GetEntityList(layerName_);
  for (int32_t i = 0; i < rows->Size(); ++i)
    names.push_back(QueryAs<IEntity>(rows->Get(i))->Get_AttributeValue(nameField_).AsString());
  return names;
}

bool TMetadataRowFactory::FindRow(const std::string& name, const GUID& iid, ComPtr<IUnknown>& row) {
  return SystemEntityManager(ClassName(), "FindRow")->GetEntityList(layerName_)->FindByKeyFields(nameField_, Variant(name), iid, row);
}

bool TMetadataRowFactory::GuardedRowLookup(const std::function<bool()>& lookup) {
  static thread_local bool lookingUp = false;
  if (lookingUp) return false;
  lookingUp = true;
  try {
    const bool found = lookup();
    lookingUp = false;
    return found;
  } catch (...) {
    lookingUp = false;
    throw;
  }
}

}  // namespace mv
