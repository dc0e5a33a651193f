// Speed of moving a layer's stored rows to a new table: 200,000 rows of a table of the layer's
// own moved by TransferLayerData (catalogue checks, leftover check, one INSERT ... SELECT inside
// the database) beside the hand-written INSERT ... SELECT of the same columns. The new table is
// emptied, untimed, before each run. Prints the ratio at the end.
//
//   build/bin/bench_layer_data_transfer [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "devtools/designer/uLayerDataTransfer.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

constexpr int kRows = 200'000;

constexpr const char* kLayer = R"(
CREATE TABLE T_SRC (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(100), AMOUNT INTEGER);
CREATE TABLE T_DST (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(100), AMOUNT INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (500, 'Расходы', 'T_SRC', 'Тест.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (501, 500, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (502, 500, 'Имя', 'NAME', 3, 2, 1, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (503, 500, 'Сумма', 'AMOUNT', 1, 2, 2);
)";

struct Bench {
  TestDatabase db{kLayer};
  ComPtr<TQueryManager> queries = MakeCom<TQueryManager>(db.Settings());

  Bench() {
    // Numbers 1 .. kRows from two levels of a thousand (the server recurses 1024 deep at most).
    queries->Execute("insert into T_SRC (ID, NAME, AMOUNT) with recursive r (n) as (select 0 from rdb$database union all "
                     "select n + 1 from r where n < 999), m (n) as (select a.n * 1000 + b.n + 1 from r a cross join r b) "
                     "select n, 'строка ' || n, n from m where n <= " + std::to_string(kRows),
                     {});
  }
  void EmptyTarget() { queries->Execute("delete from T_DST", {}); }
};

std::unique_ptr<Bench> shared;

Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

void BM_TransferLayerData(benchmark::State& state) {
  Bench& b = Shared();
  TTransferRequest request;
  request.alias = "Тест.Расходы";
  request.newTable = "T_DST";
  request.oldTable = "T_SRC";
  request.noQuestions = true;
  for (auto _ : state) {
    state.PauseTiming();
    b.EmptyTarget();
    state.ResumeTiming();
    TransferLayerData(*b.queries, nullptr, request);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TransferLayerData)->Unit(benchmark::kMillisecond);

void BM_HandWrittenInsertSelect(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    b.EmptyTarget();
    state.ResumeTiming();
    b.queries->BeginUpdates();
    b.queries->Execute("INSERT INTO T_DST (ID,NAME,AMOUNT) SELECT ID,NAME,AMOUNT FROM T_SRC", {});
    b.queries->EndUpdates();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_HandWrittenInsertSelect)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_TransferLayerData", "BM_HandWrittenInsertSelect");
  });
  shared.reset();
  return result;
}
