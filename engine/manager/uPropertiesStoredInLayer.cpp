/*
 * Finds a property's record by key in the list's data and reads or writes its columns through two
 * sectors. InitIndex fetches those sectors, so it must run before a property is read or set.
 */
#include "engine/manager/uPropertiesStoredInLayer.h"

#include "engine/manager/uEntityListFactory.h"

namespace mv {

void TPropertiesStoredInLayer::InitIndex(const std::string& alias) {
  TIndexedLayerEntityList::InitIndex(alias);
  key_ = DataSet().SectorByName("Ключ");
  value_ = DataSet().SectorByName("Значение");
}

std::string TPropertiesStoredInLayer::GetPropertyDefault(const std::string& key, const std::string& defaultValue) {
  TStaticSet& data = DataSet();
  if (!data.FindKey({Variant(key)})) return defaultValue;
  return value_.AsString(data.CurrentRecord());
}

void TPropertiesStoredInLayer::SetProperty(const std::string& key, const std::string& value) {
  TStaticSet& data = DataSet();
  if (data.FindKey({Variant(key)})) {
    value_.SetString(data.CurrentRecord(), value);
    return;
  }
  data.Append();
  key_.SetString(data.ActiveBuffer(), key);
  value_.SetString(data.ActiveBuffer(), value);
  data.Post();
  // Post comes first, then the new record's status is put back to Unmodified, so it does not stand
  // as an insert waiting to be saved.
  data.SetUpdateStatus(UpdateStatus::Unmodified);
}

void RegisterPropertiesStoredInLayer() { RegisterEntityListClass<TPropertiesStoredInLayer>("Платформа.Свойства"); }

}  // namespace mv
