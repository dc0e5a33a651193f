// Speed of the query manager on a throw-away database: opening 100,000 rows of a 10-column table
// into a set, beside a plain fetch loop of the same query through the client layer; and 10,000
// inserts in one transaction through the manager, beside a raw prepared-statement loop. Prints
// both ratios at the end.
//
//   build/bin/bench_querymanager [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/com/uComObject.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

constexpr int kRows = 100'000;
constexpr int kInserts = 10'000;
const char* const kColumns =
    "(ID integer not null primary key, Code integer, Big bigint, Amount numeric(18,4), Rate double precision,"
    " Name varchar(40), Note varchar(40), D date, TS timestamp, Flag smallint)";
const char* const kSelect = "select ID, Code, Big, Amount, Rate, Name, Note, D, TS, Flag from Wide";
const char* const kInsert = "insert into Sink values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

class BenchHostQuery : public ComImplements<ComObjectRoot, IHostQuery> {
 public:
  explicit BenchHostQuery(TestDatabase& db) : db_(db) {}
  FbConnection& Connection() override { return db_.Connection(); }
  const ConnectionSettings& Settings() override { return db_.Settings(); }

 private:
  TestDatabase& db_;
};

std::vector<Variant> RowValues(int i) {
  return {Variant(i),
          Variant(i % 1000),
          Variant(int64_t{1} << 40 | i),
          Variant::FromCurrency(int64_t{i} * 137),
          Variant(i / 7.0),
          Variant("Наименование " + std::to_string(i % 500)),
          Variant("note"),
          Variant::FromDate(EncodeDate(2024, 1, 1) + i % 365),
          Variant::FromDate(EncodeDate(2024, 1, 1) + i / 1000.0),
          Variant(i % 2)};
}

// The database, its manager and the 100,000 rows, made once.
struct Bench {
  TestDatabase db{std::string("create table Wide ") + kColumns + ";create table Sink " + kColumns + ";"};
  ComPtr<TQueryManager> manager = MakeCom<TURMFixedQueryManager>(MakeCom<BenchHostQuery>(db));

  Bench() {
    FbTransaction transaction(db.Connection());
    transaction.Begin();
    FbStatement insert(transaction, "insert into Wide values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < kRows; ++i) {
      const std::vector<Variant> values = RowValues(i);
      for (int p = 0; p < 10; ++p) insert.Bind(p, values[static_cast<size_t>(p)]);
      insert.Execute(transaction);
    }
    transaction.End();
  }
};

Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

// A new set opened (and, outside the measured time, freed again).
void BM_OpenSet(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    auto set = std::make_unique<TStaticSet>();
    set->SetQueryManager(b.manager);
    set->SetSQL(kSelect);
    set->Open();
    benchmark::DoNotOptimize(set->RecordCount());
    state.PauseTiming();
    set.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OpenSet)->Unit(benchmark::kMillisecond);

// The way a layer reads its rows again: the same set reopened, its store's room kept.
void BM_ReopenSet(benchmark::State& state) {
  Bench& b = Shared();
  TStaticSet set;
  set.SetQueryManager(b.manager);
  set.SetSQL(kSelect);
  set.Open();
  for (auto _ : state) {
    set.Reopen();
    benchmark::DoNotOptimize(set.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReopenSet)->Unit(benchmark::kMillisecond);

// The same rows read by hand: each value typed into a local and kept only as a checksum.
void BM_OpenBaseline(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    FbTransaction transaction(b.db.Connection());
    transaction.Begin();
    FbStatement select(transaction, kSelect);
    FbResultSet rows = select.Open(transaction);
    std::string scratch;
    int64_t check = 0;
    while (rows.Next()) {
      check += rows.AsInt32(0) + rows.AsInt32(1) + rows.AsInt64(2) + rows.AsCurrency(3);
      check += static_cast<int64_t>(rows.AsDouble(4));
      check += static_cast<int64_t>(rows.AsText(5, scratch).size() + rows.AsText(6, scratch).size());
      check += static_cast<int64_t>(rows.AsDateTime(7) + rows.AsDateTime(8)) + rows.AsInt32(9);
    }
    rows.Close();
    transaction.End();
    benchmark::DoNotOptimize(check);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OpenBaseline)->Unit(benchmark::kMillisecond);

void BM_InsertManager(benchmark::State& state) {
  Bench& b = Shared();
  std::vector<std::vector<Variant>> rows;
  for (int i = 0; i < kInserts; ++i) rows.push_back(RowValues(i));
  for (auto _ : state) {
    b.manager->BeginUpdates();
    for (const auto& values : rows) b.manager->Execute(kInsert, values);
    b.manager->EndUpdates();
    state.PauseTiming();
    b.manager->ExecQuery("delete from Sink");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kInserts);
}
BENCHMARK(BM_InsertManager)->Unit(benchmark::kMillisecond);

void BM_InsertBaseline(benchmark::State& state) {
  Bench& b = Shared();
  std::vector<std::vector<Variant>> rows;
  for (int i = 0; i < kInserts; ++i) rows.push_back(RowValues(i));
  for (auto _ : state) {
    FbTransaction transaction(b.db.Connection());
    transaction.Begin();
    FbStatement insert(transaction, kInsert);
    for (const auto& values : rows) {
      for (int p = 0; p < 10; ++p) insert.Bind(p, values[static_cast<size_t>(p)]);
      insert.Execute(transaction);
    }
    transaction.End();
    state.PauseTiming();
    b.manager->ExecQuery("delete from Sink");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kInserts);
}
BENCHMARK(BM_InsertBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_OpenSet", "BM_OpenBaseline");
  reporter.PrintRatio("BM_ReopenSet", "BM_OpenBaseline");
  reporter.PrintRatio("BM_InsertManager", "BM_InsertBaseline");
  benchmark::Shutdown();
  return 0;
}
