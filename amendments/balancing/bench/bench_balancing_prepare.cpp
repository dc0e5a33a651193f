// Speed of preparing a basis of the balancing table: 50,000 budget lines with three sum fields
// are read, folded by their key, given their balancing columns and end sums through the manager
// (as reading "ТекущийБазис" does), beside one grouping of the same rows into the same keys with
// the same sums. Prints the ratio at the end.
//
//   build/bin/bench_balancing_prepare [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "amendments/balancing/bench/uBalancingBenchData.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using namespace mv::testing;

namespace {

constexpr int kLines = 50'000;
constexpr const char* kFoldRule = "insert=true;keys=КБК;Сумма=Sum(Сумма);Сумма1=Sum(Сумма1);Сумма2=Sum(Сумма2)";

struct Bench : bench::TBalancingBenchDatabase {
  Bench() : TBalancingBenchDatabase({MV_BALANCING_FIXTURE}) {
    FillLines("TB_BASIS1", 3101, kLines);
    Start();
    // The preparation alone: this fixture has no operations to group in (bench_balancing_operation
    // measures the grouping).
    ControllersFactory()->Registrator()->RegisterInstance(kGroupOperationsController, MakeController([](IParamValues*) {}));
  }
};

std::unique_ptr<Bench> shared;

Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

void BM_PrepareBasis(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();  // a new manager, whose basis is not open yet
    ComPtr<ITruncBalanceManItf> manager = b.Manager("1");
    state.ResumeTiming();
    auto basis = QueryAs<IObjectPropsAccessor>(manager.Get())->GetPropValue("ТекущийБазис").AsInterface<ILayer>();
    benchmark::DoNotOptimize(basis->GetData()->RecordCount());
    state.PauseTiming();
    QueryAs<IObject>(manager.Get())->Finalize();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PrepareBasis)->Unit(benchmark::kMillisecond);

// The same rows grouped once into the same keys with the same sums.
void BM_GroupSameRows(benchmark::State& state) {
  Bench& b = Shared();
  ComPtr<ILayer> lines = b.Opened("Тест.Базис1");
  TStaticSet& source = *lines->GetData();
  for (auto _ : state) {
    TStaticSet target;
    target.AssignFields(source);
    target.Open();
    target.GroupData(&source, kFoldRule);
    benchmark::DoNotOptimize(target.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_GroupSameRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_PrepareBasis", "BM_GroupSameRows");
  });
  shared.reset();
  return result;
}
