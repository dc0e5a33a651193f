#pragma once
// TVersionsHelper: the versioning metadata's one reader and writer (IVersionsHelper,
// platform/orvanta/uVersionsHelperItf.h) over the five lists of uVersionsDef.h, reached through the
// entity manager "LayersEntityManager" taken when the helper is made. The writing operations
// gather their rows in one TMetadataChanges, so each call is one transaction.
//
// Threads: the host thread. Errors: see the interface; "Менеджер сущностей LayersEntityManager не
// зарегистрирован" when the helper is made without one.

#include <vector>

#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uVersionsHelperItf.h"

namespace mv {

class TMetadataChanges;

class TVersionsHelper : public ComImplements<TBaseObject, IVersionsHelper> {
 public:
  TVersionsHelper();

  int32_t GetVersionFromAssembly(const std::string& alias, int32_t assemblyCode) override;
  ComPtr<IList> GetVersions(const std::string& alias) override;
  int32_t GetCurrentVersion(const std::string& alias) override;
  ComPtr<IVersionDef> GetVersion(const std::string& alias, int32_t number) override;
  ComPtr<IList> FindVersionsBySubordinateVersion(const std::string& alias, const std::string& subAlias,
                                                 int32_t subNumber) override;
  ComPtr<IAssemblyDef> FindAssembly(int32_t assemblyCode) override;
  ComPtr<IVersionDef> CopyVersion(const std::string& alias, int32_t number, const std::string& newName) override;
  ComPtr<IAssemblyDef> CopyAssembly(int32_t assemblyCode, const std::string& note, int32_t options) override;
  void ReplaceVersionInAssembly(int32_t assemblyCode, const std::string& alias, int32_t newNumber) override;
  ComPtr<IList> GetAssemblies() override;
  bool IsVersionInAssembly(int32_t assemblyCode, const std::string& alias, int32_t number) override;
  ComPtr<IList> GetChildAssemblies(int32_t assemblyCode, const std::string& contextNames, int32_t typeCode,
                                   bool recursive) override;
  ComPtr<IAssemblyDef> FindSubordinateAssemblyByType(int32_t headCode, int32_t typeCode, bool recursive) override;

 private:
  // A new version row copied from `source`: number -1 takes the next one, an empty name the
  // source's, no source assembly keeps the source's.
  ComPtr<IVersionDef> CreateVersionFrom(TMetadataChanges& changes, IVersionDef& source, const std::string& name,
                                        int32_t number, IAssemblyDef* sourceAssembly);
  int32_t NextVersionNumber(const std::string& alias);
  // A new assembly row of the source's type under its next number; an empty `note` becomes the
  // source's note.
  ComPtr<IAssemblyDef> CreateAssemblyFrom(TMetadataChanges& changes, IAssemblyDef& source, std::string& note);
  int32_t NextAssemblyNumber(int32_t typeCode);
  ComPtr<IAssemblyDef> CopyAssemblyInto(TMetadataChanges& changes, IAssemblyDef& source, std::string note,
                                        int32_t options, std::vector<int32_t>& path);
  ILayerEntityList& List(const char* layerName);

  ComPtr<ILayersEntityManager> entities_;
};

// Registers the helper's class in the object factory (CreateVersionsHelper makes one from it).
void RegisterVersionsHelper();

}  // namespace mv
