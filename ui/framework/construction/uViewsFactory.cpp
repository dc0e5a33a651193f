/*
 * Creates controls and views by name and settles who owns the control at each step. A new control
 * sits in a holder, which deletes it unless it is taken, and taking it passes ownership to a view
 * adapter or to the caller. TViewsFactory picks a child factory for the name, lets it create the
 * object and then writes the defaults of the matching view definition. TControlViewsFactory gets
 * its control by asking the object factory again through CreateControlByName.
 */
#include "ui/framework/construction/uViewsFactory.h"

#include <algorithm>

#include "engine/components/uMetadataRowFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "ui/framework/construction/uCompositeViewFactory.h"
#include "ui/framework/construction/uViewStyleInstaller.h"
#include "ui/framework/uViewDefs.h"

namespace mv {

TControlHolder::~TControlHolder() {
  // The pointer is a QPointer, so it is null after TakeControl and also when the control was
  // destroyed elsewhere. Either way nothing is deleted twice.
  if (control_) delete control_->Widget();
}

TControl* TControlHolder::TakeControl() {
  TControl* control = control_;
  // Cleared before returning, otherwise the destructor would delete a control the caller now owns.
  control_ = nullptr;
  return control;
}

ComPtr<IUnknown> TControlsFactory::CreateObject(const std::string&) {
  return ComPtr<IUnknown>(MakeCom<TControlHolder>(make_()));
}

bool TControlsFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                          IParamValues*) {
  object = {};
  auto holder = CreateObject(name).As<IControlHolder>();
  // The holder itself is tried first, so a request it can answer never wraps the control in a
  // view.
  if (Supports(holder.Get(), iid)) {
    object = holder;
    return true;
  }
  const bool composite = iid == ICompositeView::IID;
  if (!composite && iid != IView::IID) return false;
  if (!holder->GetControl()->IsWindowed()) {
    // The control is still in the holder here, so leaving the method deletes it.
    if (composite) return false;
    object = MakeCom<TControlView>(holder->TakeControl(), true);
    return true;
  }
  object = MakeCom<TControlCompositeView>(holder->TakeControl(), true);
  return true;
}

ComPtr<IUnknown> TControlViewsFactory::CreateObject(const std::string&) {
  throw ENotImplemented(ClassName(), "Создание объекта без интерфейса не поддерживается", "CreateObject");
}

bool TControlViewsFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                              IParamValues*) {
  object = {};
  // For the view kind "Кнопка" the control is looked up as "_Кнопка", which keeps the two
  // registrations apart.
  TControl* control = CreateControlByName("_" + name);
  if (!control) return false;
  ComPtr<TControlView> view = make_(control);
  if (!Supports(view.Get(), iid)) return false;
  object = view;
  return true;
}

// Installs no defaults itself, unlike CreateObjectGetItf.
ComPtr<IUnknown> TViewsFactory::CreateObject(const std::string& name) { return GetChild(name)->CreateObject(name); }

bool TViewsFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                       IParamValues*) {
  if (!GetChild(name)->CreateObjectGetItf(name, iid, object, nullptr)) return false;
  if (auto view = object.As<IView>())
    if (ComPtr<IViewDef> def = FindViewDef(name)) MakeCom<TViewStyleInstaller>()->InstallViewProperties(view.Get(), def.Get());
  return true;
}

ComPtr<IObjectFactory> TViewsFactory::CompositeViews() {
  if (!composites_) composites_ = MakeCom<TCompositeViewFactory>();
  return composites_;
}

ComPtr<IObjectFactory> TViewsFactory::FindChild(const std::string& name) {
  if (auto child = TDynamicObjectFactory::FindChild(name)) return child;
  // Null must remain a possible answer: falling back to the composite factory as GetChild does
  // would make this factory claim every name.
  const bool composite = GuardedRowLookup([&] { return static_cast<bool>(FindViewDef(name).As<ICompositeViewDef>()); });
  return composite ? CompositeViews() : nullptr;
}

ComPtr<IObjectFactory> TViewsFactory::GetChild(const std::string& name) {
  // Calls the base lookup directly, which skips the definition check of the override above.
  if (auto child = TDynamicObjectFactory::FindChild(name)) return child;
  return CompositeViews();
}

TViewsFactory::TViewsFactory() : ComImplements(kViewDefsLayer, "ИмяПредставления") {}

// A name both registered and defined is listed once.
std::vector<std::string> TViewsFactory::GetSupportedClassNames() {
  std::vector<std::string> names;
  // The first occurrence wins and the order is kept. The comparison is exact, so names that differ
  // only in letter case both stay.
  for (std::string& name : TMetadataRowFactory::GetSupportedClassNames())
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  return names;
}

ComPtr<IDynamicObjectFactory> ViewsFactory() {
  auto factory = ObjectFactory()->GetFactory(kViewsFactoryName);
  if (!factory) throw EClassNotSupported(kViewsFactoryName);
  return factory;
}

ComPtr<IDynamicObjectFactory> EnsureViewsFactory() {
  ComPtr<IDynamicObjectFactory> current = ObjectFactory()->GetFactory(kViewsFactoryName);
  if (current && dynamic_cast<TViewsFactory*>(current.Get())) return current;
  ComPtr<IDynamicObjectFactory> views = MakeCom<TViewsFactory>();
  AdoptViewsFactory(views);
  return views;
}

void RegisterViewDefWithViews() { RegisterViewDefWith(EnsureViewsFactory()); }

TControl* CreateControlByName(const std::string& name) {
  auto holder = CreateObjectAs<IControlHolder>(name);
  // The holder dies at this return, so the control must be taken out of it, not just read.
  return holder ? holder->TakeControl() : nullptr;
}

}  // namespace mv
