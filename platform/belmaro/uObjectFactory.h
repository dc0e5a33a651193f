#pragma once
// The object factory: the process-wide root (ObjectFactory()) holds ready objects and named
// child factories ("System.Controllers", "System.Layers", ...). Both shared libraries of the
// system link this library, so there is one root per process.
//
// A lookup of a name at the root tries, in this order: a ready object of that name; a child
// factory registered under that name (asked to make the object, else answering itself); a route
// registered for the name; every dynamic child factory, in registration order, that has a class
// of that name. Names compare without regard to case everywhere.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uNamedEntries.h"

namespace mv {

// A factory that makes its object in one overridable operation; it serves every name.
class TAbstractObjectFactory : public ComImplements<TBaseObject, IObjectFactory> {
 public:
  ComPtr<IUnknown> CreateObject(const std::string& name) override;
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  bool SupportsClass(const std::string& name) override { return true; }

 protected:
  virtual ComPtr<IUnknown> DoCreateObject(const std::string& name, IParamValues* params) = 0;
};

// Answers one given object for every request.
class TSingletoneBasedFactory : public ComImplements<TAbstractObjectFactory> {
 public:
  explicit TSingletoneBasedFactory(ComPtr<IUnknown> instance) : instance_(std::move(instance)) {}
  ComPtr<IUnknown> Instance() const { return instance_; }

 protected:
  ComPtr<IUnknown> DoCreateObject(const std::string&, IParamValues*) override { return instance_; }

 private:
  ComPtr<IUnknown> instance_;
};

// Named child factories (one per class name) with a registrator for instances, prototypes and classes.
class TDynamicObjectFactory : public ComImplements<TBaseObject, IDynamicObjectFactory> {
 public:
  ComPtr<IUnknown> CreateObject(const std::string& name) override;
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  bool SupportsClass(const std::string& name) override { return static_cast<bool>(FindChild(name)); }

  ComPtr<IObjectFactory> FindChild(const std::string& name) override;
  ComPtr<IObjectFactory> GetChild(const std::string& name) override;
  void RegisterClass(const std::string& name, ComPtr<IObjectFactory> child) override;
  void UnregisterClass(const std::string& name) override;
  std::vector<std::string> GetSupportedClassNames() override;
  ComPtr<IClassRegistrator> Registrator() override;

 protected:
  // Children in registration order (a re-registered name keeps its place).
  TNamedEntries<ComPtr<IObjectFactory>> children_;
};

class TRootObjectFactory
    : public ComImplements<TDynamicObjectFactory, IDynamicObjectFactoryEx, IComponentCustomizationExtension, IRefreshable> {
 public:
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  bool SupportsClass(const std::string& name) override;

  void RegisterFactory(const std::string& name, ComPtr<IObjectFactory> factory, const std::string& caption) override;
  ComPtr<IDynamicObjectFactory> GetFactory(const std::string& name) override;
  std::string FactoryCaption(const std::string& name) override;
  void RegisterObject(const std::string& name, ComPtr<IUnknown> object) override;
  void UnregisterObject(const std::string& name) override;
  void RegisterRoute(const std::string& name, const std::string& factoryName) override;
  std::string ReplaceComponentName(const std::string& name, bool& found) override;

  void SetCustomizationProvider(ComPtr<IComponentCustomization> provider, std::function<void()> refresh) override;
  ComPtr<IComponentCustomization> CustomizationProvider() override { return customization_; }

  // Refreshes every child factory and ready object that can refresh, then the customization
  // provider and its refresh callback.
  void Refresh() override;

  // Drops every object, factory and route (objects are released, not finalized).
  void ReleaseAll();

 private:
  // The first dynamic child factory, in registration order, that has a class of that name.
  ComPtr<IDynamicObjectFactory> ChildServing(const std::string& name);

  TNamedEntries<ComPtr<IUnknown>> objects_;
  TNamedEntries<std::string> captions_;
  TNamedEntries<std::string> routes_;
  ComPtr<IComponentCustomization> customization_;
  std::function<void()> customizationRefresh_;
};

// The process-wide root factory, created on first use.
ComPtr<IDynamicObjectFactoryEx> ObjectFactory();

// Frees the root factory and the property stores; the next ObjectFactory() starts afresh.
void FreeGlobalVars();

// The object named `name` as interface I from `factory` (the root when none); empty when nothing answers.
template <class I>
ComPtr<I> CreateObjectAs(const std::string& name, IParamValues* params = nullptr, IObjectFactory* factory = nullptr) {
  ComPtr<IUnknown> object;
  IObjectFactory* f = factory;
  ComPtr<IDynamicObjectFactoryEx> root;
  if (!f) {
    root = ObjectFactory();
    f = root.Get();
  }
  if (!f->CreateObjectGetItf(name, I::IID, object, params)) return {};
  return object.As<I>();
}

}  // namespace mv
