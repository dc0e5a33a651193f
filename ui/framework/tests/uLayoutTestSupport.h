#pragma once
// What layout tests fill containers with: a control source that makes a panel (windowed) for the
// class "TPanel" and a label (not windowed) for any other class, remembering each by name; a
// layout factory that knows the border layout; a top-level panel as the container.

#include <gtest/gtest.h>

#include <QLabel>
#include <map>
#include <memory>

#include "engine/components/tests/uControllerTestUtils.h"
#include "platform/orvanta/uLayoutDescriptions.h"
#include "platform/controls/uPanel.h"
#include "ui/framework/uAreaLayoutConstructor.h"
#include "ui/framework/uBorderLayout.h"
#include "ui/framework/uNamedLayoutFactory.h"

namespace mv::testing {

class TTestControlSource : public ComImplements<TBaseObject, ILayoutControlSource> {
 public:
  TControl* GetControl(const std::string& name, const std::string& controlClass) override {
    if (name == "Нет") return nullptr;
    QPointer<TControl>& control = controls[name];
    if (!control) {
      if (controlClass == "TPanel")
        control = new TPanel();
      else
        control = new TControl(new QLabel(QString::fromStdString(name)));
      control->SetName(name);
      control->SetBounds(0, 0, 77, 33);
    }
    return control;
  }
  ComPtr<ILayoutControl> GetLayoutControl(const std::string&, const std::string&) override { return {}; }
  // Controls that never got a parent are top-level widgets: they go with the source.
  ~TTestControlSource() override {
    for (auto& [name, control] : controls)
      if (control && !control->Widget()->parentWidget()) delete control->Widget();
  }

  std::map<std::string, QPointer<TControl>> controls;
};

inline ComPtr<TNamedLayoutFactory> BorderLayoutFactory() {
  auto factory = MakeCom<TNamedLayoutFactory>();
  factory->Register(kBorderLayoutName, MakeCom<TBorderLayout>());
  return factory;
}

// A top-level 800x600 panel without bevels as a layout container, and a constructor whose only
// control source is "Тест".
struct TFilledContainer {
  TFilledContainer() {
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetBounds(0, 0, 800, 600);
    container = MakeCom<TLayoutContainer>(panel, false);
    auto sources = MakeCom<TLayoutControlsManager>();
    sources->RegisterSource("Тест", source);
    constructor = MakeCom<TAreaLayoutConstructor>(BorderLayoutFactory(), sources);
  }
  ~TFilledContainer() {
    container.Reset();
    constructor.Reset();
    delete panel->Widget();
  }
  TControl* Control(const std::string& name) { return source->controls.at(name); }

  TPanel* panel = new TPanel();
  ComPtr<TTestControlSource> source = MakeCom<TTestControlSource>();
  ComPtr<TLayoutContainer> container;
  ComPtr<TAreaLayoutConstructor> constructor;
};

// The border layout of a container, behind its area manager when it has one.
inline TBorderLayout& BorderOf(ILayoutContainer& container) {
  auto manager = container.Get_LayoutManager();
  if (auto areas = QueryAs<IAreaLayoutManager>(manager)) manager = areas->Get_ParentManager();
  return dynamic_cast<TBorderLayout&>(*manager);
}

// A label of the test source, wrapped for layout.
inline ComPtr<TLayoutControl> Wrapped(TFilledContainer& filled, const std::string& name) {
  return MakeCom<TLayoutControl>(filled.source->GetControl(name, "TLabel"), false);
}

}  // namespace mv::testing
