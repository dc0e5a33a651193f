#pragma once
// What the script library "Import" (uImportImpl.h) hands out: denormalized entities
// (uDenormalizedEntity.h) and the import-scheme metadata (sync/schemes/uImportSchemeDefsItf.h),
// read through the system entity manager ("LayersEntityManager").
//
// Errors: "Не могу получить EntityManager" (EBaseException) when no system entity manager is
// registered; the entity lists' own errors pass through. Lookups by name answer nil for a name
// no row has. Threads: the host thread (the entity manager's).

#include <string>

#include "com/uDenormalizedEntity.h"
#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "sync/schemes/uImportSchemeDefsItf.h"

namespace mv {

struct IImportHelper : virtual IObject {
  MV_INTERFACE("{AF3253DE-7074-4E3B-8B41-1A8B303A3C84}", IObject);
  virtual ComPtr<IDenormalizedEntity> CreateDenormalizedEntity() = 0;
  // "Платформа.Импорт.СхемыИмпорта"
  virtual ComPtr<ILayerEntityList> GetImportSchemes() = 0;
  // The first scheme whose "Название" is `name`; nil when none is.
  virtual ComPtr<IImportSchemeDef> FindImportScheme(const std::string& name) = 0;
  // "Платформа.Импорт.СоответствияДокументов"
  virtual ComPtr<ILayerEntityList> GetDocumentParities() = 0;
  // The first document parity whose "Название" is `name`; nil when none is.
  virtual ComPtr<IDocsParityDef> FindDocumentParity(const std::string& name) = 0;
};

class TImportHelper : public ComImplements<TBaseObject, IImportHelper> {
 public:
  ComPtr<IDenormalizedEntity> CreateDenormalizedEntity() override;
  ComPtr<ILayerEntityList> GetImportSchemes() override;
  ComPtr<IImportSchemeDef> FindImportScheme(const std::string& name) override;
  ComPtr<ILayerEntityList> GetDocumentParities() override;
  ComPtr<IDocsParityDef> FindDocumentParity(const std::string& name) override;

 private:
  ComPtr<ILayerEntityList> ListOf(const char* layerName, const char* method);
  template <class I>
  ComPtr<I> FindByName(const char* layerName, const std::string& name, const char* method);
};

}  // namespace mv
