/*
 * Serves enumeration value tables through the object factory. Creation by name reads the
 * enumeration store of the layers manager, while the list of supported names comes from the
 * metadata layer, so the two go through different parts of the same manager.
 */
#include "registers/uLayerEnums.h"

#include "engine/fields/uEnumStore.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

namespace {

// For creation, which cannot go on without a manager; the listing of names looks the manager up
// itself and tolerates its absence.
ComPtr<ILayersManager> RequireManager() {
  ComPtr<ILayersManager> manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EBaseException("TEnumsFactory", "Перечисления недоступны: менеджер слоёв не запущен", "CreateObject");
  return manager;
}

}  // namespace

ComPtr<IUnknown> TEnumsFactory::CreateObject(const std::string& name) {
  std::unique_ptr<TStaticSet> values = RequireManager()->GetEnumStore().GetEnumValuesByName(name);
  // The table moves into the adapter, which then owns it; nothing here keeps a reference.
  return ComPtr<IUnknown>(GetOwningDataSetAdapter(nullptr, std::move(values)));
}

bool TEnumsFactory::CreateObjectGetItf(const std::string&, const GUID&, ComPtr<IUnknown>&, IParamValues*) {
  throw ENotImplemented(ClassName(), "Не реализовано", "CreateObjectGetItf");
}

std::vector<std::string> TEnumsFactory::GetSupportedClassNames() {
  std::vector<std::string> names = TDynamicObjectFactory::GetSupportedClassNames();
  ComPtr<ILayersManager> manager = CreateObjectAs<ILayersManager>("TLayersManager");
  // Without a manager or the metadata layer the base factory's names are still returned, not an
  // error.
  if (!manager || manager->GetLayerID(MetadataLayerName(), false) == -1) return names;
  ComPtr<ILayerEntityList> list = manager->GetSystemEntityManager()->GetEntityList(MetadataLayerName());
  for (int32_t i = 0; i < list->Size(); ++i)
    if (auto entity = QueryAs<IEntity>(list->Get(i))) names.push_back(entity->Get_AttributeValue(NameFieldName()).AsString());
  return names;
}

void RegisterLayerEnumsFactory() {
  ObjectFactory()->RegisterFactory(kLayerEnumsFactoryName, MakeCom<TEnumsFactory>(), "Перечисления");
}

}  // namespace mv
