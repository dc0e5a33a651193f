/*
 * Makes panels and parameters on request from the metadata row that bears the name. Both factories
 * share one request path in TDefinitionObjectFactory: it calls Build, checks the interface asked
 * for, and hands the object over or finalizes it. The derived classes supply the lookup and the
 * construction. Registration sets up the definition lists before the factories that read them.
 */
#include "params/newer/uConstraintParamsFactories.h"

#include "engine/components/uMetadataRowFactory.h"
#include "params/newer/uConstraintParams.h"
#include "params/newer/uConstraintParamsDefs.h"
#include "params/newer/uParamDescription.h"

namespace mv {

namespace {

// A factory whose objects are built anew from the row that bears the requested name.
class TDefinitionObjectFactory : public ComImplements<TMetadataRowFactory> {
 public:
  using ComImplements::ComImplements;

  // A registered child, else the factory itself for a row's name: the root object factory
  // routes a bare name here.
  ComPtr<IObjectFactory> FindChild(const std::string& name) override {
    // A child registered under the name wins over a row of the same name. The row test builds no
    // object; that waits until the returned factory is asked for it.
    if (auto child = TDynamicObjectFactory::FindChild(name)) return child;
    return GuardedRowLookup([&] { return HasDefinition(name); }) ? ComPtr<IObjectFactory>(this) : nullptr;
  }
  // The returned flag can be ignored, since a failed request leaves the object nil. No creation
  // parameters reach the object this way.
  ComPtr<IUnknown> CreateObject(const std::string& name) override {
    ComPtr<IUnknown> object;
    CreateObjectGetItf(name, IUnknown::IID, object, nullptr);
    return object;
  }
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params) override {
    // Cleared first so that both false returns leave nil, not the caller's earlier object.
    object.Reset();
    ComPtr<IObject> made = Build(name, params);
    if (!made) return false;
    if (!Supports(made.Get(), iid)) {
      made->Finalize();  // it may hold itself through its connections
      return false;
    }
    object = made;
    return true;
  }

 protected:
  virtual bool HasDefinition(const std::string& name) = 0;
  // A new object for the row of that name; nil when there is none.
  virtual ComPtr<IObject> Build(const std::string& name, IParamValues* params) = 0;
};

class TConstraintParamsFactory : public ComImplements<TDefinitionObjectFactory> {
 public:
  // The column given here must be the one FindConstraintParamsDef searches by, or the names listed
  // would not be names that can be built.
  TConstraintParamsFactory() : ComImplements(kConstraintParamsDefsLayer, "Наименование") {}

 protected:
  bool HasDefinition(const std::string& name) override { return static_cast<bool>(FindConstraintParamsDef(name)); }
  ComPtr<IObject> Build(const std::string& name, IParamValues* params) override {
    ComPtr<IConstraintParamsDef> definition = FindConstraintParamsDef(name);
    if (!definition) return {};
    // The outer ComPtr takes its own reference before the temporary from Create is released at the
    // end of the statement.
    return ComPtr<IObject>(static_cast<IConstraintParams*>(TConstraintParams::Create(definition.Get(), params).Get()));
  }
};

class TParamDescriptionFactory : public ComImplements<TDefinitionObjectFactory> {
 public:
  // Parameters are keyed by their component name; "Наименование" is a separate column and does not
  // find them here.
  TParamDescriptionFactory() : ComImplements(kParamDescriptionDefsLayer, "НаименованиеКомпонента") {}

 protected:
  bool HasDefinition(const std::string& name) override { return static_cast<bool>(FindParamDescriptionDef(name)); }
  ComPtr<IObject> Build(const std::string& name, IParamValues* params) override {
    ComPtr<IParamDescriptionDef> definition = FindParamDescriptionDef(name);
    if (!definition) return {};
    return ComPtr<IObject>(static_cast<IParamDescription*>(TParamDescription::Create(definition.Get(), params).Get()));
  }
};

}  // namespace

void RegisterConstraintParamsDefs() {
  RegisterConstraintParamsDefLists();
  ObjectFactory()->RegisterFactory(kConstraintParamsFactoryName, MakeCom<TConstraintParamsFactory>(),
                                   "ПараметрыОграничений");
  ObjectFactory()->RegisterFactory(kParamDescriptionFactoryName, MakeCom<TParamDescriptionFactory>(),
                                   "ОписаниеПараметраОграничений");
}

}  // namespace mv
