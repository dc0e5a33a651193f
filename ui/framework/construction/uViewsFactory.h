#pragma once
// Views and controls by name through the object factory.
//
// TViewsFactory is "System.Views" ("Представления"): one child factory per registered name, and
// for any other name the one composite-view factory (uCompositeViewFactory.h), made on first need
// and shared. GetChild answers a registered child, else the composite-view factory; FindChild
// (what the root object factory routes bare names by) answers a registered child, else the
// composite-view factory for the name of a composite view definition only. CreateObjectGetItf
// creates through that child without parameters; when the object is a view, the property
// defaults of the view definition of that name (any letter case) are then installed on it, also
// for a registered name, and a second time for a composite view, whose build installed them once.
// Supported names: the registered ones, then every view definition's name, each once. As a
// metadata source it names "Платформа.Представления.ОписаниеПредставлений" and "ИмяПредставления".
//
// The child factories of view kinds and controls:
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

#include "engine/components/uMetadataRowFactory.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/controls/uControlView.h"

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

class TViewsFactory : public ComImplements<TMetadataRowFactory> {
 public:
  TViewsFactory();
  ComPtr<IUnknown> CreateObject(const std::string& name) override;
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  ComPtr<IObjectFactory> FindChild(const std::string& name) override;
  ComPtr<IObjectFactory> GetChild(const std::string& name) override;
  std::vector<std::string> GetSupportedClassNames() override;

 private:
  ComPtr<IObjectFactory> CompositeViews();

  ComPtr<IObjectFactory> composites_;
};

// "System.Views"; raises EClassNotSupported when it is not registered.
ComPtr<IDynamicObjectFactory> ViewsFactory();
// The registered TViewsFactory; when "System.Views" is missing or another factory, a new one
// takes its place and its children (AdoptViewsFactory of uViewDefs.h).
ComPtr<IDynamicObjectFactory> EnsureViewsFactory();
// The engine's "RegisterViewDef" with screens: the view and style definitions with TViewsFactory
// as "System.Views".
void RegisterViewDefWithViews();

// The control of a new holder the object factory makes under `name`, owned by the caller;
// nullptr when the name gives no control.
TControl* CreateControlByName(const std::string& name);

}  // namespace mv
