// Speed of an operation on a basis of the balancing table: an indexing operation computed over
// 50,000 budget lines of a prepared basis and the shown operations grouped into the basis again,
// beside one grouping of the same operation rows into the basis alone. Prints the ratio at the end.
//
//   build/bin/bench_balancing_operation [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "amendments/balancing/bench/uBalancingBenchData.h"
#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisComputedOperations.h"
#include "amendments/balancing/uBasisOperations.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Compares an indexing operation followed by regrouping with a single grouping of that operation's
// rows into the same basis. Both benchmarks use one shared Bench, whose operations list stands on
// operation 123 with one row for each basis line. The first recomputes the operation and then
// groups the shown operations through the manager; the second calls the grouping directly with a
// rule built from the manager's mapping. The main function prints the ratio and releases the
// shared data.
constexpr int kLines = 50'000;

struct Bench : bench::TBalancingBenchDatabase {
  ComPtr<ILayer> basis, list;
  ComPtr<ITruncBalanceManItf> balancing;

  Bench() : TBalancingBenchDatabase({MV_BALANCING_FIXTURE, MV_OPERATIONS_FIXTURE}) {
    FillLines("TB_BASIS1", 3101, kLines);
    // Any rows the fixture script gave operation 123 go first, so that it ends up with exactly
    // 50,000.
    Execute("delete from TB_NOTES where OPERATION_ID = 123");
    // Row n gets the ID 1000 + n and the code L followed by n, so row 1 is 1001 with L1. The codes
    // equal those from FillLines, which gives each operation row a basis line to be grouped into.
    Execute("insert into TB_NOTES (ID, OPERATION_ID, KBK, LayerRef)" + OverLines("1000 + n, 123, 'L' || n, 3111", kLines));
    Start();
    balancing = Manager("1");
    auto props = QueryAs<IObjectPropsAccessor>(balancing.Get());
    basis = props->GetPropValue("ТекущийБазис").AsInterface<ILayer>();
    list = balancing->GetOpersList();
    // The list must stand on operation 123 before the benchmarks run: its detail rows are taken
    // from the list without naming an operation.
    list->GetData()->Locate("ИД", Variant(int32_t{123}));
  }
};

std::unique_ptr<Bench> shared;

Bench& Shared() {
  // Built on the first call, ahead of the timing loop, and kept for later runs because filling
  // 50,000 lines is slow.
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

void BM_IndexAndRegroup(benchmark::State& state) {
  Bench& b = Shared();
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(b.balancing));
  params->Set_AsItf("СписокОпераций", ComPtr<IUnknown>(b.list));
  params->Set_AsItf("Таблица", ComPtr<IUnknown>(b.basis));
  // Created once outside the loop, so the lookup by name is not timed.
  ComPtr<IController> indexing = CreateController(kIndexingOperationName);
  for (auto _ : state) {
    indexing->Execute(params.Get());
    // Has to follow the indexing: grouping first would put the operation's previous rows into the
    // basis.
    GroupOperationsIntoBasis(*b.balancing, false);
    benchmark::DoNotOptimize(b.basis->GetData()->RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_IndexAndRegroup)->Unit(benchmark::kMillisecond);

// The operation's rows grouped once into the basis's change columns.
void BM_GroupOperationRows(benchmark::State& state) {
  Bench& b = Shared();
  TStaticSet& rows = *b.list->GetDetail("ОписаниеОперации", false, false)->GetData();
  // Rows meet basis lines by КБК, the change sums come from the manager's own mapping, and Count
  // adds 1 for each row, so a line with one operation row counts 1.
  const std::string rule = "default=false;keys=КБК;" + BuildUpdSumRule(b.balancing->GetMappingParams()) + ";Count=Sum(1)";
  for (auto _ : state) {
    GroupIntoBasis(*b.basis->GetData(), &rows, rule);
    benchmark::DoNotOptimize(b.basis->GetData()->RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_GroupOperationRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_IndexAndRegroup", "BM_GroupOperationRows");
  });
  // Frees the layers and the database before main returns instead of during static destruction.
  shared.reset();
  return result;
}
