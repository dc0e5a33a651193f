// Speed of the query manager on a throw-away database, beside the same work done through the
// database's own client interface (not our client layer), at 1,000, 10,000 and 100,000 rows:
//   - opening a set on a 10-column query, against a fetch loop that keeps every value in plain
//     column vectors (as the set keeps them);
//   - inserts in one transaction through the manager, against a prepared statement fed raw
//     messages; each round inserts into a table of its own, so neither side pays for the rows
//     and the garbage of the rounds before it.
// Prints the ratios at the end.
//
//   build/bin/bench_querymanager [--benchmark_filter=...] [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/uComObject.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/bench/uRawStatement.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

constexpr int kSizes[] = {1'000, 10'000, 100'000};
constexpr int kRows = 100'000;
const char* const kColumns =
    "(ID integer not null primary key, Code integer, Big bigint, Amount numeric(18,4), Rate double precision,"
    " Name varchar(40), Note varchar(40), D date, TS timestamp, Flag smallint)";
const char* const kSelectColumns = " ID, Code, Big, Amount, Rate, Name, Note, D, TS, Flag from Wide";
// Day numbers of the client interface count from 1858-11-17, ours from 1899-12-30.
constexpr int kClientDayOffset = 15018;

std::string SelectFirst(int rows) { return "select first " + std::to_string(rows) + kSelectColumns; }
std::string InsertInto(const std::string& table) { return "insert into " + table + " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"; }

class BenchHostQuery : public ComImplements<ComObjectRoot, IHostQuery> {
 public:
  explicit BenchHostQuery(TestDatabase& db) : db_(db) {}
  FbConnection& Connection() override { return db_.Connection(); }
  const ConnectionSettings& Settings() override { return db_.Settings(); }

 private:
  TestDatabase& db_;
};

// The values of row i, as both sides insert them.
struct RowValues {
  int32_t id, code;
  int64_t big, amount;  // amount in ten-thousandths
  double rate;
  std::string name;
  double date, stamp;  // day numbers
  int16_t flag;

  explicit RowValues(int i)
      : id(i),
        code(i % 1000),
        big(int64_t{1} << 40 | i),
        amount(int64_t{i} * 137),
        rate(i / 7.0),
        name("Наименование " + std::to_string(i % 500)),
        date(EncodeDate(2024, 1, 1) + i % 365),
        stamp(EncodeDate(2024, 1, 1) + i / 1000.0),
        flag(static_cast<int16_t>(i % 2)) {}

  std::vector<Variant> AsVariants() const {
    return {Variant(id),    Variant(code),          Variant(big),          Variant::FromCurrency(amount),
            Variant(rate),  Variant(name),          Variant("note"),       Variant::FromDate(date),
            Variant::FromDate(stamp), Variant(int32_t{flag})};
  }
};

// The rows of the query kept as a set keeps them: a vector per column and a null flag per value.
struct ColumnVectors {
  std::vector<int32_t> id, code, flag;
  std::vector<int64_t> big, amount;
  std::vector<double> rate, date, stamp;
  std::vector<std::string> name, note;
  std::vector<uint8_t> nulls;
};

class RawFetch : public RawStatement {
 public:
  RawFetch(FbTransaction& transaction, const std::string& sql) : RawStatement(transaction, sql, Message::Output) {}

  void Run(FbTransaction& transaction, ColumnVectors& rows) {
    FetchAll(transaction.Handle(), [&] {
      for (unsigned c = 0; c < 10; ++c) rows.nulls.push_back(IsNull(c) ? 1 : 0);
      rows.id.push_back(Get<int32_t>(0));
      rows.code.push_back(Get<int32_t>(1));
      rows.big.push_back(Get<int64_t>(2));
      rows.amount.push_back(Get<int64_t>(3));
      rows.rate.push_back(Get<double>(4));
      rows.name.emplace_back(Text(5));
      rows.note.emplace_back(Text(6));
      rows.date.push_back(Get<ISC_DATE>(7) - kClientDayOffset);
      const ISC_TIMESTAMP stamp = Get<ISC_TIMESTAMP>(8);
      rows.stamp.push_back((stamp.timestamp_date - kClientDayOffset) + stamp.timestamp_time / 864000000.0);
      rows.flag.push_back(Get<int16_t>(9));
    });
  }
};

class RawInsert : public RawStatement {
 public:
  RawInsert(FbTransaction& transaction, const std::string& sql) : RawStatement(transaction, sql, Message::Input) {}

  void Run(FbTransaction& transaction, const std::vector<RowValues>& rows) {
    for (const RowValues& r : rows) {
      Put<int32_t>(0, r.id);
      Put<int32_t>(1, r.code);
      Put<int64_t>(2, r.big);
      Put<int64_t>(3, r.amount);
      Put<double>(4, r.rate);
      PutText(5, r.name);
      PutText(6, "note");
      Put<ISC_DATE>(7, static_cast<ISC_DATE>(r.date) + kClientDayOffset);
      const double day = std::floor(r.stamp);
      Put<ISC_TIMESTAMP>(8, ISC_TIMESTAMP{static_cast<ISC_DATE>(day) + kClientDayOffset,
                                          static_cast<ISC_TIME>(std::llround((r.stamp - day) * 864000000.0))});
      Put<int16_t>(9, r.flag);
      statement_->execute(&status_, transaction.Handle(), metadata_, message_.data(), nullptr, nullptr);
    }
  }
};

// The database, its manager and the 100,000 rows, made once.
struct Bench {
  TestDatabase db{std::string("create table Wide ") + kColumns + ";"};
  ComPtr<TQueryManager> manager = MakeCom<TURMFixedQueryManager>(MakeCom<BenchHostQuery>(db));
  int tables = 0;

  Bench() {
    FbTransaction transaction(db.Connection());
    transaction.Begin();
    RawInsert insert(transaction, InsertInto("Wide"));
    std::vector<RowValues> rows;
    for (int i = 0; i < kRows; ++i) rows.emplace_back(i);
    insert.Run(transaction, rows);
    transaction.End();
  }

  // A new empty table for one round of inserts.
  std::string NewTable() {
    const std::string name = "Sink" + std::to_string(++tables);
    FbTransaction transaction(db.Connection());
    transaction.Begin();
    FbStatement(transaction, "create table " + name + " " + kColumns).Execute(transaction);
    transaction.End();
    return name;
  }
};

Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

std::vector<RowValues> RowsToInsert(int count) {
  std::vector<RowValues> rows;
  for (int i = 0; i < count; ++i) rows.emplace_back(i);
  return rows;
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int rows : kSizes) b->Arg(rows);
}

// A new set opened (and, outside the measured time, freed again).
void BM_OpenSet(benchmark::State& state) {
  Bench& b = Shared();
  const std::string sql = SelectFirst(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto set = std::make_unique<TStaticSet>();
    set->SetQueryManager(b.manager);
    set->SetSQL(sql);
    set->Open();
    benchmark::DoNotOptimize(set->RecordCount());
    state.PauseTiming();
    set.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenSet)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// The way a layer reads its rows again: the same set reopened, its store's room kept.
void BM_ReopenSet(benchmark::State& state) {
  Bench& b = Shared();
  TStaticSet set;
  set.SetQueryManager(b.manager);
  set.SetSQL(SelectFirst(static_cast<int>(state.range(0))));
  set.Open();
  for (auto _ : state) {
    set.Reopen();
    benchmark::DoNotOptimize(set.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReopenSet)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// The same rows through the client interface into column vectors (freed outside the measured
// time, as the set is).
void BM_OpenBaseline(benchmark::State& state) {
  Bench& b = Shared();
  const std::string sql = SelectFirst(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto rows = std::make_unique<ColumnVectors>();
    FbTransaction transaction(b.db.Connection());
    transaction.Begin();
    {
      RawFetch fetch(transaction, sql);
      fetch.Run(transaction, *rows);
    }
    transaction.End();
    benchmark::DoNotOptimize(rows->id.data());
    state.PauseTiming();
    rows.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenBaseline)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_InsertManager(benchmark::State& state) {
  Bench& b = Shared();
  std::vector<std::vector<Variant>> rows;
  for (const RowValues& r : RowsToInsert(static_cast<int>(state.range(0)))) rows.push_back(r.AsVariants());
  for (auto _ : state) {
    state.PauseTiming();
    const std::string insert = InsertInto(b.NewTable());
    state.ResumeTiming();
    b.manager->BeginUpdates();
    for (const auto& values : rows) b.manager->Execute(insert, values);
    b.manager->EndUpdates();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InsertManager)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_InsertBaseline(benchmark::State& state) {
  Bench& b = Shared();
  const std::vector<RowValues> rows = RowsToInsert(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    const std::string insert = InsertInto(b.NewTable());
    state.ResumeTiming();
    FbTransaction transaction(b.db.Connection());
    transaction.Begin();
    {
      RawInsert raw(transaction, insert);
      raw.Run(transaction, rows);
    }
    transaction.End();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InsertBaseline)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    for (int rows : kSizes) {
      const std::string size = "/" + std::to_string(rows);
      reporter.PrintRatio("BM_OpenSet" + size, "BM_OpenBaseline" + size);
      reporter.PrintRatio("BM_ReopenSet" + size, "BM_OpenBaseline" + size);
      reporter.PrintRatio("BM_InsertManager" + size, "BM_InsertBaseline" + size);
    }
  });
}
