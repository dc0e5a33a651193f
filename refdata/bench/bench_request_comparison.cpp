// Speed of the administrator's comparison: a handbook of 20,000 records and 5 requests changing
// the same 2,000 records each (one changed field per change) — the change rows of the five
// requests gathered, the result rows added and the comparison built — beside opening the same
// handbook and loading the same change rows without comparing them, in the same run. Prints the
// ratio at the end.
//
//   build/bin/bench_request_comparison [--benchmark_filter=...]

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
#include "refdata/uComparisonLayer.h"
#include "refdata/uRequestChanges.h"
#include "refdata/uRequestModel.h"

using namespace mv;
using namespace mv::testing;

namespace {

constexpr int kRecords = 20'000;
constexpr int kRequests = 5;
constexpr int kChanges = 2'000;
constexpr const char* kAlias = "Тест.БезКонтекста";

struct Bench : bench::TRequestBenchDatabase {
  Bench() : TRequestBenchDatabase({MV_REQUESTS_FIXTURE, MV_REQUEST_LAYERS_SQL}) {
    auto sql = Sql();
    sql->Execute(bench::InsertHandbookRecords(kRecords), {});
    // Request r (account r * 100, number r) changes every tenth record, as the others do.
    for (int r = 1; r <= kRequests; ++r) {
      const std::string request = std::to_string(r * 100) + ", " + std::to_string(r);
      const std::string id = "n + " + std::to_string(r * kChanges);
      sql->Execute("insert into NSI_REQUESTS (ID, FacialAccCls, REQUEST_NO, LAYER_ALIAS) values (" + std::to_string(r) +
                       ", " + request + ", '" + kAlias + "')",
                   {});
      sql->Execute("insert into NSI_CHANGES (ID, FacialAccCls, REQUEST_NO, ALIAS, NATURAL_KEY, STATUS_ID) " +
                       bench::Numbers(kChanges) + "select " + id + ", " + request + ", '" + kAlias +
                       "', lpad(n * 10, 8, '0'), 2 from m where n <= " + std::to_string(kChanges),
                   {});
      sql->Execute("insert into NSI_FIELD_CHANGES (ID, FacialAccCls, REQUEST_NO, ALIAS, NATURAL_KEY, FIELD_NAME, "
                   "NEW_VALUE, OLD_VALUE, STATUS_ID) " +
                       bench::Numbers(kChanges) + "select " + id + ", " + request + ", '" + kAlias +
                       "', lpad(n * 10, 8, '0'), 'Наименование', 'Изменена ' || n, 'Запись ' || (n * 10), 2 from m "
                       "where n <= " + std::to_string(kChanges),
                   {});
    }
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

void BM_CompareRequests(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    ComPtr<ILayer> headers = b.manager->CreateLayer(Variant(requests::kHeaderLayer));
    headers->Open(nullptr, false);
    headers->GetData()->First();
    ComPtr<ILayer> handbook = OpenHandbook(b);
    requests::BuildComparisonLayer(*handbook, nullptr, *headers);
    // Per changed record: its result row and one row per request.
    handbook->GetData()->SetFiltered(false);
    if (handbook->GetData()->RecordCount() != kChanges * (kRequests + 1))
      state.SkipWithError("the comparison has not one row per change and result");
  }
  state.SetItemsProcessed(state.iterations() * kRequests * kChanges);
}
BENCHMARK(BM_CompareRequests)->Unit(benchmark::kMillisecond);

void BM_OpenAndLoadChanges(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    ComPtr<ILayer> handbook = OpenHandbook(b);
    ComPtr<ILayer> fieldChanges, changes;
    requests::LoadLayerRequestChanges(kAlias, nullptr, requests::kBothRowKinds, fieldChanges, changes);
    if (changes->GetData()->RecordCount() != kRequests * kChanges) state.SkipWithError("not every change row was read");
  }
  state.SetItemsProcessed(state.iterations() * kRequests * kChanges);
}
BENCHMARK(BM_OpenAndLoadChanges)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_CompareRequests", "BM_OpenAndLoadChanges");
  });
  shared.reset();
  return result;
}
