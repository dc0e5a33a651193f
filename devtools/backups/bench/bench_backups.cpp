// Speed of backup copies over a layer of 100,000 rows in LayerData, each beside its baseline in
// the same run:
// - writing the layer into a copy through the data controller (catalogue, source IDs, INSERT ...
//   SELECT in chunks of 512 IDs) beside one hand-written INSERT ... SELECT of the same rows and
//   columns; each run writes a copy of its own, the backup table emptied, untimed, before it;
// - comparing a copy of the unchanged layer with its data through the compare controller (the
//   comparison list, its data detail opened with the copy merged in, the counts) beside what
//   the comparison cannot do without: reading the current rows and the copy's rows and one
//   GroupData of the copy's rows into the current ones by ID.
// Prints the ratios at the end.
//
//   build/bin/bench_backups [--benchmark_filter=...]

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
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;

namespace {

constexpr int kRows = 100'000;

struct Bench {
  TestDatabase db{std::string(mv::testing::kBackupFixture)};
  ComPtr<TQueryManager> queries = MakeCom<TQueryManager>(db.Settings());
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  ComPtr<ILayer> layer;
  int32_t nextCopy = 1'000'000;  // copies without a header, far from the IDs headers are given

  Bench() {
    queries->Execute("insert into LayerData (ID, LayerRef, STRFIELD10, FLOATFIELD03) with recursive r (n) as (select 0 "
                     "from rdb$database union all select n + 1 from r where n < 999), m (n) as (select a.n * 1000 + b.n "
                     "+ 1 from r a cross join r b) select 100000 + n, 500, 'строка ' || n, n from m where n <= " +
                         std::to_string(kRows),
                     {});
    project = mv::testing::TestHostProject(db);
    mv::testing::RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    mv::testing::RegisterComparisonDataDetails();
    layer = manager->CreateLayer(Variant(std::string("Тест.Расходы")));
    layer->Open(nullptr, false);
  }
  ~Bench() {
    layer.Reset();
    manager.Reset();
    project.Reset();
    FreeGlobalVars();
  }
  void EmptyBackups() {
    queries->Execute("delete from LayerData_Backup", {});
    comparedCopy = 0;
  }

  // The copy the comparisons read: header, catalogue and rows of the unchanged layer, written
  // once through the product's controller (again after a write benchmark emptied the table).
  int32_t comparedCopy = 0;
  std::string copySelect;  // the copy's rows under the current rows' column names
  int32_t ComparedCopy() {
    if (comparedCopy != 0) return comparedCopy;
    EmptyBackups();
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("АлиасыСлоев", "Тест.Расходы");
    params->Set_AsString("НазваниеКопии", "Сравниваемая");
    CreateController("Платформа.РезервноеКопирование.ЗаписатьСлои")->Execute(params.Get());
    comparedCopy = params->Get_AsInteger("ИДКопии");
    const auto column = [&](const char* field) {
      return QueryValue(db.Connection(), "select DBNAME from BACKUP_CATALOGUE where DOCUMENTID = " +
                                             std::to_string(comparedCopy) + " and FIELDNAME = '" + field + "'")
          .AsString();
    };
    copySelect = "select SourceID as ID, " + column("Статья") + " as STRFIELD10, " + column("Сумма") +
                 " as FLOATFIELD03 from LayerData_Backup where DocumentID = ?";
    return comparedCopy;
  }
};

std::unique_ptr<Bench> shared;

Bench& Shared() {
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
    ComPtr<IQueryManager> queries = b.manager->GetQueryManager();
    queries->BeginUpdates();
    CreateController("Платформа.РезервноеКопирование.ЗаписатьДанныеСлоя")->Execute(params.Get());
    queries->EndUpdates();
  }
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
    b.queries->Execute("INSERT INTO LayerData_Backup (STRFIELD10,FLOATFIELD03,OwnerUser,SourceID,LayerRef,DocumentID,"
                       "BackupDate) SELECT STRFIELD10,FLOATFIELD03,0,ID,1,1,CURRENT_TIMESTAMP FROM LayerData "
                       "WHERE LayerRef = 500",
                       {});
    b.queries->EndUpdates();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_HandWrittenInsertSelect)->Unit(benchmark::kMillisecond);

void BM_CompareUnchangedCopy(benchmark::State& state) {
  Bench& b = Shared();
  const int32_t copyID = b.ComparedCopy();
  for (auto _ : state) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsInteger("ИДКопии", copyID);
    CreateController("Платформа.РезервноеКопирование.СопоставитьКопию")->Execute(params.Get());
    ComPtr<ILayer> comparison = QueryAs<ILayer>(params->Get_AsItf("результат"));
    if (!comparison || comparison->GetData()->FieldByName("Изменено").AsInteger() != 0)
      state.SkipWithError("the unchanged copy must compare equal");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CompareUnchangedCopy)->Unit(benchmark::kMillisecond);

void BM_ReadAndGroupCopyByID(benchmark::State& state) {
  Bench& b = Shared();
  const int32_t copyID = b.ComparedCopy();
  for (auto _ : state) {
    TStaticSet current, copy;
    b.queries->FetchInto("select ID, STRFIELD10, FLOATFIELD03 from LayerData where LayerRef = 500", {}, current);
    b.queries->FetchInto(b.copySelect, {Variant(copyID)}, copy);
    current.GroupData(&copy, "keys=ID");
    if (current.RecordCount() != kRows) state.SkipWithError("the copy's rows must match the current ones");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadAndGroupCopyByID)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  StartMarvesta();
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_WriteLayerIntoCopy", "BM_HandWrittenInsertSelect");
    reporter.PrintRatio("BM_CompareUnchangedCopy", "BM_ReadAndGroupCopyByID");
  });
  shared.reset();
  return result;
}
