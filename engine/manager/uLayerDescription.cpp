#include "engine/manager/uLayerDescription.h"
#include "platform/belmaro/uBaseExceptions.h"
namespace mv {
TLayerControlDescription::TLayerControlDescription() : ComImplements(false) {}
void TLayerControlDescription::Set_ControlRef(int32_t value) { throw ENotImplemented("TLayerControlDescription", "Не реализовано", "Set_ControlRef"); }
int32_t TLayerControlDescription::Get_ControlRef() { throw ENotImplemented("TLayerControlDescription", "Не реализовано", "Get_ControlRef"); }
void TLayerControlDescription::PrepareSQL() { throw ENotImplemented("TLayerControlDescription", "Не реализовано", "PrepareSQL"); }
void TLayerControlDescription::Open(int32_t layerId) { throw ENotImplemented("TLayerControlDescription", "Не реализовано", "Open"); }
TLayerDescription::TLayerDescription(bool readOnlyFields) : ComImplements(false) {}
TLayerDescription::TLayerDescription(ILayerDescription* templateDescription, int32_t layerId) : ComImplements(false) {}
TLayerDescription::~TLayerDescription() {}
int32_t TLayerDescription::Get_ID() { throw ENotImplemented("TLayerDescription", "Не реализовано", "Get_ID"); }
std::string TLayerDescription::Get_Name() { throw ENotImplemented("TLayerDescription", "Не реализовано", "Get_Name"); }
int32_t TLayerDescription::Get_LayerType() { throw ENotImplemented("TLayerDescription", "Не реализовано", "Get_LayerType"); }
std::string TLayerDescription::GetTableName() { throw ENotImplemented("TLayerDescription", "Не реализовано", "GetTableName"); }
std::string TLayerDescription::GetDatabaseName() { throw ENotImplemented("TLayerDescription", "Не реализовано", "GetDatabaseName"); }
int32_t TLayerDescription::Get_ReadOnly() { throw ENotImplemented("TLayerDescription", "Не реализовано", "Get_ReadOnly"); }
int32_t TLayerDescription::Get_UseVersions() { throw ENotImplemented("TLayerDescription", "Не реализовано", "Get_UseVersions"); }
std::string TLayerDescription::Get_MacrosName() { throw ENotImplemented("TLayerDescription", "Не реализовано", "Get_MacrosName"); }
int32_t TLayerDescription::Get_FacialAccCls() { throw ENotImplemented("TLayerDescription", "Не реализовано", "Get_FacialAccCls"); }
std::string TLayerDescription::Get_Alias() { throw ENotImplemented("TLayerDescription", "Не реализовано", "Get_Alias"); }
ComPtr<ILayerControlDescription> TLayerDescription::GetControlDescription() { throw ENotImplemented("TLayerDescription", "Не реализовано", "GetControlDescription"); }
std::string TLayerDescription::GetKeyFieldList() { throw ENotImplemented("TLayerDescription", "Не реализовано", "GetKeyFieldList"); }
std::string TLayerDescription::GetDataFieldList() { throw ENotImplemented("TLayerDescription", "Не реализовано", "GetDataFieldList"); }
std::string TLayerDescription::GetGroupMapping(bool withAggregates) { throw ENotImplemented("TLayerDescription", "Не реализовано", "GetGroupMapping"); }
int32_t TLayerDescription::GetDataLayerID() { throw ENotImplemented("TLayerDescription", "Не реализовано", "GetDataLayerID"); }
std::string TLayerDescription::GetBlobText() { throw ENotImplemented("TLayerDescription", "Не реализовано", "GetBlobText"); }
bool TLayerDescription::IsGeneralized() { throw ENotImplemented("TLayerDescription", "Не реализовано", "IsGeneralized"); }
bool TLayerDescription::IsMultiBudget() { throw ENotImplemented("TLayerDescription", "Не реализовано", "IsMultiBudget"); }
void TLayerDescription::Open(int32_t layerId) { throw ENotImplemented("TLayerDescription", "Не реализовано", "Open"); }
ComPtr<ILayerDescription> TLayerDescription::CloneDescription() { throw ENotImplemented("TLayerDescription", "Не реализовано", "CloneDescription"); }
void TLayerDescription::Pump(ILayerDescription* source) { throw ENotImplemented("TLayerDescription", "Не реализовано", "Pump"); }
bool TLayerDescription::IsDefineNaturalKey() { throw ENotImplemented("TLayerDescription", "Не реализовано", "IsDefineNaturalKey"); }
std::string TLayerDescription::GetNaturalKeyList(bool withMarkers) { throw ENotImplemented("TLayerDescription", "Не реализовано", "GetNaturalKeyList"); }
std::string TLayerDescription::GetNaturalKeyStoreList() { throw ENotImplemented("TLayerDescription", "Не реализовано", "GetNaturalKeyStoreList"); }
std::string TLayerDescription::GetExtendedNaturalKeyStoreList() { throw ENotImplemented("TLayerDescription", "Не реализовано", "GetExtendedNaturalKeyStoreList"); }
void TLayerDescription::ResetNaturalKey() { throw ENotImplemented("TLayerDescription", "Не реализовано", "ResetNaturalKey"); }
void TLayerDescription::AddSystemFields() { throw ENotImplemented("TLayerDescription", "Не реализовано", "AddSystemFields"); }
void TLayerDescription::AddLevelFields() { throw ENotImplemented("TLayerDescription", "Не реализовано", "AddLevelFields"); }
ComPtr<IObject> TLayerDescription::Clone() { throw ENotImplemented("TLayerDescription", "Не реализовано", "Clone"); }
void TLayerDescription::InitFields() { throw ENotImplemented("TLayerDescription", "Не реализовано", "InitFields"); }
void SetCurrentMetadataCache(ComPtr<IMetadataCache>) {}
ComPtr<IMetadataCache> GetCurrentMetadataCache() { return {}; }
bool IsMultiBudgetEnabled() { return false; }
}  // namespace mv
