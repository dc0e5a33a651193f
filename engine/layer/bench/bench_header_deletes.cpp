// Deleting document headers one by one and saving: 10,000 headers of the shared layer-data table,
// each with two lines in its detail (saved by its own statements), deleted through the header
// layer row by row and committed (the lines go at the save, restricted once by the deleted
// headers' IDs), beside deleting the same rows by one statement in a transaction of the client
// layer. Below the table: the heap the header layer holds per deleted header until the save.
//
//   build/bin/bench_header_deletes [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <stdexcept>

#include "engine/layer/bench/uDocumentLinesBenchLayers.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostProject.h"
#include "platform/host/uHostSql.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

constexpr int kHeaders = 10'000;

constexpr const char* kFixture = bench::kDocumentLinesBenchLayers;

// The headers and two lines of each, written anew for every round.
constexpr const char* kFill =
    "execute block as declare i integer = 1; begin while (i <= 10000) do begin "
    "insert into LayerData (ID, LayerRef, INTFIELD00) values (:i, 80, 2025); "
    "insert into LayerData (ID, LayerRef, INTFIELD01, MONEYFIELD00) values (100000 + 2 * :i, 81, :i, :i); "
    "insert into LayerData (ID, LayerRef, INTFIELD01, MONEYFIELD00) values (100001 + 2 * :i, 81, :i, 1); "
    "i = i + 1; end end";

size_t HeapInUse() { return mallinfo2().uordblks; }

struct Bench {
  TestDatabase db{kFixture};
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;

  Bench() {
    THostProjectOptions options;
    options.connection = db.Settings();
    options.login = "bench";
    project = MakeCom<THostProject>(std::move(options));
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  }
  void Run(const char* sql) {
    FbTransaction transaction(db.Connection());
    transaction.Begin();
    FbStatement(transaction, sql).Execute(transaction);
    transaction.End();
  }
  void CheckEmpty() {
    if (QuerySql(db.Connection(), "select count(*) from LayerData where LayerRef in (80, 81)")[0][0].AsInt64() != 0)
      throw std::runtime_error("rows were left");
  }
};

Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_DeleteHeadersOneByOneAndSave(benchmark::State& state) {
  Bench& b = Shared();
  double heldPerHeader = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.Run(kFill);
    ComPtr<ILayer> header = b.manager->CreateLayer(Variant("Док"));
    header->Open(nullptr, false);
    TStaticSet& data = *header->GetData();
    state.ResumeTiming();
    const size_t before = HeapInUse();
    for (data.First(); !data.IsEmpty();) data.Delete();
    heldPerHeader = (static_cast<double>(HeapInUse()) - static_cast<double>(before)) / kHeaders;
    header->CommitUpdates(false);
    state.PauseTiming();
    b.CheckEmpty();
    header.Reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_header"] = heldPerHeader;
  state.SetItemsProcessed(state.iterations() * kHeaders);
}
BENCHMARK(BM_DeleteHeadersOneByOneAndSave)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OneDeleteStatementBaseline(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    b.Run(kFill);
    state.ResumeTiming();
    b.Run("delete from LayerData where LayerRef in (80, 81)");
    state.PauseTiming();
    b.CheckEmpty();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kHeaders);
}
BENCHMARK(BM_OneDeleteStatementBaseline)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_DeleteHeadersOneByOneAndSave/iterations:1", "BM_OneDeleteStatementBaseline/iterations:1");
    reporter.PrintFigure("BM_DeleteHeadersOneByOneAndSave/iterations:1", "bytes_per_header");
  });
}
