/*
 * Creates denormalized entities and reads import metadata: two layer names give two entity lists,
 * and lookups by name search the same lists.
 */
#include "com/uImportHelper.h"

#include "engine/components/uMetadataRowFactory.h"

namespace mv {

ComPtr<IDenormalizedEntity> TImportHelper::CreateDenormalizedEntity() {
  return MakeCom<TDenormalizedEntity>().As<IDenormalizedEntity>();
}

ComPtr<ILayerEntityList> TImportHelper::GetImportSchemes() { return ListOf(kImportSchemesLayer, "GetImportSchemes"); }

ComPtr<IImportSchemeDef> TImportHelper::FindImportScheme(const std::string& name) {
  return FindByName<IImportSchemeDef>(kImportSchemesLayer, name, "FindImportScheme");
}

ComPtr<ILayerEntityList> TImportHelper::GetDocumentParities() {
  return ListOf(kDocsParitiesLayer, "GetDocumentParities");
}

ComPtr<IDocsParityDef> TImportHelper::FindDocumentParity(const std::string& name) {
  return FindByName<IDocsParityDef>(kDocsParitiesLayer, name, "FindDocumentParity");
}

// The manager is fetched anew at each call. Its result is used without a test because
// SystemEntityManager raises when none is registered; `method` carries the name of the public call
// there.
ComPtr<ILayerEntityList> TImportHelper::ListOf(const char* layerName, const char* method) {
  return SystemEntityManager(ClassName(), method)->GetEntityList(layerName);
}

// The two Find methods are its callers, so the body can stay here instead of in the header.
template <class I>
ComPtr<I> TImportHelper::FindByName(const char* layerName, const std::string& name, const char* method) {
  ComPtr<IUnknown> found;
  // The key values go as an array parallel to the field list, hence an array of one for the single
  // field "Название".
  if (!ListOf(layerName, method)->FindByKeyFields("Название", Variant::MakeArray({Variant(name)}), I::IID, found))
    return {};
  return found.As<I>();
}

}  // namespace mv
