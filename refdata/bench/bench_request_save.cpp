// Speed of saving a handbook inside a request: 10,000 records of a handbook edited in the editor
// of a request and saved (each becomes a change row with one field-change row) beside the same
// edit saved directly into the handbook's table by the ordinary save, in the same run. Only the
// save is timed. Prints the ratio at the end.
//
//   build/bin/bench_request_save [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostSchema.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "refdata/bench/uRequestBenchData.h"
#include "refdata/tests/uRequestRightsFixture.h"
#include "refdata/uRequestModel.h"
#include "workflow/locks/uLockCtrls.h"
#include "workflow/locks/uLockFactories.h"

using namespace mv;
using namespace mv::testing;

namespace {

constexpr int kRecords = 10'000;
constexpr const char* kAlias = "Тест.БезКонтекста";

struct Bench : bench::TRequestBenchDatabase {
  int round = 0;

  Bench()
      : TRequestBenchDatabase({MV_REQUESTS_FIXTURE, MV_REQUEST_LAYERS_SQL, MV_COMPONENTS_FIXTURE_DIR "/controllers_fixture.sql",
                               MV_COMPONENTS_FIXTURE_DIR "/binds_fixture.sql", MV_LOCKS_FIXTURE_DIR "/locks_fixture.sql",
                               MV_LOCKS_FIXTURE_DIR "/layer_locks_fixture.sql"}) {
    RunSqlScript(db.Connection(), kRightsSql);
    auto sql = Sql();
    sql->Execute(bench::InsertHandbookRecords(kRecords, 100001), {});
    sql->Execute("insert into NSI_REQUESTS (ID, REQUEST_NO, LAYER_ALIAS) values (1, 1, ?)", {Variant(kAlias)});
    Open();
    // What the lock metadata defines: the handbook's schema starts empty.
    ObjectFactory()->GetFactory(kLockSchemasFactoryName)->Registrator()->RegisterClass(
        "Платформа.Блокировки.Стандартные.ПустаяСхемаБлокировок", [](IParamValues*) {
      return ComPtr<IUnknown>(CreateObjectAs<ILocksHelper>(kLocksHelperName)->CreateLockSchema());
    });
  }
};

std::unique_ptr<Bench> shared;

Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

// Gives every record a new name (a new one each round, so every save has work).
void RenameAll(ILayer& layer, int round) {
  TStaticSet& data = *layer.GetData();
  for (data.First(); !data.Eof(); data.Next()) {
    data.Edit();
    data.FieldByName("Наименование").SetAsString("Круг " + std::to_string(round));
    data.Post();
  }
}

void BM_SaveInsideRequest(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    ComPtr<ILayer> header = b.manager->CreateLayer(Variant(requests::kHeaderLayer));
    header->GetCustomizer()->SetEditMode(1);
    header->ConnectController("СозданиеДетализации", CreateController("НСИ.Заявки.ИнициализироватьИнтерфейсПользователя"));
    header->Open(nullptr, false);
    header->GetData()->First();
    ComPtr<ILayer> editor = header->GetDetail("Редактор", false, false);
    RenameAll(*editor, ++b.round);
    state.ResumeTiming();
    editor->CommitUpdates(true);
    state.PauseTiming();
    if (header->GetDetail(requests::kChangesDetail, false, false)->GetData()->RecordCount() != kRecords)
      state.SkipWithError("not every record became a change row");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SaveInsideRequest)->Unit(benchmark::kMillisecond);

void BM_SaveIntoHandbook(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    ComPtr<ILayer> handbook = b.manager->CreateLayer(Variant(kAlias));
    handbook->Open(nullptr, false);
    RenameAll(*handbook, ++b.round);
    state.ResumeTiming();
    handbook->CommitUpdates(false);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SaveIntoHandbook)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_SaveInsideRequest", "BM_SaveIntoHandbook");
  });
  shared.reset();
  return result;
}
