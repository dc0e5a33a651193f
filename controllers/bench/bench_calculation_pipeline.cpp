// Speed of a layer's standard calculation: 100,000 budget lines with one formula field and one
// handbook field calculated through the pipeline its description handler builds (dereference,
// formulas, dereference again, restriction filter), beside what the calculation must do at
// least: the solver's calculation plus one fill of the handbook field by its handler, in the same
// run. Prints the ratio at the end.
//
//   build/bin/bench_calculation_pipeline [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <string>

#include "engine/fields/bench/uHandbookLinesBench.h"
#include "engine/fields/uLayerSolver.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLinkedFieldHandlersItf.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostProject.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

constexpr int kCodes = 1'000;
constexpr int kLines = 100'000;

// The lines get one formula field besides their handbook field.
const std::string kFixture = std::string(bench::kHandbookLinesFixture) +
                             "INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, Formula1)"
                             " VALUES (26, 2, 'Удвоено', 4, 4, 0, '''Сумма * 2''');";

struct Bench {
  TestDatabase db{kFixture};
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  ComPtr<ILayer> lines;
  ComPtr<ILinkedFieldHandler> handler;

  Bench() {
    bench::FillHandbookLines(db, kCodes, kLines);
    THostProjectOptions options;
    options.connection = db.Settings();
    options.login = "bench";
    project = MakeCom<THostProject>(std::move(options));
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    lines = manager->CreateLayer(Variant("Бюджет.Строки"));
    lines->Open(nullptr, true);  // the handbook opened, the solve information built
    handler = QueryAs<ILinkedFieldHandler>(lines->GetCustomizer()->LinkedFieldsList()->Get("КБК").Get());
  }
};

Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_StandardPipeline(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) b.lines->CalculateSimple();
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_StandardPipeline)->Unit(benchmark::kMillisecond);

void BM_SolverAndOneFill(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    GetLayerSolver()->CalculateLayer(b.lines.Get(), nullptr, nullptr);
    b.handler->FillDataSet(*b.lines->GetData());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_SolverAndOneFill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_StandardPipeline", "BM_SolverAndOneFill");
  });
}
