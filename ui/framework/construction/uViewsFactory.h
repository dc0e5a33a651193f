#pragma once
// Views and controls by name through the object factory. "System.Views" (uViewDefs.h) holds one
// child factory per registered name:
//   - TControlsFactory makes a control of a class. Asked as IControlHolder (or IViewControl,
//     IUnknown) it answers the bare control in a holder; asked as IView it wraps the control in a
//     new TControlView (a windowed one in a TControlCompositeView), as ICompositeView only a
//     windowed control; any other interface answers false.
//   - TControlViewsFactory makes the view adapter of a view kind K: the control comes from the
//     object factory under "_" + K, the adapter owns it; false when "_" + K gives no control or
//     the adapter does not answer the interface. Asked for a plain object it raises
//     ENotImplemented (method "CreateObject").
// Whatever answers false frees the control it made.
//
// Threads: the GUI thread.

#include <functional>
#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "ui/controls/uControlView.h"

namespace mv {

// A control handed out by the object factory: the holder owns the control's widget until someone
// takes it; a holder that goes with its control deletes it.
struct IControlHolder : virtual IViewControl {
  MV_INTERFACE("{6E2B8F41-0C7D-4A3E-9B15-D84F27A6C903}", IViewControl);
  // The control, now owned by the caller (nullptr once taken or gone).
  virtual TControl* TakeControl() = 0;
};

class TControlHolder : public ComImplements<TBaseObject, IControlHolder> {
 public:
  explicit TControlHolder(TControl* control) : control_(control) {}
  ~TControlHolder() override;
  TControl* GetControl() override { return control_; }
  TControl* TakeControl() override;

 private:
  QPointer<TControl> control_;
};

using TControlMaker = std::function<TControl*()>;
// Makes the adapter over a control it owns.
using TViewMaker = std::function<ComPtr<TControlView>(TControl* control)>;

class TControlsFactory : public ComImplements<TBaseObject, IObjectFactory> {
 public:
  explicit TControlsFactory(TControlMaker make) : make_(std::move(make)) {}
  // A new holder of a new control.
  ComPtr<IUnknown> CreateObject(const std::string& name) override;
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  bool SupportsClass(const std::string&) override { return true; }

 private:
  TControlMaker make_;
};

class TControlViewsFactory : public ComImplements<TBaseObject, IObjectFactory> {
 public:
  explicit TControlViewsFactory(TViewMaker make) : make_(std::move(make)) {}
  ComPtr<IUnknown> CreateObject(const std::string& name) override;
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  bool SupportsClass(const std::string&) override { return true; }

 private:
  TViewMaker make_;
};

// "System.Views"; raises EClassNotSupported when it is not registered.
ComPtr<IDynamicObjectFactory> ViewsFactory();

// The control of a new holder the object factory makes under `name`, owned by the caller;
// nullptr when the name gives no control.
TControl* CreateControlByName(const std::string& name);

}  // namespace mv
