// Speed of refreshing a summary form: "Т.Свод" (the summary-form tests' database) refilled in
// memory from its three sources of 20,000 lines each (20,000 codes per source), through the
// calculation layer the solver computes, beside three groupings of the same source rows into
// one set by the same keys. Prints the ratio at the end.
//
//   build/bin/bench_summary_refresh [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/zelmar5/bench/uRatioReporter.h"
#include "registers/tests/uSummaryTestSupport.h"
#include "registers/uSummaryLayers.h"

using namespace mv;
using namespace mv::testing;

namespace {

constexpr int kLines = 20'000;

struct Bench : SummaryDatabase {
  Bench() {
    SetUp();
    for (const char* table : {"SRC_A", "SRC_B", "SRC_C"}) {
      Execute(std::string("delete from ") + table);
      // The database bounds a recursion at 1,024 levels: the numbers come from thousands times units.
      Execute(std::string("insert into ") + table +
              " (ID, CODE, YEAR_NO, AMOUNT) with recursive r (n) as (select 0 from rdb$database union all "
              "select n + 1 from r where n < 999) select t.n, lpad(t.n, 6, '0'), 2025, mod(t.n, 97) + 0.5 from "
              "(select a.n * 1000 + b.n + 1 as n from r a cross join r b where a.n < " +
              std::to_string((kLines + 999) / 1000) + ") t where t.n <= " + std::to_string(kLines));
    }
  }
  ~Bench() override { TearDown(); }
  void TestBody() override {}
  using SummaryDatabase::manager_;
  using SummaryDatabase::Opened;
};

std::unique_ptr<Bench> shared;

Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

void BM_RefreshSummaryFromThreeSources(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    ComPtr<ILayer> summary = b.Opened("Т.Свод");
    state.ResumeTiming();
    ComPtr<ILayer> calc;
    MakeCom<TSummaryLayersHelper>()->UpdateSummaryFromSources(*summary, calc, "", nullptr, "");
    if (summary->GetData()->RecordCount() != 3 * kLines) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * 3 * kLines);
}
BENCHMARK(BM_RefreshSummaryFromThreeSources)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same source rows read and merged into one set by code, year and source, three groupings.
void BM_ThreeGroupingsBaseline(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    ComPtr<ILayer> summary = b.manager_->CreateLayer(Variant("Т.Свод"));
    summary->OpenEmpty();
    TStaticSet merged;
    merged.AssignFields(*summary->GetData());
    merged.Open();
    for (const auto& [alias, designation] : {std::pair{"Т.А", "А"}, std::pair{"Т.Б", "Б"}, std::pair{"Т.В", "В"}}) {
      ComPtr<ILayer> source = b.Opened(alias);
      merged.GroupData(source->GetData(), std::string(";keys=Код,Год,Источник;Код=Код;Год=Год;Источник='") + designation +
                                              "';Сумма=sum(Сумма)");
    }
  }
  state.SetItemsProcessed(state.iterations() * 3 * kLines);
}
BENCHMARK(BM_ThreeGroupingsBaseline)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_RefreshSummaryFromThreeSources", "BM_ThreeGroupingsBaseline");
  });
  shared.reset();
  return result;
}
