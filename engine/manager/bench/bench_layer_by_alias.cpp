// Speed of the engine's main road: creating a layer of 100,000 expense lines by its alias (the
// prototype already cached) and opening it through the layers manager, beside a plain fetch loop
// of the same SELECT through the database's client interface. Prints the ratio at the end.
//
//   build/bin/bench_layer_by_alias [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/dataaccess/bench/uExpensesBench.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostProject.h"
#include "platform/zelmar5/bench/uRatioReporter.h"


using namespace mv;

namespace {

constexpr int kRows = 100'000;

constexpr const char* kFixture = R"(
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2, 'Расходы', 'EXPENSES', 'Бюджет.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (21, 2, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (22, 2, 'КБК', 'CODE', 3, 1, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (23, 2, 'Год', 'YEAR_NO', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (24, 2, 'Вид', 'KIND', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (25, 2, 'Сумма', 'AMOUNT', 23, 2, 0);
)";

struct Bench {
  TestDatabase db{std::string(bench::kExpensesTable) + kFixture};
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;

  Bench() {
    bench::FillExpenses(db, kRows);
    THostProjectOptions options;
    options.connection = db.Settings();
    options.login = "bench";
    project = MakeCom<THostProject>(std::move(options));
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    manager->CreateLayer(Variant("Бюджет.Расходы"));  // the prototype, cached from now on
  }
};

// Made on first use, dropped at the end of main with its database.
std::unique_ptr<Bench> shared;

Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

void BM_CreateAndOpenByAlias(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    ComPtr<ILayer> layer = b.manager->CreateLayer(Variant("бюджет.расходы"));
    layer->Open(nullptr, false);
    benchmark::DoNotOptimize(layer->GetData()->RecordCount());
    state.PauseTiming();
    layer.Reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CreateAndOpenByAlias)->Unit(benchmark::kMillisecond);

void BM_FetchBaseline(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(bench::FetchExpenses(b.db));
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FetchBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_CreateAndOpenByAlias", "BM_FetchBaseline");
  });
  shared.reset();
  return result;
}
