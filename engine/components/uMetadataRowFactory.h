#pragma once
// Named factories whose objects are the rows of a metadata layer, each named by the text of one
// column (compared without regard to letter case), and the way such code reaches the system
// entity manager ("LayersEntityManager").
//
// Threads: the host thread. Errors: see each operation.

#include <functional>
#include <string>
#include <vector>

#include "engine/components/uFactoryMetadataSourceItf.h"
#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv {

// The registered "LayersEntityManager"; raises "Не могу получить EntityManager" (with `sender`
// and `method`) when there is none.
ComPtr<ILayersEntityManager> SystemEntityManager(const std::string& sender, const char* method);

// The text of `nameField` of every row of the metadata layer, in the layer's order (errors of
// SystemEntityManager under `sender`).
std::vector<std::string> MetadataRowNames(const std::string& layerName, const std::string& nameField,
                                          const std::string& sender);

class TMetadataRowFactory : public ComImplements<TDynamicObjectFactory, IFactoryMetadataSource> {
 public:
  TMetadataRowFactory(std::string layerName, std::string nameField)
      : layerName_(std::move(layerName)), nameField_(std::move(nameField)) {}

  // The registered names, then the name of every row, in the layer's order.
  std::vector<std::string> GetSupportedClassNames() override;
  std::string MetadataLayerName() override { return layerName_; }
  std::string NameFieldName() override { return nameField_; }

 protected:
  // The row named `name` as interface `iid`; false when no row has that name.
  bool FindRow(const std::string& name, const GUID& iid, ComPtr<IUnknown>& row);
  // Runs `lookup` for a factory answering bare names in FindChild. Reaching the rows asks the
  // object factory for the layers manager by name, which routes through FindChild again: such
  // nested questions answer false from the registrations alone. An error of `lookup` passes.
  static bool GuardedRowLookup(const std::function<bool()>& lookup);

 private:
  std::string layerName_, nameField_;
};

// A named factory that builds one new object from the row of a name at every request: GetChild
// answers a single-instance factory holding it, CreateObjectGetItf the object itself. Registered
// children answer first. A name without a row: GetChild raises `missingPrefix` + name + "
// отсутствует" (method "GetChild"); CreateObjectGetItf answers false.
class TMetadataRowObjectFactory : public ComImplements<TMetadataRowFactory> {
 public:
  TMetadataRowObjectFactory(std::string layerName, std::string nameField, std::string missingPrefix)
      : ComImplements(std::move(layerName), std::move(nameField)), missingPrefix_(std::move(missingPrefix)) {}
  ComPtr<IObjectFactory> GetChild(const std::string& name) override;
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;

 protected:
  // The object of a row (IObject of the row's entity).
  virtual ComPtr<IUnknown> Build(IUnknown* row) = 0;

 private:
  // A new object for the row of that name; empty when there is none.
  ComPtr<IUnknown> BuildNamed(const std::string& name);
  std::string missingPrefix_;
};

}  // namespace mv
