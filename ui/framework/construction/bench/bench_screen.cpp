// Building a table-editor screen (a header panel, a grid, a button and a label under a border
// layout; a style sheet that styles the grid, a setting of the button) from metadata a second
// time, its definitions cached, beside making the same controls and adapters in code, laying them
// out and setting the same properties. Both run offscreen.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <fstream>
#include <sstream>

#include "engine/manager/uLayersManager.h"
#include "platform/host/uHostProject.h"
#include "platform/orvanta/uTransliterate.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uStdControls.h"
#include "ui/framework/construction/tests/uScreenRoad.h"
#include "ui/framework/uBorderLayout.h"
#include "com/uMarvestaStartup.h"
#include "ui/layer/adapters/uButtonViews.h"
#include "ui/layer/adapters/uCoolGridView.h"

using namespace mv;

namespace {

// Copies the whole stream buffer at once. A file that cannot be opened yields an empty string, not
// an error.
std::string Fixture() {
  std::ifstream file(std::string(MV_SCREENS_FIXTURE));
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

struct Engine {
  // Initialised before the constructor body runs, so db.Settings() can be used there.
  TestDatabase db{Fixture()};
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;

  Engine() {
    StartMarvesta();
    THostProjectOptions options;
    options.connection = db.Settings();
    options.login = "bench";
    project = MakeCom<THostProject>(std::move(options));
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  }
};

// Builds the engine on the first call and hands the same one to both benchmarks. The pointer is
// never deleted, so no engine destructor runs at exit, after main's QApplication is gone.
Engine& Shared() {
  static Engine* engine = new Engine();
  return *engine;
}

void BM_ScreenFromMetadata(benchmark::State& state) {
  // Called for its side effect: the engine starts here, outside the timed loop.
  Shared();
  BuildView(testing::CompositeViewDef("Тест.Экран").Get())->Finalize();  // definitions read once
  for (auto _ : state) {
    auto screen = BuildView(testing::CompositeViewDef("Тест.Экран").Get());
    screen->GetControl()->SetBounds(0, 0, 400, 300);
    screen->DoLayout();
    // Finalize stays inside the loop, so tearing the screen down is timed in both benchmarks.
    screen->Finalize();
  }
}
BENCHMARK(BM_ScreenFromMetadata)->Unit(benchmark::kMicrosecond);

// Enters one new view in three places: among the owner's views under its name, among the owner's
// layout controls, and in the border layout with its constraint. The typed result lets the caller
// set preferred sizes and properties.
template <class View>
ComPtr<View> Child(TControlCompositeView& owner, TControl* control, const char* name, TBorderLayout& layout,
                   const char* constraint) {
  auto view = MakeCom<View>(control, true);
  view->SetInternalObjectName(name);
  owner.AddView(name, view);
  owner.AddLayoutControl(view.Get());
  layout.AddLayoutControl(view.Get(), constraint);
  return view;
}

void BM_SameScreenInCode(benchmark::State& state) {
  Shared();
  for (auto _ : state) {
    auto screen = MakeCom<TControlCompositeView>(new TPanel(), true);
    auto layout = MakeCom<TBorderLayout>();
    screen->Set_LayoutManager(layout);
    auto header = Child<TControlCompositeView>(*screen, new TPanel(), "Панель", *layout, "NORTH");
    header->Get_PreferredSize().Set_Height(30);
    auto grid = Child<TCoolGridView>(*screen, new TCoolGrid(), "Грид", *layout, "CENTER");
    auto button = Child<TButtonView>(*screen, new TButton(), "Кнопка", *layout, "SOUTH");
    button->Get_PreferredSize().Set_Height(25);
    // The label is a bare control and not a view, so it cannot go through Child: it is added
    // directly, and a separate layout wrapper carries its preferred width and its "WEST" place.
    auto* label = new TLabel();
    label->SetName(TransliterateText("Подпись"));
    screen->AddControl(label);
    auto labelLayout = MakeCom<TLayoutControl>(label, false);
    labelLayout->Get_PreferredSize().Set_Width(80);
    screen->AddLayoutControl(labelLayout.Get());
    layout->AddLayoutControl(labelLayout.Get(), "WEST");
    // The row height is set to 20 here and to 31 two calls later, so the order matters: the last
    // value stays, and three grid settings are timed.
    grid->SetPropValue("Размеры.ВысотаСтрок", Variant("20"));
    grid->SetPropValue("Размеры.ВысотаЗаголовков", Variant("40"));
    grid->SetPropValue("Размеры.ВысотаСтрок", Variant("31"));
    button->SetPropValue("Caption", Variant("Сохранить"));
    screen->GetControl()->SetBounds(0, 0, 400, 300);
    screen->DoLayout();
    screen->Finalize();
  }
}
BENCHMARK(BM_SameScreenInCode)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform plugin while it is constructed. A
  // value already in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    // These strings repeat the names BENCHMARK takes from the two functions, so renaming a
    // function means changing them too.
    reporter.PrintRatio("BM_ScreenFromMetadata", "BM_SameScreenInCode");
  });
}
