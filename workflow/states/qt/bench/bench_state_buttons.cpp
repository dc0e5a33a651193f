// A document grid of 50,000 rows and eight data columns, offscreen: rendering the first page and then the last page
// (scrolled to the end) with the state column ("Платформа.Состояния.ДобавитьПолеРазыменовкиПоСостоянию")
// and a state picture per row, beside the same grid without them, in the same run. Prints the
// ratio (the aim is at most 1.3).
//
//   build/bin/bench_state_buttons [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/belmaro/uParamValues.h"
#include "platform/controls/uImageList.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "workflow/states/qt/uStateDisplay.h"
#include "workflow/states/tests/uFakeScheme.h"

namespace mv {
namespace {

constexpr int kRows = 50'000;
constexpr int kStates = 5;
constexpr int kDataColumns = 6;  // besides "ID" and "Сумма"

ComPtr<TStateWorkflow> Workflow() {
  testing::FakeScheme scheme{"Расходы", {}, {}};
  for (int code = 1; code <= kStates; ++code) scheme.states.push_back({code, "Состояние " + std::to_string(code)});
  return testing::BuildWorkflow(scheme);
}

void FillDocuments(TStaticSet& set) {
  set.AddField("ID", FieldType::Integer);
  set.AddField("DocStateRef", FieldType::Integer);
  set.AddField("Сумма", FieldType::Float);
  for (int c = 0; c < kDataColumns; ++c) set.AddField("Поле" + std::to_string(c), FieldType::String, 40);
  set.Open();
  set.SetOptions(0);  // loaded rows, not pending changes
  for (int i = 0; i < kRows; ++i) {
    set.Append();
    set.FieldByName("ID").SetAsInteger(i + 1);
    set.FieldByName("DocStateRef").SetAsInteger(i % kStates + 1);
    set.FieldByName("Сумма").SetAsFloat(i * 0.5);
    for (int c = 0; c < kDataColumns; ++c) set.Fields(3 + c).SetAsString("значение " + std::to_string(i % 97 + c));
    set.Post();
  }
  set.First();
}

// The grid's rows painted: the first page, then the last one.
void RenderFirstAndLastPage(TCoolGrid& grid) {
  grid.View()->scrollToTop();
  benchmark::DoNotOptimize(grid.Widget()->grab());
  grid.View()->scrollToBottom();
  benchmark::DoNotOptimize(grid.Widget()->grab());
}

void RunGrid(benchmark::State& state, bool withStates) {
  TStaticSet set;
  FillDocuments(set);
  TDataSource source;
  source.SetDataSet(&set);
  TCoolGrid grid;
  grid.Widget()->resize(1200, 600);
  grid.SetDataSource(&source);
  for (const std::string& field : set.FieldNames()) {
    if (field == "DocStateRef") continue;  // the state column is the controller's
    TGridColumn& column = grid.ColumnsInterface()->Add();
    column.fieldName = column.name = column.caption = field;
  }
  grid.GetActiveColumns().Changed();
  auto images = MakeCom<TImageList>(16, 16);
  for (int i = 0; i < kStates; ++i) images->Add(QImage(16, 16, QImage::Format_ARGB32));
  ComPtr<TStateWorkflow> workflow = Workflow();
  ComPtr<IController> column;  // the per-grid instance lives as long as the grid
  if (withStates) {
    column = MakeCom<TAddDereferenceStateFldControllers>();
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(int32_t{0}));
    params->Set_Value("Грид", Variant(int32_t{grid.ObjectHandle()}));
    params->Set_AsItf("СхемаСостояний", ComPtr<IStateWorkflow>(workflow));
    column->Execute(params.Get());
    grid.SetRecordImages(images.Get());
    TField& code = set.FieldByName("DocStateRef");
    grid.OnGetImageIndex = [&](TCoolGrid&, const TCoolGrid::ImageSetter& setter) {
      ComPtr<IState> found = workflow->GetStateByCode(static_cast<int32_t>(code.AsInteger()));
      if (found) setter({found->Get_Code() - 1}, found->Get_Name());
    };
  }
  grid.Widget()->show();
  for (auto _ : state) RenderFirstAndLastPage(grid);
}

void BM_GridWithStateColumnAndPictures(benchmark::State& state) { RunGrid(state, true); }
void BM_GridWithoutStateControllers(benchmark::State& state) { RunGrid(state, false); }
BENCHMARK(BM_GridWithStateColumnAndPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridWithoutStateControllers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return mv::RunBenchmarks(argc, argv, [](const mv::RatioReporter& reporter) {
    reporter.PrintRatio("BM_GridWithStateColumnAndPictures", "BM_GridWithoutStateControllers");
  });
}
