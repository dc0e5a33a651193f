/*
 * Creates objects by name through a tree of factories. A dynamic factory maps each class name to a
 * child factory, and its registrator wraps instances, prototypes and creation functions into such
 * children. The root adds ready objects, routes and customization, and searches them in a fixed
 * order. CreateObjectGetItf reports an unknown name or unsupported interface by returning false,
 * whereas CreateObject on a dynamic factory throws for an unknown name. One root lives in a
 * process-wide slot from the first ObjectFactory call until FreeGlobalVars.
 */
#include "platform/belmaro/uObjectFactory.h"

#include <algorithm>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
// Assigns `object` only on success, so after a false answer the caller's pointer is as it was. An
// empty candidate counts as no answer.
bool Answer(const ComPtr<IUnknown>& candidate, const GUID& iid, ComPtr<IUnknown>& object) {
  if (!candidate || !Supports(candidate.Get(), iid)) return false;
  object = candidate;
  return true;
}

// Every lookup answers a new clone of the prototype.
class TPrototypeFactory : public ComImplements<TAbstractObjectFactory> {
 public:
  explicit TPrototypeFactory(ComPtr<IObject> prototype) : prototype_(std::move(prototype)) {}

 protected:
  ComPtr<IUnknown> DoCreateObject(const std::string&, IParamValues*) override { return prototype_->Clone(); }

 private:
  ComPtr<IObject> prototype_;
};

// Every lookup makes a new object through the registered creation function.
class TClassFactory : public ComImplements<TAbstractObjectFactory> {
 public:
  explicit TClassFactory(std::function<ComPtr<IUnknown>(IParamValues*)> create) : create_(std::move(create)) {}

 protected:
  ComPtr<IUnknown> DoCreateObject(const std::string&, IParamValues* params) override { return create_(params); }

 private:
  std::function<ComPtr<IUnknown>(IParamValues*)> create_;
};

// Turns the three kinds of registration into one: each wraps its argument in a matching factory
// and passes that to RegisterClass, so lookups need not know how a class was registered.
class TDynamicFactoryRegistrator : public ComImplements<ComObjectRoot, IClassRegistrator> {
 public:
  explicit TDynamicFactoryRegistrator(ComPtr<IDynamicObjectFactory> factory) : factory_(std::move(factory)) {}
  void RegisterInstance(const std::string& name, ComPtr<IUnknown> instance) override {
    factory_->RegisterClass(name, MakeCom<TSingletoneBasedFactory>(std::move(instance)));
  }
  void RegisterPrototype(const std::string& name, ComPtr<IObject> prototype) override {
    factory_->RegisterClass(name, MakeCom<TPrototypeFactory>(std::move(prototype)));
  }
  void RegisterClass(const std::string& name, std::function<ComPtr<IUnknown>(IParamValues*)> create) override {
    factory_->RegisterClass(name, MakeCom<TClassFactory>(std::move(create)));
  }

 private:
  ComPtr<IDynamicObjectFactory> factory_;
};

// Handed out by reference so that ObjectFactory can fill the slot and FreeGlobalVars can empty it.
ComPtr<TRootObjectFactory>& RootSlot() {
  static ComPtr<TRootObjectFactory>* root = new ComPtr<TRootObjectFactory>();  // outlives static teardown
  return *root;
}
}  // namespace

ComPtr<IUnknown> TAbstractObjectFactory::CreateObject(const std::string& name) { return DoCreateObject(name, nullptr); }

bool TAbstractObjectFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                                IParamValues* params) {
  return Answer(DoCreateObject(name, params), iid, object);
}

// The root does not override this method, so there too it consults only the child registered under
// `name`, not ready objects or routes.
ComPtr<IUnknown> TDynamicObjectFactory::CreateObject(const std::string& name) { return GetChild(name)->CreateObject(name); }

bool TDynamicObjectFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                               IParamValues* params) {
  auto child = FindChild(name);
  return child && child->CreateObjectGetItf(name, iid, object, params);
}

// Returns a pointer of its own rather than one into children_, whose entries move when classes are
// added or erased, possibly by the child while it is creating an object.
ComPtr<IObjectFactory> TDynamicObjectFactory::FindChild(const std::string& name) {
  const ComPtr<IObjectFactory>* child = children_.Find(name);
  return child ? *child : ComPtr<IObjectFactory>();
}

ComPtr<IObjectFactory> TDynamicObjectFactory::GetChild(const std::string& name) {
  if (auto child = FindChild(name)) return child;
  throw EClassNotSupported(name);
}

void TDynamicObjectFactory::RegisterClass(const std::string& name, ComPtr<IObjectFactory> child) {
  // With null refused here, an empty result from FindChild means that the name is not registered.
  if (!child) throw EIllegalArgumentException(ClassName(), "Не задана фабрика для класса \"" + name + "\"", "RegisterClass");
  children_.Put(name, std::move(child));
}

void TDynamicObjectFactory::UnregisterClass(const std::string& name) {
  children_.Erase(name);
}

std::vector<std::string> TDynamicObjectFactory::GetSupportedClassNames() {
  std::vector<std::string> names;
  for (const auto& [name, child] : children_) names.push_back(name);
  return names;
}

ComPtr<IClassRegistrator> TDynamicObjectFactory::Registrator() {
  return MakeCom<TDynamicFactoryRegistrator>(ComPtr<IDynamicObjectFactory>(this));
}

bool TRootObjectFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                            IParamValues* params) {
  // A ready object ends the search even when it lacks the interface: the answer is then false, and
  // no factory of the same name is tried.
  if (const ComPtr<IUnknown>* ready = objects_.Find(name)) return Answer(*ready, iid, object);
  if (auto child = FindChild(name)) {
    if (child->CreateObjectGetItf(name, iid, object, params)) return true;
    // Lets a caller fetch the factory itself. Asked for "System.Layers" as IDynamicObjectFactory,
    // a dynamic child with no class of that name declines above, and the child then answers as the
    // object.
    return Answer(ComPtr<IUnknown>(child), iid, object);
  }
  // The route only selects the factory, which is still asked for the original name. If the factory
  // is not registered the answer is false, without trying the other children.
  if (const std::string* route = routes_.Find(name)) {
    auto child = FindChild(*route);
    return child && child->CreateObjectGetItf(name, iid, object, params);
  }
  auto child = ChildServing(name);
  return child && child->CreateObjectGetItf(name, iid, object, params);
}

ComPtr<IDynamicObjectFactory> TRootObjectFactory::ChildServing(const std::string& name) {
  for (const auto& [childName, child] : children_) {
    // Factories that are not dynamic are passed over. One derived from TAbstractObjectFactory
    // claims to support every name and would otherwise capture lookups meant for later children.
    auto dynamic = child.As<IDynamicObjectFactory>();
    if (dynamic && dynamic->FindChild(name)) return dynamic;
  }
  return {};
}

// Answered from the registrations alone: asking must not make an object.
bool TRootObjectFactory::SupportsClass(const std::string& name) {
  // True means the name is registered somewhere, not that creation will succeed: a route counts
  // even if its factory is not registered.
  return objects_.Find(name) || FindChild(name) || routes_.Find(name) || ChildServing(name);
}

void TRootObjectFactory::RegisterFactory(const std::string& name, ComPtr<IObjectFactory> factory,
                                         const std::string& caption) {
  // Comes first because it throws for a null factory, so a rejected registration leaves no caption
  // behind.
  RegisterClass(name, std::move(factory));
  captions_.Put(name, caption);
}

ComPtr<IDynamicObjectFactory> TRootObjectFactory::GetFactory(const std::string& name) {
  // Empty both for an unknown name and for a child that is not a dynamic factory.
  auto child = FindChild(name);
  return child ? child.As<IDynamicObjectFactory>() : ComPtr<IDynamicObjectFactory>();
}

std::string TRootObjectFactory::FactoryCaption(const std::string& name) {
  const std::string* caption = captions_.Find(name);
  return caption ? *caption : std::string();
}

void TRootObjectFactory::RegisterObject(const std::string& name, ComPtr<IUnknown> object) {
  objects_.Put(name, std::move(object));
}

void TRootObjectFactory::UnregisterObject(const std::string& name) {
  objects_.Erase(name);
}

void TRootObjectFactory::RegisterRoute(const std::string& name, const std::string& factoryName) {
  routes_.Put(name, factoryName);
}

std::string TRootObjectFactory::ReplaceComponentName(const std::string& name, bool& found) {
  found = false;
  if (!customization_) return name;
  bool keepOldHandlers = false;
  std::string replacement = customization_->ResolveReplacement(name, keepOldHandlers);
  // The comparison is exact, so a replacement that differs only in letter case counts as found.
  // The keepOldHandlers answer is not passed on to the caller.
  found = replacement != name;
  return replacement;
}

void TRootObjectFactory::SetCustomizationProvider(ComPtr<IComponentCustomization> provider,
                                                  std::function<void()> refresh) {
  customization_ = std::move(provider);
  customizationRefresh_ = std::move(refresh);
}

void TRootObjectFactory::Refresh() {
  // Walks a copy, since a refresh may register or remove entries and so invalidate iterators; the
  // copy also holds the children while they are refreshed. The objects are copied only after this
  // loop, so one registered by a refreshing child is included.
  for (const auto& [name, child] : std::vector(children_.Entries()))
    if (auto refreshable = child.As<IRefreshable>()) refreshable->Refresh();
  for (const auto& [name, object] : std::vector(objects_.Entries()))
    if (auto refreshable = object.As<IRefreshable>()) refreshable->Refresh();
  if (auto refreshable = customization_.As<IRefreshable>()) refreshable->Refresh();
  if (customizationRefresh_) customizationRefresh_();
}

void TRootObjectFactory::ReleaseAll() {
  // Move out first: releasing an object may call back into the factory.
  auto objects = std::move(objects_);
  auto children = std::move(children_);
  auto customization = std::move(customization_);
  // A moved-from container is valid but its content is unspecified, so clearing makes it surely
  // empty. The locals let go of their contents only on return, when calls back into the factory
  // find nothing registered.
  objects_.Clear();
  children_.Clear();
  captions_.Clear();
  routes_.Clear();
  customizationRefresh_ = nullptr;
}

ComPtr<IDynamicObjectFactoryEx> ObjectFactory() {
  auto& root = RootSlot();
  if (!root) root = MakeCom<TRootObjectFactory>();
  return root;
}

void FreeGlobalVars() {
  // The slot is emptied before the release, so an object that calls ObjectFactory() while being
  // released gets a new root instead of this one. ReleaseAll is called explicitly because other
  // holders may keep the old root alive, and its contents with it.
  if (auto root = std::exchange(RootSlot(), nullptr)) root->ReleaseAll();
  ResetPropertyStores();
}

}  // namespace mv
