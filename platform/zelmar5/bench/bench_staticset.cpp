// Speed of the dataset on 1,000,000 rows: appending, a three-condition filter (beside the same
// filter written by hand over std::vector rows), an index on two fields, Locate, and walking the
// change log after 10% edits. Prints the filter's ratio to the hand-written loop at the end.
//
//   build/bin/bench_staticset [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/zelmar5/bench/uBenchRandom.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;

namespace {

constexpr int kRows = 1'000'000;
const char* const kFilter = "Pos > 500 and Amount < 0,5 and Name = 'n7'";

struct Row {
  int id;
  int pos;
  double amount;
  std::string name;
};

// The same deterministic data for the set and the baseline.
const std::vector<Row>& Data() {
  static const std::vector<Row> rows = [] {
    std::vector<Row> out;
    out.reserve(kRows);
    XorShift next;
    for (int i = 0; i < kRows; ++i)
      out.push_back({i + 1, static_cast<int>(next() % 1000), static_cast<double>(next() % 10000) / 10000.0,
                     "n" + std::to_string(next() % 100)});
    return out;
  }();
  return rows;
}

void AddFields(TStaticSet& set) {
  set.AddField("ID", FieldType::Integer);
  set.AddField("Pos", FieldType::Integer);
  set.AddField("Amount", FieldType::Float);
  set.AddField("Name", FieldType::String, 20);
}

void AppendAll(TStaticSet& set) {
  TField& id = set.FieldByName("ID");
  TField& pos = set.FieldByName("Pos");
  TField& amount = set.FieldByName("Amount");
  TField& name = set.FieldByName("Name");
  for (const Row& r : Data()) {
    set.Append();
    id.SetAsInteger(r.id);
    pos.SetAsInteger(r.pos);
    amount.SetAsFloat(r.amount);
    name.SetAsString(r.name);
    set.Post();
  }
}

// One filled set shared by the read-only benchmarks.
TStaticSet& Filled() {
  static TStaticSet* set = [] {
    auto* s = new TStaticSet();
    AddFields(*s);
    s->Open();
    AppendAll(*s);
    s->CommitUpdates();
    return s;
  }();
  return *set;
}

void BM_Append(benchmark::State& state) {
  Data();
  for (auto _ : state) {
    TStaticSet set;
    AddFields(set);
    set.Open();
    AppendAll(set);
    benchmark::DoNotOptimize(set.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond);

void BM_AppendBaseline(benchmark::State& state) {
  const auto& data = Data();
  for (auto _ : state) {
    std::vector<Row> rows;
    for (const Row& r : data) rows.push_back(r);
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AppendBaseline)->Unit(benchmark::kMillisecond);

void BM_Filter3(benchmark::State& state) {
  TStaticSet& set = Filled();
  set.SetFilter(kFilter);
  int count = 0;
  for (auto _ : state) {
    set.SetFiltered(true);
    count = set.RecordCount();
    benchmark::DoNotOptimize(count);
    set.SetFiltered(false);
  }
  state.counters["rows"] = count;
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Filter3)->Unit(benchmark::kMillisecond);

void BM_Filter3Baseline(benchmark::State& state) {
  const auto& rows = Data();
  std::vector<uint32_t> out;
  out.reserve(rows.size() / 4);
  for (auto _ : state) {
    out.clear();
    for (size_t i = 0; i < rows.size(); ++i) {
      const Row& r = rows[i];
      if (r.pos > 500 && r.amount < 0.5 && r.name == "n7") out.push_back(static_cast<uint32_t>(i));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["rows"] = static_cast<double>(out.size());
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Filter3Baseline)->Unit(benchmark::kMillisecond);

void BM_IndexTwoFields(benchmark::State& state) {
  TStaticSet& set = Filled();
  for (auto _ : state) {
    set.SetIndexFieldNames("Pos;-Name");
    benchmark::DoNotOptimize(set.RecordCount());
    set.SetIndexFieldNames("");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_IndexTwoFields)->Unit(benchmark::kMillisecond);

void BM_LocateInteger(benchmark::State& state) {
  TStaticSet& set = Filled();
  set.RecordCount();
  for (auto _ : state) benchmark::DoNotOptimize(set.Locate("ID", Variant(int32_t{kRows - 10})));
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LocateInteger)->Unit(benchmark::kMillisecond);

void BM_LocateTwoFields(benchmark::State& state) {
  TStaticSet& set = Filled();
  const Row& target = Data()[kRows - 10];
  const Variant key = Variant::MakeArray({Variant(target.name), Variant(int32_t{target.id})});
  for (auto _ : state) benchmark::DoNotOptimize(set.Locate("Name;ID", key));
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LocateTwoFields)->Unit(benchmark::kMillisecond);

void BM_ChangeLogWalk(benchmark::State& state) {
  TStaticSet set;
  AddFields(set);
  set.Open();
  AppendAll(set);
  set.CommitUpdates();
  // Edit every tenth record.
  TField& amount = set.FieldByName("Amount");
  int n = 0;
  for (set.First(); !set.Eof(); set.Next()) {
    if (n++ % 10 == 0) {
      set.Edit();
      amount.SetAsFloat(amount.AsFloat() + 1);
      set.Post();
    }
  }
  TSector sector = set.SectorByName("Amount");
  size_t entries = 0;
  for (auto _ : state) {
    double delta = 0;
    const auto log = set.ChangeLog();
    for (const TChangeLogEntry& e : log) delta += sector.AsFloat(e.buffer) - sector.AsFloat(e.oldBuffer);
    entries = log.size();
    benchmark::DoNotOptimize(delta);
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_ChangeLogWalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_Filter3", "BM_Filter3Baseline");
  reporter.PrintRatio("BM_Append", "BM_AppendBaseline");
  benchmark::Shutdown();
  return 0;
}
