// Speed of opening a layer's rows: 100,000 expense lines read by TLayerDataAccess into a layer
// dataset (SELECT built from the description, rows moved under the field mapping), beside a
// plain fetch loop of the same SELECT through the database's client interface. Prints the ratio
// at the end.
//
//   build/bin/bench_layer_open [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/dataaccess/bench/uExpensesBench.h"
#include "engine/dataaccess/uLayerDataAccess.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

constexpr int kRows = 100'000;

TSelectField Field(std::string name, std::string column, int32_t role, int32_t type) {
  TSelectField field;
  field.fieldName = std::move(name);
  field.dbName = std::move(column);
  field.fieldRole = role;
  field.fieldType = type;
  return field;
}

struct Bench {
  TestDatabase db{bench::kExpensesTable};
  ComPtr<IQueryManager> queries = MakeCom<TQueryManager>(db.Settings());
  TSelectSource layer;

  Bench() {
    bench::FillExpenses(db, kRows);
    layer.id = 2;
    layer.alias = "Бюджет.Расходы";
    layer.tableName = "EXPENSES";
    layer.fields = {Field("ID", "ID", 0, 1), Field("КБК", "CODE", 1, 3), Field("Год", "YEAR_NO", 1, 1),
                    Field("Вид", "KIND", 1, 8), Field("Сумма", "AMOUNT", 2, 23)};
  }
};

// Made on first use, dropped at the end of main with its database.
std::unique_ptr<Bench> shared;

Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

void BM_OpenLayerData(benchmark::State& state) {
  Bench& b = Shared();
  auto access = MakeCom<TLayerDataAccess>();
  access->SetQueryManager(b.queries);
  TStaticSet data;
  data.AddField("ID", FieldType::Integer);
  data.AddField("КБК", FieldType::String, 4);
  data.AddField("Год", FieldType::Integer);
  data.AddField("Вид", FieldType::Integer);
  data.AddField("Сумма", FieldType::Currency);
  for (auto _ : state) {
    access->OpenData(b.layer, data, {});
    benchmark::DoNotOptimize(data.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OpenLayerData)->Unit(benchmark::kMillisecond);

void BM_FetchBaseline(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(bench::FetchExpenses(b.db));
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FetchBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_OpenLayerData", "BM_FetchBaseline");
  });
  shared.reset();
  return result;
}
