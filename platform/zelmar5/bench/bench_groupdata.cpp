// Speed of grouping: 10,000, 100,000 and 1,000,000 rows into a hundredth as many keys with two
// sums, beside the same group-by written by hand over a hash map in the same run; the same
// grouping folded into rows that exist already; and keys chosen to collide in an unseeded hash
// beside ordinary ones. Prints the ratios.
//
//   build/bin/bench_groupdata [--benchmark_filter=...] [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/zelmar5/bench/uBenchRandom.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;

namespace {

constexpr int kSizes[] = {10'000, 100'000, 1'000'000};
const char* const kOptions = "keys=K;A=sum(A);B=sum(B)";

struct Row {
  int32_t key;
  double a;
  double b;
};

// The same deterministic rows for the set and the baseline: `rows` rows over rows / 100 keys.
const std::vector<Row>& Data(int rows) {
  static std::map<int, std::vector<Row>> data;
  std::vector<Row>& out = data[rows];
  if (out.empty()) {
    out.reserve(static_cast<size_t>(rows));
    XorShift next;
    const uint64_t keys = static_cast<uint64_t>(rows / 100);
    for (int i = 0; i < rows; ++i)
      out.push_back({static_cast<int32_t>(next() % keys), static_cast<double>(next() % 10000) / 100.0,
                     static_cast<double>(next() % 1000)});
  }
  return out;
}

void AddFields(TStaticSet& set) {
  set.AddField("K", FieldType::Integer);
  set.AddField("A", FieldType::Float);
  set.AddField("B", FieldType::Float);
}

TStaticSet& Source(int rows) {
  static std::map<int, TStaticSet*> sets;
  TStaticSet*& set = sets[rows];
  if (!set) {
    set = new TStaticSet();
    AddFields(*set);
    set->Open();
    TRelation& rel = set->Relation();
    rel.Reserve(static_cast<size_t>(rows));
    for (const Row& r : Data(rows)) {
      const RecBuf b = rel.AppendRecord();
      rel.ColumnAt(0).SetInt(b, r.key);
      rel.ColumnAt(1).SetFloat(b, r.a);
      rel.ColumnAt(2).SetFloat(b, r.b);
    }
    set->Synchronize();
  }
  return *set;
}

void BM_GroupData(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  TStaticSet& source = Source(rows);
  for (auto _ : state) {
    TStaticSet target;
    AddFields(target);
    target.Open();
    target.GroupData(&source, kOptions);
    benchmark::DoNotOptimize(target.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_GroupData)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond);

void BM_GroupDataBaseline(benchmark::State& state) {
  const std::vector<Row>& rows = Data(static_cast<int>(state.range(0)));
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
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_GroupDataBaseline)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond);

// The sums of 1,000,000 rows folded into 10,000 rows the target holds already (each marked
// modified).
void BM_GroupDataIntoExistingRows(benchmark::State& state) {
  TStaticSet& source = Source(kSizes[2]);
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
  state.SetItemsProcessed(state.iterations() * kSizes[2]);
}
BENCHMARK(BM_GroupDataIntoExistingRows)->Unit(benchmark::kMillisecond);

// 200,000 rows of 100,000 distinct 64-bit keys, either ordinary (scattered) or chosen so that
// a hash without a secret seed sends them all to one place of the key table; the two should
// take the same time.
constexpr int kFloodKeys = 100'000;

TStaticSet& KeySource(bool chosen) {
  static TStaticSet* sets[2] = {};
  TStaticSet*& set = sets[chosen ? 1 : 0];
  if (!set) {
    set = new TStaticSet();
    set->AddField("K", FieldType::LargeInt);
    set->AddField("A", FieldType::Float);
    set->AddField("B", FieldType::Float);
    set->Open();
    TRelation& rel = set->Relation();
    XorShift next;
    for (int i = 0; i < 2 * kFloodKeys; ++i) {
      const uint64_t k = static_cast<uint64_t>(1 + i % kFloodKeys);
      const RecBuf b = rel.AppendRecord();
      rel.ColumnAt(0).SetInt(b, static_cast<int64_t>(chosen ? UnmixedKey(k << 24) : k * 0x9E3779B97F4A7C15ULL));
      rel.ColumnAt(1).SetFloat(b, static_cast<double>(next() % 100));
      rel.ColumnAt(2).SetFloat(b, 1);
    }
    set->Synchronize();
  }
  return *set;
}

void BM_GroupDataKeys(benchmark::State& state) {
  TStaticSet& source = KeySource(state.range(0) != 0);
  for (auto _ : state) {
    TStaticSet target;
    target.AddField("K", FieldType::LargeInt);
    target.AddField("A", FieldType::Float);
    target.AddField("B", FieldType::Float);
    target.Open();
    target.GroupData(&source, kOptions);
    benchmark::DoNotOptimize(target.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * 2 * kFloodKeys);
}
BENCHMARK(BM_GroupDataKeys)->ArgName("chosen")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    for (int rows : kSizes)
      reporter.PrintRatio("BM_GroupData/" + std::to_string(rows), "BM_GroupDataBaseline/" + std::to_string(rows));
    reporter.PrintRatio("BM_GroupDataKeys/chosen:1", "BM_GroupDataKeys/chosen:0");
  });
}
