// Speed of the history view: a handbook of 20,000 records behind which 200 accepted requests
// changed 2,000 records (ten each, one changed field per record), opened as of a date before them
// all — so every change is rolled back — beside opening the current handbook, in the same run.
// Prints the ratio at the end.
//
//   build/bin/bench_history_view [--benchmark_filter=...]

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
#include "refdata/history/uHistoryParams.h"

using namespace mv;
using namespace mv::testing;

namespace {

constexpr int kRecords = 20'000;
constexpr int kRequests = 200;
constexpr int kChangesPerRequest = 10;
// Change n targets natural key 10n, so the last of the 2,000 changes lands on 00020000; keep
// kChanges * 10 within kRecords when altering these numbers.
constexpr int kChanges = kRequests * kChangesPerRequest;
constexpr const char* kAlias = "Тест.БезКонтекста";

struct Bench : bench::TRequestBenchDatabase {
  Bench() : TRequestBenchDatabase({MV_REQUESTS_FIXTURE, MV_REQUEST_LAYERS_SQL}) {
    auto sql = Sql();
    // The integer division below puts changes 1 to 10 in request 1, 11 to 20 in request 2, and
    // 1991 to 2000 in request 200. Change 1 is dated 2 January 2021, so even the earliest
    // acceptance falls after the date BM_OpenAsOfADate asks for.
    sql->Execute(bench::InsertHandbookRecords(kRecords), {});
    // Change n renames record 10n; request (n - 1) / 10 + 1 was accepted on day n of 2021.
    sql->Execute("insert into NSI_CHANGES (ID, REQUEST_NO, ALIAS, NATURAL_KEY, STATUS_ID, ACCEPT_DATE, UPDATE_DATE) " +
                     bench::Numbers(kChanges) + "select n, (n - 1) / " + std::to_string(kChangesPerRequest) + " + 1, '" +
                     kAlias + "', lpad(n * 10, 8, '0'), 2, dateadd(n day to timestamp '2021-01-01 10:00:00'), " +
                     "timestamp '2020-12-01 10:00:00' from m where n <= " + std::to_string(kChanges),
                 {});
    // The same n and key expression ties each field change to its change row: for n = 1, record
    // 00000010 went from "Было 1" to "Запись 10". The benchmark's check looks for that old value.
    sql->Execute("insert into NSI_FIELD_CHANGES (ID, REQUEST_NO, ALIAS, NATURAL_KEY, FIELD_NAME, NEW_VALUE, OLD_VALUE, "
                 "STATUS_ID) " +
                     bench::Numbers(kChanges) + "select n, (n - 1) / " + std::to_string(kChangesPerRequest) + " + 1, '" +
                     kAlias + "', lpad(n * 10, 8, '0'), 'Наименование', 'Запись ' || (n * 10), 'Было ' || n, 2 " +
                     "from m where n <= " + std::to_string(kChanges),
                 {});
    Open();
  }
};

std::unique_ptr<Bench> shared;

// Builds the database on the first call and reuses it afterwards. Both benchmarks call this before
// their timing loop, so filling the tables is not measured.
Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

void BM_OpenAsOfADate(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    ComPtr<ILayer> handbook = b.manager->CreateLayer(Variant(kAlias));
    ComPtr<IVariables> context = CoVariables::Create();
    // These two variables are what distinguishes this opening from BM_OpenCurrent, which passes no
    // context.
    context->Set(requests::kHistoryVar, Variant(int32_t{1}));
    context->Set(requests::kHistoryView, Variant("01.01.2021"));
    handbook->Open(context.Get(), true);
    TStaticSet& data = *handbook->GetData();
    if (data.RecordCount() != kRecords) state.SkipWithError("the history changed the number of records");
    // Locate runs first, and the field is read only if it found the record, so the value compared
    // is that of change 1.
    if (!data.Locate("NaturalKey", Variant("00000010")) || data.FieldByName("Наименование").AsString() != "Было 1")
      state.SkipWithError("the change was not rolled back");
  }
  // Both benchmarks count all records of the handbook, not just the changed ones, so their items
  // per second are comparable.
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_OpenAsOfADate)->Unit(benchmark::kMillisecond);

void BM_OpenCurrent(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    ComPtr<ILayer> handbook = b.manager->CreateLayer(Variant(kAlias));
    handbook->Open(nullptr, true);
    if (handbook->GetData()->RecordCount() != kRecords) state.SkipWithError("not every record was read");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_OpenCurrent)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    // BENCHMARK registers a function under its own name, so renaming either function means
    // changing these strings too.
    reporter.PrintRatio("BM_OpenAsOfADate", "BM_OpenCurrent");
  });
  // Released before main returns, because the order in which statics of different source files are
  // destroyed is not fixed.
  shared.reset();
  return result;
}
