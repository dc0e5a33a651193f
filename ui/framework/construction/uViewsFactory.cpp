#include "ui/framework/construction/uViewsFactory.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "ui/framework/uViewDefs.h"

namespace mv {

TControlHolder::~TControlHolder() {
  if (control_) delete control_->Widget();
}

TControl* TControlHolder::TakeControl() {
  TControl* control = control_;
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
  if (Supports(holder.Get(), iid)) {
    object = holder;
    return true;
  }
  const bool composite = iid == ICompositeView::IID;
  if (!composite && iid != IView::IID) return false;
  if (!holder->GetControl()->IsWindowed()) {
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
  TControl* control = CreateControlByName("_" + name);
  if (!control) return false;
  ComPtr<TControlView> view = make_(control);
  if (!Supports(view.Get(), iid)) return false;
  object = view;
  return true;
}

ComPtr<IDynamicObjectFactory> ViewsFactory() {
  auto factory = ObjectFactory()->GetFactory(kViewsFactoryName);
  if (!factory) throw EClassNotSupported(kViewsFactoryName);
  return factory;
}

TControl* CreateControlByName(const std::string& name) {
  auto holder = CreateObjectAs<IControlHolder>(name);
  return holder ? holder->TakeControl() : nullptr;
}

}  // namespace mv
