// Filling a container with 500 controls from a layout description already in memory (the
// layout constructor: control source, layout wrappers, sizes, a manager that stacks them at the
// top by alignment, the aligning) beside adding as many labels to a QVBoxLayout by hand and
// letting it lay them out. Both run offscreen and make their widgets inside the timed loop.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <vector>

#include "platform/orvanta/uLayoutDescriptions.h"
#include "platform/orvanta/uLayoutManager.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/controls/uPanel.h"
#include "ui/framework/uLayoutConstructor.h"
#include "ui/framework/uNamedLayoutFactory.h"

using namespace mv;

namespace {

constexpr int kItems = 500;

// Stacks every control at the top of its container at its preferred height.
class TStackLayout : public ComImplements<TLayoutManager> {
 public:
  void AddLayoutControl(ILayoutControl* control, const std::string&) override { controls_.emplace_back(control); }
  void RemoveLayoutControl(ILayoutControl*) override {}
  void LayoutContainer(ILayoutContainer* container) override {
    auto* parent = static_cast<TWinControl*>(ControlOf(container));
    parent->DisableAlign();
    for (auto& control : controls_) {
      ControlOf(control.Get())->SetAlign(TAlign::alTop);
      control->SetSize(control->Get_Size().Get_Width(), control->Get_PreferredSize().Get_Height());
    }
    parent->EnableAlign();
  }
  ComPtr<ILayoutManager> CreateCopy() override { return MakeCom<TStackLayout>(); }

 private:
  std::vector<ComPtr<ILayoutControl>> controls_;
};

class TLabelSource : public ComImplements<TBaseObject, ILayoutControlSource> {
 public:
  TControl* GetControl(const std::string& name, const std::string&) override {
    return new TControl(new QLabel(QString::fromStdString(name)));
  }
  ComPtr<ILayoutControl> GetLayoutControl(const std::string&, const std::string&) override { return {}; }
};

ComPtr<ILayoutDescription> StackOfLabels() {
  auto description = MakeCom<TLayoutStyle>();
  description->Set_LayoutManager("Стопка");
  for (int i = 0; i < kItems; ++i) {
    auto item = MakeCom<TLayoutDescriptionControl>();
    item->Set_Name("Метка" + std::to_string(i));
    item->Set_ControlClass("TLabel");
    item->Set_Source("Метки");
    item->Set_PreferredHeight(20);
    description->Get_Items()->Add(item);
  }
  return description;
}

void BM_FillContainerFromDescription(benchmark::State& state) {
  auto factory = MakeCom<TNamedLayoutFactory>();
  factory->Register("Стопка", MakeCom<TStackLayout>());
  auto sources = MakeCom<TLayoutControlsManager>();
  sources->RegisterSource("Метки", MakeCom<TLabelSource>());
  auto constructor = MakeCom<TLayoutConstructor>(factory, sources);
  ComPtr<ILayoutDescription> description = StackOfLabels();
  for (auto _ : state) {
    auto* panel = new TPanel();
    panel->SetBounds(0, 0, 400, 10000);
    {
      auto container = MakeCom<TLayoutContainer>(panel, false);
      constructor->FillContainer(container.Get(), description.Get(), true);
      container->DoLayout();
    }
    delete panel->Widget();
  }
}
BENCHMARK(BM_FillContainerFromDescription)->Unit(benchmark::kMillisecond);

void BM_AddWidgetsToQVBoxLayout(benchmark::State& state) {
  for (auto _ : state) {
    auto* widget = new QWidget();
    widget->resize(400, 10000);
    auto* layout = new QVBoxLayout(widget);
    for (int i = 0; i < kItems; ++i) {
      auto* label = new QLabel(QString::fromStdString("Метка" + std::to_string(i)));
      label->setFixedHeight(20);
      layout->addWidget(label);
    }
    layout->activate();
    delete widget;
  }
}
BENCHMARK(BM_AddWidgetsToQVBoxLayout)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_FillContainerFromDescription", "BM_AddWidgetsToQVBoxLayout");
  });
}
