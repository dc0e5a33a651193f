// Speed of the client layer against hand-written loops over the client library's object
// interface, in the same run and on the same data:
//   - fetching 100,000 rows of a 10-column table, every column read typed;
//   - 10,000 inserts of such rows in one transaction through one prepared statement;
// and what a test database costs: creating it from the schema against copying the template.
// Each pair reports both times and "ratio" = layer time / raw time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/com/uVariant.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/bench/uRawStatement.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {
constexpr int kFetchRows = 100000;
constexpr int kInsertRows = 10000;
constexpr const char* kSelect = "select ID, I, B, D, N, S, L, DT, TS, F from Bench";
constexpr const char* kInsert = "insert into Bench (ID, I, B, D, N, S, L, DT, TS, F) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// The table, filled on the server side so that setting up stays quick.
constexpr const char* kFixture =
    "create table Bench (ID integer not null primary key, I integer, B bigint, D double precision,"
    "  N numeric(18,4), S varchar(40), L varchar(100), DT date, TS timestamp, F integer);\n"
    "SET TERM ^ ;\n"
    "execute block as declare n integer = 0; begin\n"
    "  while (n < 100000) do begin\n"
    "    insert into Bench values (:n, mod(:n, 1000), :n * 1000003, :n / 7.0, :n / 3.0, 'строка ' || :n,\n"
    "      case when mod(:n, 10) = 0 then null else 'длинный текст описания записи ' || :n end,\n"
    "      dateadd(mod(:n, 3000) day to date '2020-01-01'), dateadd(:n second to timestamp '2024-01-01 08:00'),\n"
    "      case when mod(:n, 5) = 0 then null else :n end);\n"
    "    n = n + 1;\n"
    "  end\n"
    "end^\n"
    "SET TERM ; ^\n";

TestDatabase& BenchDatabase() {
  static TestDatabase db(kFixture);
  return db;
}

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Times of one benchmark's layer and raw loops over all its iterations.
struct PairTimes {
  double layerSeconds = 0;
  double rawSeconds = 0;

  void Add(benchmark::State& state, double layer, double raw) {
    state.SetIterationTime(layer);
    layerSeconds += layer;
    rawSeconds += raw;
  }
  void Report(benchmark::State& state) const {
    const double rounds = static_cast<double>(state.iterations());
    state.counters["layer_ms"] = layerSeconds * 1000 / rounds;
    state.counters["raw_ms"] = rawSeconds * 1000 / rounds;
    state.counters["ratio"] = layerSeconds / rawSeconds;
  }
};

// What both fetch loops compute, so that neither can skip reading a column.
struct Totals {
  int64_t integers = 0;
  double numbers = 0;
  size_t textBytes = 0;
  int nulls = 0;
};

Totals FetchThroughLayer(FbStatement& select, FbTransaction& transaction) {
  Totals t;
  FbResultSet rows = select.Open(transaction);
  std::string scratch;
  while (rows.Next()) {
    t.integers += rows.AsInt32(0) + rows.AsInt32(1) + rows.AsInt64(2) + rows.AsCurrency(4);
    t.numbers += rows.AsDouble(3) + rows.AsDateTime(7) + rows.AsDateTime(8);
    t.textBytes += rows.AsText(5, scratch).size() + rows.AsText(6, scratch).size();
    if (rows.IsNull(9))
      ++t.nulls;
    else
      t.integers += rows.AsInt32(9);
  }
  return t;
}

// The same loop written straight against the object interface: offsets taken from the
// statement's metadata once, values read from the row buffer.
class RawFetch : public RawStatement {
 public:
  explicit RawFetch(FbTransaction& transaction) : RawStatement(transaction, kSelect, Message::Output) {}

  Totals Run(FbTransaction& transaction) {
    Totals t;
    FetchAll(transaction.Handle(), [&] {
      t.integers += Get<int32_t>(0) + Get<int32_t>(1) + Get<int64_t>(2) + Get<int64_t>(4);
      const ISC_TIMESTAMP stamp = Get<ISC_TIMESTAMP>(8);
      t.numbers += Get<double>(3) + (Get<ISC_DATE>(7) - 15018) +
                   ((stamp.timestamp_date - 15018) + stamp.timestamp_time / 864000000.0);
      t.textBytes += Text(5).size() + Text(6).size();
      if (IsNull(9))
        ++t.nulls;
      else
        t.integers += Get<int32_t>(9);
    });
    return t;
  }
};

void BM_Fetch100kRows(benchmark::State& state) {
  TestDatabase& db = BenchDatabase();
  FbTransaction transaction(db.Connection(), {.readOnly = true});
  transaction.Begin();
  FbStatement select(transaction, kSelect);
  RawFetch raw(transaction);
  PairTimes times;
  for (auto _ : state) {
    auto start = Clock::now();
    const Totals layer = FetchThroughLayer(select, transaction);
    const double layerSeconds = SecondsSince(start);
    start = Clock::now();
    const Totals direct = raw.Run(transaction);
    const double rawSeconds = SecondsSince(start);
    if (layer.integers != direct.integers || layer.textBytes != direct.textBytes || layer.nulls != direct.nulls)
      state.SkipWithError("the two loops read different values");
    benchmark::DoNotOptimize(layer.numbers + direct.numbers);
    times.Add(state, layerSeconds, rawSeconds);
  }
  times.Report(state);
  state.SetItemsProcessed(state.iterations() * kFetchRows);
  transaction.End();
}
BENCHMARK(BM_Fetch100kRows)->UseManualTime()->Unit(benchmark::kMillisecond);

void InsertThroughLayer(FbStatement& insert, FbTransaction& transaction) {
  for (int n = 0; n < kInsertRows; ++n) {
    const int id = 1000000 + n;
    insert.Bind(0, Variant(id));
    insert.Bind(1, Variant(n % 1000));
    insert.Bind(2, Variant(int64_t{n} * 1000003));
    insert.Bind(3, Variant(n / 7.0));
    insert.Bind(4, Variant::FromCurrency(int64_t{n} * 3333));
    insert.Bind(5, Variant("строка"));
    insert.Bind(6, n % 10 == 0 ? Variant::Null() : Variant("длинный текст описания записи"));
    insert.Bind(7, Variant::FromDate(43831.0 + n % 3000));
    insert.Bind(8, Variant::FromDate(45292.25 + n / 86400.0));
    insert.Bind(9, n % 5 == 0 ? Variant::Null() : Variant(n));
    insert.Execute(transaction);
  }
}

// The same inserts through a prepared statement and its own message, filled by hand.
class RawInsert : public RawStatement {
 public:
  explicit RawInsert(FbTransaction& transaction) : RawStatement(transaction, kInsert, Message::Input) {}

  void Run(FbTransaction& transaction) {
    static const std::string shortText = "строка";
    static const std::string longText = "длинный текст описания записи";
    for (int n = 0; n < kInsertRows; ++n) {
      Put<int32_t>(0, 1000000 + n);
      Put<int32_t>(1, n % 1000);
      Put<int64_t>(2, int64_t{n} * 1000003);
      Put<double>(3, n / 7.0);
      Put<int64_t>(4, int64_t{n} * 3333);
      PutText(5, shortText);
      SetNull(6, n % 10 == 0);
      if (n % 10 != 0) PutText(6, longText);
      Put<ISC_DATE>(7, 15018 + 43831 + n % 3000);
      Put<ISC_TIMESTAMP>(8, ISC_TIMESTAMP{15018 + 45292 + n / 86400, static_cast<ISC_TIME>(216000000 + n % 86400 * 10000)});
      SetNull(9, n % 5 == 0);
      if (n % 5 != 0) Put<int32_t>(9, n);
      statement_->execute(&status_, transaction.Handle(), metadata_, message_.data(), nullptr, nullptr);
    }
  }
};

void BM_Insert10kRowsInOneTransaction(benchmark::State& state) {
  TestDatabase& db = BenchDatabase();
  FbTransaction transaction(db.Connection());
  transaction.Begin();
  FbStatement insert(transaction, kInsert);
  RawInsert raw(transaction);
  transaction.End();
  auto timed = [&](auto&& insertRows) {
    transaction.Begin();
    const auto start = Clock::now();
    insertRows();
    const double seconds = SecondsSince(start);
    transaction.RollBack();
    return seconds;
  };
  auto layerRound = [&] { return timed([&] { InsertThroughLayer(insert, transaction); }); };
  auto rawRound = [&] { return timed([&] { raw.Run(transaction); }); };
  PairTimes times;
  bool layerFirst = true;
  for (auto _ : state) {
    double layerSeconds, rawSeconds;
    if (layerFirst) {
      layerSeconds = layerRound();
      rawSeconds = rawRound();
    } else {
      rawSeconds = rawRound();
      layerSeconds = layerRound();
    }
    layerFirst = !layerFirst;
    times.Add(state, layerSeconds, rawSeconds);
  }
  times.Report(state);
  state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_Insert10kRowsInOneTransaction)->UseManualTime()->Unit(benchmark::kMillisecond);

// Why test databases are copies of a template: the cost of applying the schema each time.
void BM_CreateDatabaseFromSchema(benchmark::State& state) {
  const std::filesystem::path folder = MakeUniqueTempFolder("mv-bench-schema-");
  for (auto _ : state) {
    CreateSchemaDatabase(folder / "schema.fdb");
    state.PauseTiming();
    std::filesystem::remove(folder / "schema.fdb");
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CreateDatabaseFromSchema)->Unit(benchmark::kMillisecond);

void BM_TestDatabaseFromTemplate(benchmark::State& state) {
  TestDatabase warmUp;  // the template is made once per process, outside the measurement
  for (auto _ : state) {
    TestDatabase db;
    benchmark::DoNotOptimize(db.Connection().Attachment());
  }
}
BENCHMARK(BM_TestDatabaseFromTemplate)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintCounterRatio("BM_Fetch100kRows/manual_time", "layer_ms", "raw_ms");
    reporter.PrintCounterRatio("BM_Insert10kRowsInOneTransaction/manual_time", "layer_ms", "raw_ms");
  });
}
