// Speed of opening a handbook inside a request: a handbook of 50,000 records with a request of
// 5,000 changed records (each with one changed field) — opened, given the request fields, the
// change rows loaded and laid over — beside opening the same handbook plainly, in the same run.
// Prints the ratio at the end.
//
//   build/bin/bench_request_overlay [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/host/uHostSchema.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "refdata/bench/uRequestBenchData.h"
#include "refdata/uLoadRequestChanges.h"
#include "refdata/uRequestChanges.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"

using namespace mv;
using namespace mv::testing;

namespace {

constexpr int kRecords = 50'000;
constexpr int kChanges = 5'000;
constexpr const char* kAlias = "Тест.БезКонтекста";

struct Bench : bench::TRequestBenchDatabase {
  Bench() : TRequestBenchDatabase({MV_REQUESTS_FIXTURE, MV_REQUEST_LAYERS_SQL}) {
    auto sql = Sql();
    sql->Execute(bench::InsertHandbookRecords(kRecords), {});
    // Every tenth record is changed by request 1.
    sql->Execute("insert into NSI_CHANGES (ID, REQUEST_NO, ALIAS, NATURAL_KEY, STATUS_ID) " + bench::Numbers(kChanges) +
                     "select n, 1, '" + kAlias + "', lpad(n * 10, 8, '0'), 2 from m where n <= " + std::to_string(kChanges),
                 {});
    sql->Execute("insert into NSI_FIELD_CHANGES (ID, REQUEST_NO, ALIAS, NATURAL_KEY, FIELD_NAME, NEW_VALUE, STATUS_ID) " +
                     bench::Numbers(kChanges) + "select n, 1, '" + kAlias +
                     "', lpad(n * 10, 8, '0'), 'Наименование', 'Изменена ' || n, 2 from m where n <= " +
                     std::to_string(kChanges),
                 {});
    Open();
  }
};

std::unique_ptr<Bench> shared;

Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

ComPtr<ILayer> OpenHandbook(Bench& b) {
  ComPtr<ILayer> handbook = b.manager->CreateLayer(Variant(kAlias));
  handbook->Open(nullptr, false);
  return handbook;
}

void BM_OpenInsideRequest(benchmark::State& state) {
  using namespace requests;
  Bench& b = Shared();
  for (auto _ : state) {
    ComPtr<ILayer> handbook = OpenHandbook(b);
    TStaticSet& data = *handbook->GetData();
    // The request fields the handbook lacks, as a request view gives them.
    if (!data.FindField(kCaptionNaturalKey)) AddFieldKeepingRows(data, kCaptionNaturalKey, FieldType::String, 1024);
    for (const char* name : {kUpdateStatus, kChangedDetailCount})
      if (!data.FindField(name)) AddFieldKeepingRows(data, name, FieldType::Integer, 0);
    ComPtr<ILayer> fieldChanges, changes;
    LoadLayerRequestChanges(kAlias, nullptr, kChangeRows, fieldChanges, changes);
    LoadChangesIntoHandbook(*handbook, *changes, "");
    if (data.RecordCount() != kRecords) state.SkipWithError("the overlay changed the number of records");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_OpenInsideRequest)->Unit(benchmark::kMillisecond);

void BM_OpenPlainly(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    ComPtr<ILayer> handbook = OpenHandbook(b);
    if (handbook->GetData()->RecordCount() != kRecords) state.SkipWithError("not every record was read");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_OpenPlainly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_OpenInsideRequest", "BM_OpenPlainly");
  });
  shared.reset();
  return result;
}
