// Speed of versioned layers under personal-account rights: opening a layer of 100,000 rows (two
// versions of 50,000) through the version and rights conditions beside the same SELECT written
// by hand with bound values; saving 10,000 modified rows with the rights check beside the same
// save by a user the rights do not restrict (the check returns at once). Prints both ratios.
//
//   build/bin/bench_layer_versions [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "workflow/rights/uFacialAccsRightInfoItf.h"
#include "workflow/versions/uLayerDataVersion.h"

using namespace mv;

namespace {

// Both counts rest on the two versions having kRows / 2 = 50,000 rows each: kRows has to be even,
// and kSaved may not exceed that half, or a save would change fewer rows than the rate counts.
constexpr int kRows = 100'000;
constexpr int kSaved = 10'000;
constexpr const char* kAlias = "Бюджет.Большой";

constexpr const char* kLayer = R"(
insert into Layers (ID, Name, TableName, Alias, UseVersions) values (900, 'Большой', 'LayerData', 'Бюджет.Большой', 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (9001, 900, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (9002, 900, 'Сумма', 'INTFIELD00', 1, 2, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (9003, 900, 'LayerVersion', 'LayerVersion', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (9004, 900, 'FacialAccCls', 'FacialAccCls', 1, 2, 3);
create index IX_BENCH_VERSION on LayerData (LayerRef, LayerVersion);
)";

// The versioning metadata, the users and the account rights of the tests ("ivanov" may use
// 1 020 000 to 1 029 999), then the layer.
std::string Fixture() {
  std::stringstream text;
  // The line break keeps one script's last statement apart from the next one's first. Each file
  // must hold text: inserting an empty buffer fails the stream, and what follows is dropped.
  for (const char* path : {MV_VERSIONS_FIXTURE, MV_RIGHTS_FIXTURE, MV_FACIAL_RIGHTS_FIXTURE})
    text << std::ifstream(path).rdbuf() << "\n";
  text << kLayer;
  return text.str();
}

// Odd rows get version 2 and even rows version 1; each tenth row has a Null account, so the Nulls
// all fall in version 1. Row 1 is version 2 with account 1020001, row 10 is version 1 with Null.
// Version 2 accounts run from 1020001 to 1020999, inside the range "ivanov" may use, so the rights
// condition takes part in the query but removes no row.
void Fill(TestDatabase& db) {
  FbTransaction transaction(db.Connection());
  transaction.Begin();
  FbStatement row(transaction,
                  "insert into LayerData (ID, LayerRef, INTFIELD00, LayerVersion, FacialAccCls) values (?, 900, ?, ?, ?)");
  for (int i = 1; i <= kRows; ++i) {
    row.Bind(0, Variant(200000 + i));
    row.Bind(1, Variant(i));
    row.Bind(2, Variant(i % 2 + 1));
    row.Bind(3, i % 10 == 0 ? Variant::Null() : Variant(1020000 + i % 1000));
    row.Execute(transaction);
  }
  transaction.End();
}

struct Bench {
  TestDatabase db{Fixture()};
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;

  Bench() {
    Fill(db);
    project = mv::testing::TestHostProject(db, "ivanov");
    mv::testing::RegisterTestUser(db, "ivanov", 1);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    SystemProperties().Set("Системные.Версии.ИспользоватьНовуюВерсионность", "да");
    // Stops the run unless version 2 opens with its 50,000 rows, since a ratio over other rows
    // would mean nothing.
    if (Open()->GetData()->RecordCount() != kRows / 2) throw std::runtime_error("the layer read the wrong rows");
  }
  ComPtr<ILayer> Open() {
    auto context = CoVariables::Create();
    context->Set(kDataVersionParam, Variant(int32_t{2}));
    ComPtr<ILayer> layer = manager->CreateLayer(Variant(kAlias));
    layer->Open(context.Get(), false);
    return layer;
  }
  void SetRights(bool restricted) {
    MakeCom<TQueryManager>(db.Settings())
        ->Execute(restricted ? "update ACC_RIGHTS set LOGIN = 'ivanov' where ID = 1"
                             : "update ACC_RIGHTS set LOGIN = 'nobody' where ID = 1",
                  {});
    // The rights object is refreshed after the row has changed, so that the next save is checked
    // against the new holder of the right.
    CreateObjectAs<IRefreshable>(kFacialAccsRightInfoName)->Refresh();
  }
  // Changes the amount of the first kSaved rows and saves them.
  void Save(ILayer& layer, int round) {
    TStaticSet& data = *layer.GetData();
    int changed = 0;
    for (data.First(); !data.Eof() && changed < kSaved; data.Next(), ++changed) {
      data.Edit();
      // The round is part of the value, so successive saves of one layer write different amounts:
      // round 1 gives 100000 to 109999, round 2 gives 200000 to 209999.
      data.FieldByName("Сумма").SetAsInteger(round * kRows + changed);
      data.Post();
    }
    layer.CommitUpdates(false);
  }
};

Bench& Shared() {
  // Built at the first call, which each benchmark makes before its timed loop, so setting up the
  // database is not measured. The object is not deleted, and what one benchmark does to the
  // database the next one sees.
  static Bench* bench = new Bench();
  return *bench;
}

void BM_OpenThroughVersionAndRights(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(b.Open()->GetData()->RecordCount());
  state.SetItemsProcessed(state.iterations() * kRows / 2);
}
BENCHMARK(BM_OpenThroughVersionAndRights)->Unit(benchmark::kMillisecond);

void BM_OpenBoundSelectBaseline(benchmark::State& state) {
  Bench& b = Shared();
  auto queries = MakeCom<TQueryManager>(b.db.Settings());
  // Same table, version and account bounds as the layer's open, with the values bound by hand; the
  // four columns are those kLayer describes.
  const std::string sql =
      "select ID, INTFIELD00, LayerVersion, FacialAccCls from LayerData where LayerRef = ? and LayerVersion = ? and "
      "((FacialAccCls is null) or (FacialAccCls between ? and ?))";
  for (auto _ : state) {
    TStaticSet rows;
    queries->FetchInto(sql, {Variant(900), Variant(2), Variant(1020000), Variant(1029999)}, rows);
    benchmark::DoNotOptimize(rows.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kRows / 2);
}
BENCHMARK(BM_OpenBoundSelectBaseline)->Unit(benchmark::kMillisecond);

void BM_SaveWithRightsCheck(benchmark::State& state) {
  Bench& b = Shared();
  b.SetRights(true);
  ComPtr<ILayer> layer = b.Open();
  int round = 0;
  for (auto _ : state) b.Save(*layer, ++round);
  state.SetItemsProcessed(state.iterations() * kSaved);
}
BENCHMARK(BM_SaveWithRightsCheck)->Unit(benchmark::kMillisecond);

void BM_SaveUnrestrictedBaseline(benchmark::State& state) {
  Bench& b = Shared();
  ComPtr<ILayer> layer = b.Open();  // read under the rights, as the measured save
  // The layer is already open, so taking the right away affects the saves and not which rows were
  // read.
  b.SetRights(false);
  int round = 0;
  for (auto _ : state) b.Save(*layer, ++round);
  state.SetItemsProcessed(state.iterations() * kSaved);
  // The database is shared, so the right goes back for whatever runs next.
  b.SetRights(true);
}
BENCHMARK(BM_SaveUnrestrictedBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    // The names must match the registered benchmarks; each pair is the measured one, then its
    // baseline.
    reporter.PrintRatio("BM_OpenThroughVersionAndRights", "BM_OpenBoundSelectBaseline");
    reporter.PrintRatio("BM_SaveWithRightsCheck", "BM_SaveUnrestrictedBaseline");
  });
}
