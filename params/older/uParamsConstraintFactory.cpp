/*
 * Hands out parameter panel models by assembly name, building each on first request. GetChild
 * wraps the new model in a child factory registered under that name, so later requests get the
 * same model. The factory also keeps the models itself, because it has to finalize them when it is
 * destroyed.
 */
#include "params/older/uParamsConstraintFactory.h"

#include "params/older/uParamsConstraint.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

TParamsConstraintFactory::TParamsConstraintFactory() : ComImplements(kParamsAssemblyDefsLayer, "Название") {}

TParamsConstraintFactory::~TParamsConstraintFactory() {
  // A model and its parameters hold each other until the model is finalized.
  for (const ComPtr<IParamsConstraint>& model : models_) model->Finalize();
}

ComPtr<IObjectFactory> TParamsConstraintFactory::GetChild(const std::string& name) {
  if (auto child = FindChild(name)) return child;
  ComPtr<IUnknown> row;
  if (!FindRow(name, IParamsAssemblyDef::IID, row))
    throw EBaseException(ClassName(), "Сборка параметров \"" + name + "\" не найдена", "GetChild");
  ComPtr<IParamsConstraint> model = TParamsConstraint::Create(QueryAs<IParamsAssemblyDef>(row).Get());
  // Recorded before the child is registered, so the destructor finalizes the model even if a later
  // step raises.
  models_.push_back(model);
  auto child = MakeCom<TSingletoneBasedFactory>(ComPtr<IUnknown>(model));
  RegisterClass(name, child);
  return child;
}

bool TParamsConstraintFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                                  IParamValues* params) {
  return GetChild(name)->CreateObjectGetItf(name, iid, object, params);
}

// Checks without building: a registered child answers first, otherwise the row lookup does, and no
// model is made.
bool TParamsConstraintFactory::HasAssembly(const std::string& name) {
  ComPtr<IUnknown> row;
  return FindChild(name) || FindRow(name, IParamsAssemblyDef::IID, row);
}

ComPtr<IParamsConstraint> FindParamsConstraint(const std::string& assembly) {
  auto* factory = dynamic_cast<TParamsConstraintFactory*>(ObjectFactory()->FindChild(kParamsConstraintFactoryName).Get());
  ComPtr<IUnknown> object;
  // HasAssembly is asked first because GetChild raises for an unknown name; this way the caller
  // gets nil.
  if (!factory || !factory->HasAssembly(assembly) ||
      !factory->CreateObjectGetItf(assembly, IParamsConstraint::IID, object))
    return {};
  return QueryAs<IParamsConstraint>(object);
}

void RegisterParamsConstraintFactory() {
  ObjectFactory()->RegisterFactory(kParamsConstraintFactoryName, MakeCom<TParamsConstraintFactory>(),
                                   "ПараметрыОграничений");
}

}  // namespace mv
