/*
 * Turns the rows of a metadata layer into named objects. Each operation asks SystemEntityManager
 * for the manager again, takes the layer's list from it and walks or searches that list by the
 * name column. TMetadataRowObjectFactory checks its registered children first, builds from a row
 * only when none matches, and keeps no built object for the next request.
 */
#include "engine/components/uMetadataRowFactory.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

ComPtr<ILayersEntityManager> SystemEntityManager(const std::string& sender, const char* method) {
  auto manager = CreateObjectAs<ILayersEntityManager>("LayersEntityManager");
  if (!manager) throw EBaseException(sender, "Не могу получить EntityManager", method);
  return manager;
}

std::vector<std::string> MetadataRowNames(const std::string& layerName, const std::string& nameField,
                                          const std::string& sender) {
  std::vector<std::string> names;
  ComPtr<ILayerEntityList> rows = SystemEntityManager(sender, "GetSupportedClassNames")->GetEntityList(layerName);
  for (int32_t i = 0; i < rows->Size(); ++i)
    names.push_back(QueryAs<IEntity>(rows->Get(i))->Get_AttributeValue(nameField).AsString());
  return names;
}

std::vector<std::string> TMetadataRowFactory::GetSupportedClassNames() {
  std::vector<std::string> names = TDynamicObjectFactory::GetSupportedClassNames();
  // Names are appended without a duplicate check, so a name that is both registered and present as
  // a row is listed twice.
  for (std::string& name : MetadataRowNames(layerName_, nameField_, ClassName())) names.push_back(std::move(name));
  return names;
}

bool TMetadataRowFactory::FindRow(const std::string& name, const GUID& iid, ComPtr<IUnknown>& row) {
  return SystemEntityManager(ClassName(), "FindRow")->GetEntityList(layerName_)->FindByKeyFields(nameField_, Variant(name), iid, row);
}

bool TMetadataRowFactory::GuardedRowLookup(const std::function<bool()>& lookup) {
  // One flag per thread, shared by all factories that use this guard: a lookup running in one of
  // them also makes a nested lookup in another answer false.
  static thread_local bool lookingUp = false;
  if (lookingUp) return false;
  lookingUp = true;
  try {
    const bool found = lookup();
    lookingUp = false;
    return found;
  } catch (...) {
    // Without this reset a single failed lookup would make each later one on the thread answer
    // false.
    lookingUp = false;
    throw;
  }
}

ComPtr<IUnknown> TMetadataRowObjectFactory::BuildNamed(const std::string& name) {
  ComPtr<IUnknown> row;
  if (!FindRow(name, IObject::IID, row)) return {};
  return Build(row.Get());
}

ComPtr<IObjectFactory> TMetadataRowObjectFactory::GetChild(const std::string& name) {
  if (auto registered = FindChild(name)) return registered;
  auto object = BuildNamed(name);
  if (!object) throw EBaseException(ClassName(), missingPrefix_ + name + " отсутствует", "GetChild");
  return MakeCom<TSingletoneBasedFactory>(object);
}

bool TMetadataRowObjectFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                                   IParamValues* params) {
  if (FindChild(name)) return TMetadataRowFactory::CreateObjectGetItf(name, iid, object, params);
  auto built = BuildNamed(name);
  // A missing row ends here as false before any factory is made, while GetChild raises for it.
  return built && MakeCom<TSingletoneBasedFactory>(built)->CreateObjectGetItf(name, iid, object, params);
}

}  // namespace mv
