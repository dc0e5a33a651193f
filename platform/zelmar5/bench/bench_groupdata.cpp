// Speed of grouping: 1,000,000 rows into 10,000 keys with two sums, beside the same group-by
// written by hand over a hash map in the same run, and the same grouping folded into rows that
// exist already. Prints the ratio to the hand-written loop at the end.
//
//   build/bin/bench_groupdata [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/zelmar5/bench/uBenchRandom.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;

namespace {

constexpr int kRows = 1'000'000;
constexpr int kKeys = 10'000;
const char* const kOptions = "keys=K;A=sum(A);B=sum(B)";

struct Row {
  int32_t key;
  double a;
  double b;
};

// The same deterministic rows for the set and the baseline.
const std::vector<Row>& Data() {
  static const std::vector<Row> rows = [] {
    std::vector<Row> out;
    out.reserve(kRows);
    XorShift next;
    for (int i = 0; i < kRows; ++i)
      out.push_back({static_cast<int32_t>(next() % kKeys), static_cast<double>(next() % 10000) / 100.0,
                     static_cast<double>(next() % 1000)});
    return out;
  }();
  return rows;
}

void AddFields(TStaticSet& set) {
  set.AddField("K", FieldType::Integer);
  set.AddField("A", FieldType::Float);
  set.AddField("B", FieldType::Float);
}

TStaticSet& Source() {
  static TStaticSet* set = [] {
    auto* s = new TStaticSet();
    AddFields(*s);
    s->Open();
    TRelation& rel = s->Relation();
    rel.Reserve(kRows);
    for (const Row& r : Data()) {
      const RecBuf b = rel.AppendRecord();
      rel.ColumnAt(0).SetInt(b, r.key);
      rel.ColumnAt(1).SetFloat(b, r.a);
      rel.ColumnAt(2).SetFloat(b, r.b);
    }
    s->Synchronize();
    return s;
  }();
  return *set;
}

void BM_GroupData(benchmark::State& state) {
  TStaticSet& source = Source();
  for (auto _ : state) {
    TStaticSet target;
    AddFields(target);
    target.Open();
    target.GroupData(&source, kOptions);
    benchmark::DoNotOptimize(target.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GroupData)->Unit(benchmark::kMillisecond);

void BM_GroupDataBaseline(benchmark::State& state) {
  const std::vector<Row>& rows = Data();
  for (auto _ : state) {
    std::unordered_map<int32_t, size_t> index;
    std::vector<Row> groups;
    for (const Row& r : rows) {
      auto [it, added] = index.try_emplace(r.key, groups.size());
      if (added) groups.push_back({r.key, 0, 0});
      Row& g = groups[it->second];
      g.a += r.a;
      g.b += r.b;
    }
    benchmark::DoNotOptimize(groups.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GroupDataBaseline)->Unit(benchmark::kMillisecond);

// The sums folded into 10,000 rows the target holds already (each marked modified).
void BM_GroupDataIntoExistingRows(benchmark::State& state) {
  TStaticSet& source = Source();
  TStaticSet target;
  AddFields(target);
  target.Open();
  target.GroupData(&source, kOptions);
  target.CommitUpdates();
  for (auto _ : state) {
    target.GroupData(&source, kOptions);
    state.PauseTiming();
    target.CancelUpdates();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GroupDataIntoExistingRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_GroupData", "BM_GroupDataBaseline");
  benchmark::Shutdown();
  return 0;
}
