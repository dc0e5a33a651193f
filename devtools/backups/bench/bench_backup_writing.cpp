// Speed of writing a layer into a backup copy: 100,000 rows of a layer over LayerData written by
// the data controller (catalogue, source IDs, INSERT ... SELECT in chunks of 512 IDs) beside one
// hand-written INSERT ... SELECT of the same rows and columns. Each run writes a copy of its own;
// the backup table is emptied, untimed, before each run. Prints the ratio at the end.
//
//   build/bin/bench_backup_writing [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "com/uMarvestaStartup.h"
#include "devtools/backups/tests/uBackupFixture.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

constexpr int kRows = 100'000;

struct Bench {
  // Declared first and so destroyed last, after the query manager and the layers that use the
  // database.
  TestDatabase db{std::string(mv::testing::kBackupFixture)};
  ComPtr<TQueryManager> queries = MakeCom<TQueryManager>(db.Settings());
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  ComPtr<ILayer> layer;
  // Kept in the shared fixture, so the numbering goes on when the library calls the benchmark
  // function again with another iteration count.
  int32_t nextCopy = 1;

  Bench() {
    // The recursive part yields 0 to 999, and its cross join numbers rows as a * 1000 + b + 1. The
    // filter keeps 1 to 100,000: a = 99, b = 999 gives n = 100,000 and ID 200,000. The rows must
    // exist before the layer is opened below.
    queries->Execute("insert into LayerData (ID, LayerRef, STRFIELD10, FLOATFIELD03) with recursive r (n) as (select 0 "
                     "from rdb$database union all select n + 1 from r where n < 999), m (n) as (select a.n * 1000 + b.n "
                     "+ 1 from r a cross join r b) select 100000 + n, 500, 'строка ' || n, n from m where n <= " +
                         std::to_string(kRows),
                     {});
    project = mv::testing::TestHostProject(db);
    mv::testing::RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    layer = manager->CreateLayer(Variant(std::string("Тест.Расходы")));
    layer->Open(nullptr, false);
  }
  // References are dropped in reverse order of creation, and the globals are freed only once the
  // layer, manager and project are released.
  ~Bench() {
    layer.Reset();
    manager.Reset();
    project.Reset();
    FreeGlobalVars();
  }
  void EmptyBackups() { queries->Execute("delete from LayerData_Backup", {}); }
};

std::unique_ptr<Bench> shared;

Bench& Shared() {
  // Built on first use, because the fixture may be set up only after main has called
  // StartMarvesta.
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

void BM_WriteLayerIntoCopy(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    b.EmptyBackups();
    auto params = MakeCom<TParamValues>();
    params->Set_AsInteger("ИДКопии", b.nextCopy++);
    params->Set_AsItf("Слой", ComPtr<IUnknown>(b.layer));
    state.ResumeTiming();
    // Opening and closing the update bracket is timed here as in the baseline, so its cost falls
    // on both sides of the ratio.
    ComPtr<IQueryManager> queries = b.manager->GetQueryManager();
    queries->BeginUpdates();
    CreateController("Платформа.РезервноеКопирование.ЗаписатьДанныеСлоя")->Execute(params.Get());
    queries->EndUpdates();
  }
  // Counts rows rather than passes, which makes the reported rate rows per second.
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WriteLayerIntoCopy)->Unit(benchmark::kMillisecond);

void BM_HandWrittenInsertSelect(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    b.EmptyBackups();
    state.ResumeTiming();
    b.queries->BeginUpdates();
    // The owner, layer and copy numbers are constants, so this side does no lookups. DocumentID 1
    // can repeat because the table is emptied before each pass.
    b.queries->Execute("INSERT INTO LayerData_Backup (STRFIELD10,FLOATFIELD03,OwnerUser,SourceID,LayerRef,DocumentID,"
                       "BackupDate) SELECT STRFIELD10,FLOATFIELD03,0,ID,1,1,CURRENT_TIMESTAMP FROM LayerData "
                       "WHERE LayerRef = 500",
                       {});
    b.queries->EndUpdates();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_HandWrittenInsertSelect)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  StartMarvesta();
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    // The names must match the registered benchmark functions; the first is measured against the
    // second.
    reporter.PrintRatio("BM_WriteLayerIntoCopy", "BM_HandWrittenInsertSelect");
  });
  // Destroys the fixture while main is still running, since its destructor frees globals and
  // should not wait for static destruction.
  shared.reset();
  return result;
}
