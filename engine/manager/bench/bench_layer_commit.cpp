// Speed of the save road: committing 10,000 modified rows of a layer (the main modify statement
// built once, bound and run per row, its row count checked, the rows accepted after the commit),
// beside a plain loop of the same prepared UPDATE through the client layer in one transaction.
// Prints the ratio at the end.
//
//   build/bin/bench_layer_commit [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include "engine/dataaccess/uLayerUpdateQueryBuilders.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostProject.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

constexpr int kRows = 10'000;

constexpr const char* kFixture = R"(
CREATE TABLE EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(4), YEAR_NO INTEGER, AMOUNT NUMERIC(18,2),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2, 'Расходы', 'EXPENSES', 'Бюджет.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (21, 2, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (22, 2, 'КБК', 'CODE', 3, 1, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (23, 2, 'Год', 'YEAR_NO', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (25, 2, 'Сумма', 'AMOUNT', 23, 2, 0);
)";

// The statement the layer's main modify query writes for this table.
constexpr const char* kUpdate =
    "update EXPENSES set\r\n    ID = ?,\r\n    CODE = ?,\r\n    YEAR_NO = ?,\r\n    AMOUNT = ?,\r\n"
    "    ControlResult = ?,\r\n    ControlMessage = ?,\r\n    LayerRef = ?,\r\n    NaturalKey = ?\r\nwhere\r\n"
    "    \"ID\" = ?";

struct Bench {
  TestDatabase db{kFixture};
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  int round = 0;

  Bench() {
    FbTransaction transaction(db.Connection());
    transaction.Begin();
    FbStatement insert(transaction, "insert into EXPENSES (ID, CODE, YEAR_NO, AMOUNT) values (?, ?, ?, ?)");
    for (int i = 0; i < kRows; ++i) {
      insert.Bind(0, Variant(i + 1));
      insert.Bind(1, Variant(std::to_string(1000 + i % 900)));
      insert.Bind(2, Variant(2024 + i % 5));
      insert.Bind(3, Variant::FromCurrency(int64_t{i} * 1234500));
      insert.Execute(transaction);
    }
    transaction.End();
    THostProjectOptions options;
    options.connection = db.Settings();
    options.login = "bench";
    project = MakeCom<THostProject>(std::move(options));
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  }
};

Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_CommitModifiedRows(benchmark::State& state) {
  Bench& b = Shared();
  ComPtr<ILayer> layer = b.manager->CreateLayer(Variant("Бюджет.Расходы"));
  layer->ConnectController("ФормированиеЗапросовНаИзменение", MakeCom<TCreateModifyQueryForLayer>());
  layer->Open(nullptr, false);
  TStaticSet& data = *layer->GetData();
  for (auto _ : state) {
    state.PauseTiming();
    ++b.round;
    for (data.First(); !data.Eof(); data.Next()) {
      data.Edit();
      data.FieldByName("Сумма").SetAsFloat(b.round);
      data.Post();
    }
    state.ResumeTiming();
    layer->CommitUpdates(false);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CommitModifiedRows)->Unit(benchmark::kMillisecond);

void BM_PreparedUpdateBaseline(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    ++b.round;
    FbTransaction transaction(b.db.Connection());
    transaction.Begin();
    FbStatement update(transaction, kUpdate);
    for (int i = 0; i < kRows; ++i) {
      update.Bind(0, Variant(i + 1));
      update.Bind(1, Variant(std::to_string(1000 + i % 900)));
      update.Bind(2, Variant(2024 + i % 5));
      update.Bind(3, Variant(double(b.round)));
      for (int k = 4; k < 8; ++k) update.Bind(k, Variant::Null());
      update.Bind(8, Variant(i + 1));
      update.Execute(transaction);
    }
    transaction.End();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PreparedUpdateBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_CommitModifiedRows", "BM_PreparedUpdateBaseline");
  benchmark::Shutdown();
  FreeGlobalVars();
  return 0;
}
