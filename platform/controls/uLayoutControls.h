#pragma once
// The layout framework's wrappers over controls: TLayoutControl gives a control to layout
// managers (ILayoutControl), TLayoutContainer does the same for a windowed control that holds
// others (ILayoutContainer; its reading direction is the widget's layout direction). A control
// source hands out controls by item name and class; TLayoutControlsManager finds sources by name
// (any letter case).
//
// A wrapper holds its control weakly: once the widget is gone the wrapper reports no size and
// ignores requests. With `owns` set the wrapper deletes the control's widget when it goes.

#include <string>
#include <typeinfo>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/orvanta/uLayoutItf.h"
#include "platform/controls/uControls.h"

namespace mv {

// The control behind a layout control.
struct IControlLayoutControl : virtual IUnknown {
  MV_INTERFACE("{A3D67CAA-5DA7-40C8-AEB5-1CBA47498BFE}", IUnknown);
  // nullptr once the control is gone.
  virtual TControl* GetControl() = 0;
};

// The control of a layout control, or nullptr when it has none.
TControl* ControlOf(ILayoutControl* control);

// The control of a layout control as the class a layout manager needs; std::bad_cast when it
// has none or one of another class.
template <class T>
T& ControlAs(ILayoutControl* control) {
  auto* typed = dynamic_cast<T*>(ControlOf(control));
  if (!typed) throw std::bad_cast();
  return *typed;
}

class TLayoutControl : public ComImplements<TBaseObject, ILayoutControl, IControlLayoutControl> {
 public:
  // The preferred size starts as the control's size, the minimum size as its constraints.
  TLayoutControl(TControl* control, bool owns);
  ~TLayoutControl() override;

  std::string Get_Name() override;
  TDimension& Get_MinimumSize() override { return minimum_; }
  TDimension& Get_MaximumSize() override { return maximum_; }
  TDimension& Get_PreferredSize() override { return preferred_; }
  double Get_AlignmentX() override { return alignmentX_; }
  double Get_AlignmentY() override { return alignmentY_; }
  void Set_AlignmentX(double value) override { alignmentX_ = value; }
  void Set_AlignmentY(double value) override { alignmentY_ = value; }
  bool Get_Visible() override { return control_ && control_->Visible(); }
  TDimension Get_Size() override;
  void SetSize(int32_t width, int32_t height) override;

  TControl* GetControl() override { return control_; }

 private:
  QPointer<TControl> control_;
  bool owns_;
  TDimension minimum_, maximum_, preferred_;
  double alignmentX_ = 0.5, alignmentY_ = 0.5;
};

class TLayoutContainer : public ComImplements<TLayoutControl, ILayoutContainer> {
 public:
  TLayoutContainer(TWinControl* control, bool owns) : ComImplements(control, owns) {}
  // Lets the manager go first: managers may still ask this container to remove controls.
  ~TLayoutContainer() override;

  // Makes the control's control a child of this one.
  void AddLayoutControl(ILayoutControl* control) override;
  // Takes the control's control out when this one holds it.
  void RemoveLayoutControl(ILayoutControl* control) override;
  void DoLayout() override;
  ComPtr<ILayoutManager> Get_LayoutManager() override { return manager_; }
  void Set_LayoutManager(ComPtr<ILayoutManager> manager) override { manager_ = std::move(manager); }
  TComponentOrientation Get_ComponentOrientation() override;

  TWinControl* WinControl() { return static_cast<TWinControl*>(GetControl()); }

 private:
  ComPtr<ILayoutManager> manager_;
};

// Hands out the controls of one place (a view, a factory) by item name and control class.
struct ILayoutControlSource : virtual IUnknown {
  MV_INTERFACE("{43872061-37FE-45A2-AF5D-58F534AC4FC8}", IUnknown);
  // The control, or nullptr when the source has none.
  virtual TControl* GetControl(const std::string& name, const std::string& controlClass) = 0;
  // A ready wrapper for that control, or nothing (the caller wraps the control itself).
  virtual ComPtr<ILayoutControl> GetLayoutControl(const std::string& name, const std::string& controlClass) = 0;
};

// Keeps the controls created for a view's layout, by component name.
struct IControlStorage : virtual IUnknown {
  MV_INTERFACE("{BF257019-A8EF-4665-90FC-A3596D3B8CB8}", IUnknown);
  virtual void AddControl(TControl* control) = 0;
  // nullptr when no kept control has that name.
  virtual TControl* FindControl(const std::string& name) = 0;
};

struct ILayoutControlsManager : virtual IUnknown {
  MV_INTERFACE("{96BDF435-F3A3-40C9-A920-4D6EE04C6627}", IUnknown);
  // Registers the source under `name`, replacing one registered so before.
  virtual void RegisterSource(const std::string& name, ComPtr<ILayoutControlSource> source) = 0;
  // Nothing for a name no source has.
  virtual ComPtr<ILayoutControlSource> FindSource(const std::string& name) = 0;
};

class TLayoutControlsManager : public ComImplements<TBaseObject, ILayoutControlsManager> {
 public:
  void RegisterSource(const std::string& name, ComPtr<ILayoutControlSource> source) override;
  ComPtr<ILayoutControlSource> FindSource(const std::string& name) override;

 private:
  ComPtr<TInterfaceMap> sources_ = MakeCom<TInterfaceMap>();
};

}  // namespace mv
