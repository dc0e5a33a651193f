// Speed of showing a layer with its amendments: a layer of 100,000 base rows whose table also
// holds 10,000 changed rows of 20 operations is opened (base rows only) and every operation's
// rows are applied by keys ("Платформа.Поправки.ПрименитьИзменение", one reading and one grouping
// per operation), beside one grouping of all the amendment rows, read at once, with the same
// option text. Prints the ratio at the end.
//
//   build/bin/bench_amendments [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "amendments/uModificationControllers.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uHostSchema.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using namespace mv::testing;

namespace {

// The 20 operations of 500 rows give 10,000 amendment rows, one for every ten base rows. The
// inserts, the loop over the operations and the item counts all derive from these constants, so
// they can be changed here alone.
constexpr int kRows = 100'000;
constexpr int kOperations = 20;
constexpr int kRowsPerOperation = 500;
constexpr const char* kAlias = "Тест.Расходы";

// The layer's fields are mapped onto columns of the common table LayerData: A is STRFIELD10, B is
// INTFIELD00 and S is INTFIELD01. The inserts in Bench write those columns directly, so a change
// of mapping has to be made in both places.
constexpr const char* kLayer = R"(
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2266, 'Расходы', 0, 'LayerData', 'Тест.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22661, 2266, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22662, 2266, 'A', 'STRFIELD10', 3, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22663, 2266, 'B', 'INTFIELD00', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22664, 2266, 'S', 'INTFIELD01', 1, 2, 0, 3);
)";

// The database is declared first and therefore destroyed last, after the manager and the project
// that were made on top of it.
struct Bench {
  TestDatabase db;
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;

  // The schema has to exist before the layer's description is inserted, and the rows are stored
  // before the project and its manager are created. Nothing here is timed, because Shared() builds
  // the object before a benchmark enters its loop.
  Bench() {
    EnsureHostSchema(db.Connection());
    RunSqlScript(db.Connection(), kLayer);
    auto queries = MakeCom<TQueryManager>(db.Settings());
    // Numbers 1 .. limit from two levels of a thousand (the server recurses 1024 deep at most).
    auto numbers = [](int limit) {
      // The inner query yields 0 to 999, and the cross join combines it with itself into a * 1000
      // + b + 1. For a limit of 10,000 only a = 0 to 9 pass, which gives 1 to 10,000. A limit that
      // is no multiple of 1000 would run over, so the callers also filter by n.
      return " with recursive r (n) as (select 0 from rdb$database union all select n + 1 from r where n < 999), "
             "m (n) as (select a.n * 1000 + b.n + 1 from r a cross join r b where a.n * 1000 < " +
             std::to_string(limit) + ") ";
    };
    // Base row 12345 gets A = 'a345' and B = S = 12345. UpdateGroupIndex is not written, and the
    // baseline's filter relies on that to tell base rows from amendments.
    queries->Execute("insert into LayerData (ID, LayerRef, STRFIELD10, INTFIELD00, INTFIELD01)" + numbers(kRows) +
                         "select n, 2266, 'a' || mod(n, 1000), n, n from m where n <= " + std::to_string(kRows),
                     {});
    // Operation k changes every 10th row of its own.
    constexpr int kAmended = kOperations * kRowsPerOperation;
    // Each amendment repeats A and B of an existing base row, so the keys meet. With n = 25 it has
    // B = 250 and A = 'a250', as base row 250 has, S = -25, and belongs to operation 1 + 25 mod 20
    // = 6. The IDs start above 1,000,000 and cannot collide with those of the base rows.
    queries->Execute("insert into LayerData (ID, LayerRef, STRFIELD10, INTFIELD00, INTFIELD01, UpdateStatus, UpdateGroupIndex)" +
                         numbers(kAmended) + "select 1000000 + n, 2266, 'a' || mod(n * 10, 1000), n * 10, -n, 1, 1 + mod(n, " +
                         std::to_string(kOperations) + ") from m where n <= " + std::to_string(kAmended),
                     {});
    project = TestHostProject(db);
    RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  }
  // Every call creates and opens a new layer, so an iteration never starts from rows that an
  // earlier one has already amended. Both benchmarks include this opening in their time.
  ComPtr<ILayer> OpenBase() {
    auto layer = manager->CreateLayer(Variant(kAlias));
    layer->Open(nullptr, true);
    return layer;
  }
};

std::unique_ptr<Bench> shared;

// Built on the first call and then shared, so that filling the database is paid for once,
// whichever benchmark the filter selects.
Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

void BM_ApplyOperationsByKeys(benchmark::State& state) {
  Bench& b = Shared();
  ComPtr<IController> apply = CreateController("Платформа.Поправки.ПрименитьИзменение");
  for (auto _ : state) {
    ComPtr<ILayer> layer = b.OpenBase();
    // Operations are numbered from 1 because the insert stores 1 + mod(n, 20). All of them are
    // applied to the same layer, one after another.
    for (int operation = 1; operation <= kOperations; ++operation) {
      auto params = MakeCom<TParamValues>();
      params->Set_Value("Слой", Variant(ComPtr<IUnknown>(layer)));
      params->Set_Value("Операция.ИД", Variant(operation));
      apply->Execute(params.Get());
    }
    benchmark::DoNotOptimize(layer->GetData()->RecordCount());
  }
  // Base and amendment rows together make 110,000 items per iteration. The baseline reports the
  // same number, so the two rates can be compared directly.
  state.SetItemsProcessed(state.iterations() * (kRows + kOperations * kRowsPerOperation));
}
BENCHMARK(BM_ApplyOperationsByKeys)->Unit(benchmark::kMillisecond);

// The same work as one reading and one grouping.
void BM_OneGroupingBaseline(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    ComPtr<ILayer> layer = b.OpenBase();
    // A second layer over the same alias supplies the amendments, while the first one receives
    // them.
    auto rows = b.manager->CreateLayer(Variant(kAlias));
    auto context = CoVariables::Create();
    context->Set("$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(1));
    context->Set("$Layer.UpdateStatus", Variant(1));
    rows->Open(context.Get(), true);
    // The reading returns the base rows too, and these have no operation number. Without the
    // filter they would be grouped into the layer a second time.
    rows->GetData()->SetFilter("UpdateGroupIndex is not null");
    rows->GetData()->SetFiltered(true);
    // The key part of the options comes from the controller itself, so the baseline follows any
    // change in how the controller groups. The added part sets the status to 1 and carries over
    // the operation number and the ID.
    const std::string options = MakeCom<TApplyModifiedByKeysController>()->GroupOptions(*layer, true) +
                                ";UpdateStatus=1;UpdateGroupIndex=UpdateGroupIndex;ID=ID";
    layer->GetData()->GroupData(rows->GetData(), options);
    benchmark::DoNotOptimize(layer->GetData()->RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * (kRows + kOperations * kRowsPerOperation));
}
BENCHMARK(BM_OneGroupingBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_ApplyOperationsByKeys", "BM_OneGroupingBaseline");
  });
  // Releases the layers manager, the project and the database while main is still running, rather
  // than during the destruction of static objects.
  shared.reset();
  return result;
}
