// Speed of the dataset on 1,000,000 rows: appending, a three-condition filter at 10,000, 100,000
// and 1,000,000 rows (beside the same filter written by hand twice: the natural loop over a
// vector of row structs, and a loop without data-dependent branches over column vectors), an
// index on two fields, Locate, walking the change log after 10% edits; and the memory a set of
// 1,000,000 rows of ten typed columns holds per byte of its raw values. Prints the ratios and the
// memory figure at the end.
//
//   build/bin/bench_staticset [--benchmark_filter=...] [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <fstream>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/uDateTime.h"
#include "platform/zelmar5/bench/uBenchRandom.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/uSpareStorage.h"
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

void AppendAll(TStaticSet& set, int rows = kRows) {
  TField& id = set.FieldByName("ID");
  TField& pos = set.FieldByName("Pos");
  TField& amount = set.FieldByName("Amount");
  TField& name = set.FieldByName("Name");
  for (int i = 0; i < rows; ++i) {
    const Row& r = Data()[static_cast<size_t>(i)];
    set.Append();
    id.SetAsInteger(r.id);
    pos.SetAsInteger(r.pos);
    amount.SetAsFloat(r.amount);
    name.SetAsString(r.name);
    set.Post();
  }
}

// Filled sets shared by the read-only benchmarks: the first `rows` rows of the data.
TStaticSet& Filled(int rows = kRows) {
  static std::map<int, TStaticSet*> sets;
  TStaticSet*& set = sets[rows];
  if (!set) {
    set = new TStaticSet();
    AddFields(*set);
    set->Open();
    AppendAll(*set, rows);
    set->CommitUpdates();
  }
  return *set;
}

// Registered before the sets below: what they leave with the allocator (memory already faulted
// in) would speed up a baseline measured after them.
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

constexpr int kFilterSizes[] = {10'000, 100'000, 1'000'000};

void BM_Filter3(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  TStaticSet& set = Filled(rows);
  set.SetFilter(kFilter);
  int count = 0;
  for (auto _ : state) {
    set.SetFiltered(true);
    count = set.RecordCount();
    benchmark::DoNotOptimize(count);
    set.SetFiltered(false);
  }
  state.counters["rows"] = count;
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Filter3)->Arg(kFilterSizes[0])->Arg(kFilterSizes[1])->Arg(kFilterSizes[2])->Unit(benchmark::kMicrosecond);

// The filter as one would first write it: a loop over row structs with short-circuit tests.
void BM_Filter3Baseline(benchmark::State& state) {
  const size_t rows = static_cast<size_t>(state.range(0));
  const auto& data = Data();
  std::vector<uint32_t> out;
  out.reserve(rows);
  for (auto _ : state) {
    out.clear();
    for (size_t i = 0; i < rows; ++i) {
      const Row& r = data[i];
      if (r.pos > 500 && r.amount < 0.5 && r.name == "n7") out.push_back(static_cast<uint32_t>(i));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["rows"] = static_cast<double>(out.size());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows));
}
BENCHMARK(BM_Filter3Baseline)->Arg(kFilterSizes[0])->Arg(kFilterSizes[1])->Arg(kFilterSizes[2])->Unit(benchmark::kMicrosecond);

// The filter at its fastest by hand: column vectors, every condition evaluated, no branch on the
// data (the row number is written always and kept by adding the test's result).
struct Columns {
  std::vector<int32_t> pos;
  std::vector<double> amount;
  std::vector<std::string> name;
};

const Columns& ColumnData() {
  static const Columns columns = [] {
    Columns c;
    for (const Row& r : Data()) {
      c.pos.push_back(r.pos);
      c.amount.push_back(r.amount);
      c.name.push_back(r.name);
    }
    return c;
  }();
  return columns;
}

void BM_Filter3BranchFree(benchmark::State& state) {
  const size_t rows = static_cast<size_t>(state.range(0));
  const Columns& c = ColumnData();
  std::vector<uint32_t> out(rows);
  size_t k = 0;
  for (auto _ : state) {
    k = 0;
    for (size_t i = 0; i < rows; ++i) {
      const std::string& name = c.name[i];
      // Every name has two characters at least ("n" and a number).
      const bool keep = (c.pos[i] > 500) & (c.amount[i] < 0.5) & (name.size() == 2) & (name[0] == 'n') & (name[1] == '7');
      out[k] = static_cast<uint32_t>(i);
      k += keep;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["rows"] = static_cast<double>(k);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows));
}
BENCHMARK(BM_Filter3BranchFree)->Arg(kFilterSizes[0])->Arg(kFilterSizes[1])->Arg(kFilterSizes[2])->Unit(benchmark::kMicrosecond);

// Bytes the allocator has handed out and not had back, less the spare storage kept for the sets
// to come (held by no set).
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd - spare_storage::KeptBytes();
}

// Bytes of the process in memory (touched pages), with the allocator's free pages given back,
// less the spare storage kept for the sets to come.
size_t Resident() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  size_t total = 0, resident = 0;
  statm >> total >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) - spare_storage::KeptBytes();
}

// 1,000,000 rows of ten typed columns: the bytes the set holds per byte of its raw values (a
// number its width, a text its characters, a null flag not counted): allocated, and of those
// touched (in memory).
void BM_MemoryOfTenColumns(benchmark::State& state) {
  double perRawByte = 0, residentPerRawByte = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const size_t residentBefore = Resident();
    const size_t before = HeapInUse();
    size_t raw = 0;
    auto set = std::make_unique<TStaticSet>();
    set->AddField("ID", FieldType::Integer);
    set->AddField("Code", FieldType::Integer);
    set->AddField("Big", FieldType::LargeInt);
    set->AddField("Amount", FieldType::Currency);
    set->AddField("Rate", FieldType::Float);
    set->AddField("Name", FieldType::String, 40);
    set->AddField("Note", FieldType::String, 40);
    set->AddField("D", FieldType::Date);
    set->AddField("TS", FieldType::DateTime);
    set->AddField("Flag", FieldType::Boolean);
    set->Open();
    TRelation& rel = set->Relation();
    XorShift next;
    const double day = EncodeDate(2024, 1, 1);
    for (int i = 0; i < kRows; ++i) {
      const RecBuf b = rel.AppendRecord();
      const std::string name = "Наименование " + std::to_string(next() % 500);
      rel.ColumnAt(0).SetInt(b, i);
      rel.ColumnAt(1).SetInt(b, static_cast<int64_t>(next() % 1000));
      rel.ColumnAt(2).SetInt(b, static_cast<int64_t>(next()));
      rel.ColumnAt(3).SetFloat(b, static_cast<double>(next() % 1000000) / 100);
      rel.ColumnAt(4).SetFloat(b, static_cast<double>(next() % 1000) / 7);
      rel.ColumnAt(5).SetString(b, name);
      rel.ColumnAt(6).SetString(b, "note");
      rel.ColumnAt(7).SetFloat(b, day + static_cast<double>(i % 365));
      rel.ColumnAt(8).SetFloat(b, day + i / 1000.0);
      rel.ColumnAt(9).SetInt(b, i % 2);
      raw += 4 + 4 + 8 + 8 + 8 + name.size() + 4 + 8 + 8 + 1;
    }
    set->Synchronize();
    perRawByte = static_cast<double>(HeapInUse() - before) / static_cast<double>(raw);
    residentPerRawByte = static_cast<double>(Resident() - residentBefore) / static_cast<double>(raw);
    set.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_raw_byte"] = perRawByte;
  state.counters["resident_per_raw_byte"] = residentPerRawByte;
}
BENCHMARK(BM_MemoryOfTenColumns)->Iterations(1)->Unit(benchmark::kMillisecond);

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
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    for (int rows : kFilterSizes) {
      const std::string size = "/" + std::to_string(rows);
      reporter.PrintRatio("BM_Filter3" + size, "BM_Filter3Baseline" + size);
      reporter.PrintRatio("BM_Filter3" + size, "BM_Filter3BranchFree" + size);
    }
    reporter.PrintRatio("BM_Append", "BM_AppendBaseline");
    reporter.PrintFigure("BM_MemoryOfTenColumns/iterations:1", "bytes_per_raw_byte");
    reporter.PrintFigure("BM_MemoryOfTenColumns/iterations:1", "resident_per_raw_byte");
  });
}
