// Speed of the flips of the balancing table: 1,000 edited lines of a lower basis posted, each
// carried into the upper basis, the general balance and the balance on limits, beside posting the
// same edits with no flip at all. Prints the ratio at the end.
//
//   build/bin/bench_balancing_flip [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "amendments/balancing/bench/uBalancingBenchData.h"
#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisFlips.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Measures what the three flips add to posting edited lines of a lower basis. Both benchmarks
// share one Bench, built on first use, and run the same edit loop from PostEditedLines: one passes
// a callback that executes the flips on each line, the other an empty callback. Because the data
// is shared and the edits are kept, the sums grow from pass to pass while the number of edited
// lines stays the same. The main function prints the ratio of the two, then tears the shared state
// down by hand.
constexpr int kLines = 1'000;

struct Bench : bench::TBalancingBenchDatabase {
  ComPtr<ILayer> upper, lower, general, limits;
  ComPtr<ITruncBalanceManItf> balancing;

  Bench() : TBalancingBenchDatabase({MV_BALANCING_FIXTURE, MV_OPERATIONS_FIXTURE, MV_FLIPS_FIXTURE}) {
    // The same lines in the upper and the lower basis.
    FillLines("TB_BASIS1", 3101, kLines);
    FillLines("TB_BASIS2", 3102, kLines);
    // A single limits row with zero sums, inserted before Start like the basis lines.
    Execute("insert into TB_LIMITS (ID, YEAR_, LIMIT_, SUM_, REST, LayerRef) values (1, '2026', 0, 0, 0, 3191)");
    Start();
    // The first year goes under the bare property name and the others under the name with their
    // index: 2026 has no suffix, 2027 gets 1 and 2028 gets 2.
    const char* years[] = {"2026", "2027", "2028"};
    for (int i = 0; i < 3; ++i)
      ContextualProperties().Set(i == 0 ? "Планирование.ПлановыйГод" : "Планирование.ПлановыйГод" + std::to_string(i), years[i]);
    // Grouping of operations is replaced by a controller that does nothing, and this happens
    // before the bases are read below, so their preparation adds no operation amounts.
    ControllersFactory()->Registrator()->RegisterInstance(kGroupOperationsController, MakeController([](IParamValues*) {}));
    general = Opened("Тест.ОбщиеОстатки");
    limits = Opened("Тест.ОстаткиПоЛимитам");
    balancing = Manager("0");
    auto props = QueryAs<IObjectPropsAccessor>(balancing.Get());
    // The current basis is read before the next one, and both layers are kept here so that the
    // benchmarks work on the same pair throughout.
    upper = props->GetPropValue("ТекущийБазис").AsInterface<ILayer>();
    lower = props->GetPropValue("СледующийБазис").AsInterface<ILayer>();
  }
};

// A plain static would be built before main and destroyed after it; the pointer lets the first
// benchmark build the data and main release it.
std::unique_ptr<Bench> shared;

Bench& Shared() {
  // Benchmarks call this ahead of their timing loop, so building the database is not measured.
  // Repeated runs of a benchmark function reuse the same object.
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

// Every lower line's SEnd raised by one and posted, `beforePost` running first for each.
template <class BeforePost>
void PostEditedLines(TStaticSet& lower, BeforePost beforePost) {
  WithFieldsWritable(lower, [&] {
    // Looked up once for the whole pass, so that the search by name is not timed for each line.
    TField& end = lower.FieldByName("СуммаEnd");
    for (lower.First(); !lower.Eof(); lower.Next()) {
      lower.Edit();
      // Adding to the present value makes each pass a real change: a sum of 10 becomes 11 in the
      // first pass and 12 in the second. Writing a fixed value would change nothing after the
      // first pass.
      end.SetAsFloat(end.AsFloat() + 1);
      // Runs between Edit and Post, while the new sum is in the record but not yet posted.
      beforePost();
      lower.Post();
    }
    // Called once after the last line, in both benchmarks, so its cost is part of both sides of
    // the ratio.
    lower.CommitUpdates();
  });
}

void BM_PostWithFlips(benchmark::State& state) {
  Bench& b = Shared();
  // Parameters and controllers are made before the loop, so the timing covers executing the flips
  // and not setting them up.
  auto toUpper = MakeCom<TParamValues>();
  toUpper->Set_AsItf("Базис", ComPtr<IUnknown>(b.lower));
  toUpper->Set_AsItf("ВерхнийБазис", ComPtr<IUnknown>(b.upper));
  // Set_AsItf takes an interface, so the mapping strings are wrapped in string value objects.
  toUpper->Set_AsItf("МаппингКлючи", ComPtr<IUnknown>(MakeCom<TStringValue>(b.balancing->GetMappingKeys())));
  toUpper->Set_AsItf("МаппингПараметры", ComPtr<IUnknown>(MakeCom<TStringValue>(b.balancing->GetMappingParams())));
  auto toGeneral = MakeCom<TParamValues>();
  toGeneral->Set_AsItf("Базис", ComPtr<IUnknown>(b.lower));
  toGeneral->Set_AsItf("ОбщиеОстатки", ComPtr<IUnknown>(b.general));
  toGeneral->Set_Value("ТипБазиса", Variant(kExpensesBasis));
  auto toLimits = MakeCom<TParamValues>();
  toLimits->Set_AsItf("Базис", ComPtr<IUnknown>(b.lower));
  toLimits->Set_AsItf("ОстаткиПоЛимитам", ComPtr<IUnknown>(b.limits));
  toLimits->Set_Value("ТипБазиса", Variant(kExpensesBasis));
  ComPtr<IController> flipUpper = CreateController(kFlipToPrevBasisName);
  ComPtr<IController> flipGeneral = CreateController(kFlipToGeneralBalanceName);
  ComPtr<IController> flipLimits = CreateController(kFlipToBalanceForLimitsName);
  for (auto _ : state) {
    // The three flips run one after another on the same unposted line, which makes 3,000
    // controller calls in one iteration.
    PostEditedLines(*b.lower->GetData(), [&] {
      flipUpper->Execute(toUpper.Get());
      flipGeneral->Execute(toGeneral.Get());
      flipLimits->Execute(toLimits.Get());
    });
    benchmark::DoNotOptimize(b.upper->GetData()->RecordCount());
  }
  // An item is one edited line, so 10 iterations count as 10,000 items.
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PostWithFlips)->Unit(benchmark::kMillisecond);

// The same edits posted with no flip connected.
void BM_PostWithoutFlips(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    // The empty callback keeps the loop, the edits and the commit identical, leaving the flips as
    // the difference.
    PostEditedLines(*b.lower->GetData(), [] {});
    benchmark::DoNotOptimize(b.lower->GetData()->RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PostWithoutFlips)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    // The names must match the registered benchmark functions, since the ratio is looked up by
    // them.
    reporter.PrintRatio("BM_PostWithFlips", "BM_PostWithoutFlips");
  });
  // Released while main is still running, so the database and layers do not wait for static
  // destruction, whose order across source files is not fixed.
  shared.reset();
  // The years set by Bench live outside it, so destroying the fixture does not remove them.
  ContextualProperties().ClearSources();
  return result;
}
