// Speed of the restriction road: 1,000 document headers of the shared layer-data table, each
// opening its detail of lines through the layer (the standard condition controllers answer the
// restriction events, their condition becomes the bound SELECT of the detail), beside the same
// bound SELECTs run through the query manager. Prints the ratio at the end.
//
//   build/bin/bench_restrictions [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/dataaccess/uLayerDataAccess.h"
#include "engine/layer/bench/uDocumentLinesBenchLayers.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostProject.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

constexpr int kHeaders = 1'000;
constexpr int kLinesPerHeader = 2;

constexpr const char* kFixture = bench::kDocumentLinesBenchLayers;

void Fill(TestDatabase& db) {
  FbTransaction transaction(db.Connection());
  transaction.Begin();
  FbStatement header(transaction, "insert into LayerData (ID, LayerRef, INTFIELD00) values (?, 80, 2025)");
  FbStatement line(transaction, "insert into LayerData (ID, LayerRef, INTFIELD01, MONEYFIELD00) values (?, 81, ?, ?)");
  int next = kHeaders + 1;
  for (int i = 1; i <= kHeaders; ++i) {
    header.Bind(0, Variant(i));
    header.Execute(transaction);
    for (int j = 0; j < kLinesPerHeader; ++j) {
      line.Bind(0, Variant(next++));
      line.Bind(1, Variant(i));
      line.Bind(2, Variant(double(i * 10 + j)));
      line.Execute(transaction);
    }
  }
  transaction.End();
}

// A query manager that keeps the selects it runs while asked to.
class TRecordingQueryManager : public TQueryManager {
 public:
  using TQueryManager::TQueryManager;
  void FetchInto(const std::string& sql, const std::vector<Variant>& params, TStaticSet& target) override {
    if (recording) selects.emplace_back(sql, params);
    TQueryManager::FetchInto(sql, params, target);
  }
  bool recording = false;
  std::vector<std::pair<std::string, std::vector<Variant>>> selects;
};

struct Bench {
  TestDatabase db{kFixture};
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  ComPtr<TRecordingQueryManager> queries;
  ComPtr<ILayer> header;

  Bench() {
    Fill(db);
    THostProjectOptions options;
    options.connection = db.Settings();
    options.login = "bench";
    project = MakeCom<THostProject>(std::move(options));
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    queries = MakeCom<TRecordingQueryManager>(db.Settings());
    dynamic_cast<TLayerDataAccess&>(*manager->GetDataAccess(nullptr)).SetQueryManager(queries);
    header = manager->CreateLayer(Variant("Док"));
    header->Open(nullptr, false);
    // One pass records the detail SELECTs the baseline runs.
    queries->recording = true;
    if (OpenDetails() != kHeaders * kLinesPerHeader) throw std::runtime_error("details read the wrong rows");
    queries->recording = false;
  }
  // Opens the detail of every header record; the lines read.
  int64_t OpenDetails() {
    TStaticSet& data = *header->GetData();
    int64_t lines = 0;
    for (data.First(); !data.Eof(); data.Next()) lines += header->GetDetail("Строки", false, false)->GetData()->RecordCount();
    header->CloseDetails();
    return lines;
  }
};

Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_DetailsThroughConditionControllers(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(b.OpenDetails());
  state.SetItemsProcessed(state.iterations() * kHeaders);
}
BENCHMARK(BM_DetailsThroughConditionControllers)->Unit(benchmark::kMillisecond);

void BM_BoundSelectsBaseline(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    int64_t lines = 0;
    for (const auto& [sql, params] : b.queries->selects) {
      TStaticSet rows;
      b.queries->FetchInto(sql, params, rows);
      lines += rows.RecordCount();
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * kHeaders);
}
BENCHMARK(BM_BoundSelectsBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_DetailsThroughConditionControllers", "BM_BoundSelectsBaseline");
  });
}
