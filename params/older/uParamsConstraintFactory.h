#pragma once
// The named factory "System.ParamsConstraint" (captioned "ПараметрыОграничений") of older
// parameter panels: asked for the "Название" of a row of
// "Платформа.ПанельПараметров.СборкаПараметров", it builds that assembly's model
// (TParamsConstraint) once and registers a single-instance child under the name, so every later
// request of the name answers the same model. The supported names are the registered ones, then
// every assembly's name; the factory tells its metadata layer and name field
// (IFactoryMetadataSource). The models it built are finalized when the factory goes.
//
// Threads: the host thread. Errors: a name no assembly bears raises EBaseException "Сборка
// параметров \"<name>\" не найдена" (method "GetChild") from GetChild and from a request of an
// object, and builds nothing; errors of building the model pass through.

#include <vector>

#include "engine/components/uMetadataRowFactory.h"
#include "params/older/uParamsConstraintItf.h"

namespace mv {

inline constexpr const char* kParamsConstraintFactoryName = "System.ParamsConstraint";

class TParamsConstraintFactory : public ComImplements<TMetadataRowFactory> {
 public:
  TParamsConstraintFactory();
  ~TParamsConstraintFactory() override;

  ComPtr<IObjectFactory> GetChild(const std::string& name) override;
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  // Whether a model of that assembly was built or a row of it exists.
  bool HasAssembly(const std::string& name);

 private:
  std::vector<ComPtr<IParamsConstraint>> models_;
};

// The model of the assembly through the registered factory; nil when no assembly bears the name
// (or no factory is registered). Errors of building the model pass through.
ComPtr<IParamsConstraint> FindParamsConstraint(const std::string& assembly);

// Registers a new TParamsConstraintFactory (looks nothing up). Called once by the layers
// manager's start.
void RegisterParamsConstraintFactory();

}  // namespace mv
