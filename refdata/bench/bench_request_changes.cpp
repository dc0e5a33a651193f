// Speed of loading request changes: the change rows of 160 requests (100,000 rows among them,
// 625 a request) loaded through LoadRequestChanges — ten batches of 16 requests, each read through
// the change layer — beside one hand-written SELECT of the same rows through the database's client
// interface, in the same run. Prints the ratio at the end.
//
//   build/bin/bench_request_changes [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/host/uHostSchema.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/bench/uRawStatement.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "refdata/bench/uRequestBenchData.h"
#include "refdata/uRequestChanges.h"

using namespace mv;
using namespace mv::testing;

namespace {

constexpr int kRequests = 160;
constexpr int kRows = 100'000;

constexpr const char* kChangesSelect =
    "select ID, FacialAccCls, REQUEST_NO, ALIAS, HEADER_KEY, HEADER_ALIAS, NATURAL_KEY, HEADER_CONTEXT, STATUS_ID, "
    "DETAIL_CHANGES, DECISION, AUTHOR_NOTE, ADMIN_NOTE, LayerVersion from NSI_CHANGES "
    "where FacialAccCls is null and REQUEST_NO between 1 and 160";

struct Bench : bench::TRequestBenchDatabase {
  Bench() : TRequestBenchDatabase({MV_REQUEST_LAYERS_SQL}) {
    // Row n belongs to request 1 + n mod 160, a modified code of the handbook "Справочник.КБК".
    Sql()->Execute("insert into NSI_CHANGES (ID, FacialAccCls, REQUEST_NO, ALIAS, NATURAL_KEY, STATUS_ID) " +
                       bench::Numbers(kRows) + "select n, null, 1 + mod(n, " + std::to_string(kRequests) +
                       "), 'Справочник.КБК', lpad(n, 8, '0'), 2 from m where n <= " + std::to_string(kRows),
                   {});
    Open();
  }
};

// The change rows through the client interface, each value read into a checksum.
class RawChangesFetch : public RawStatement {
 public:
  RawChangesFetch(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction)
      : RawStatement(attachment, transaction, kChangesSelect, Message::Output) {}

  int64_t Run(Firebird::ITransaction* transaction) {
    int64_t check = 0;
    FetchAll(transaction, [&] {
      check += Get<int32_t>(0) + Get<int32_t>(2) + Get<int32_t>(8);
      for (unsigned text : {3u, 4u, 5u, 6u, 7u, 11u, 12u}) check += static_cast<int64_t>(Text(text).size());
    });
    return check;
  }
};

std::unique_ptr<Bench> shared;

Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

void BM_LoadRequestChanges(benchmark::State& state) {
  Shared();  // the workplace whose layers manager the loading reaches
  requests::RequestList list;
  for (int n = 1; n <= kRequests; ++n) list.push_back(MakeCom<TNCIRequestID>(Variant::Null(), n));
  for (auto _ : state) {
    ComPtr<ILayer> fieldChanges, changes;
    requests::LoadRequestChanges(list, requests::kChangeRows, nullptr, fieldChanges, changes);
    if (changes->GetData()->RecordCount() != kRows) state.SkipWithError("not every change row was loaded");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LoadRequestChanges)->Unit(benchmark::kMillisecond);

// The same rows by one SELECT on the client interface.
void BM_OneSelectBaseline(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    Firebird::IAttachment* attachment = b.db.Connection().Attachment();
    RawTransactions transactions(attachment);
    Firebird::ITransaction* transaction = transactions.Start();
    int64_t check = 0;
    {
      RawChangesFetch select(attachment, transaction);
      check = select.Run(transaction);
    }
    transactions.Commit(transaction);
    benchmark::DoNotOptimize(check);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OneSelectBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_LoadRequestChanges", "BM_OneSelectBaseline");
  });
  shared.reset();
  return result;
}
