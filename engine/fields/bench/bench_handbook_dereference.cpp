// Speed of the dereference of a whole layer from its handbook: 10,000 budget lines get the names
// of their 1,000 classification codes through the layer handbook handler (one grouping pass over
// the handbook's match list, the handbook already open), beside a hand-written pass that builds a
// hash map of code to name and writes each line's name into its record. Prints the ratio at the end.
//
//   build/bin/bench_handbook_dereference [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "engine/fields/bench/uHandbookLinesBench.h"
#include "engine/fields/uLayerHandbookObject.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostProject.h"
#include "platform/zelmar5/bench/uRatioReporter.h"

using namespace mv;

namespace {

constexpr int kCodes = 1'000;
constexpr int kLines = 10'000;

struct Bench {
  TestDatabase db{bench::kHandbookLinesFixture};
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  ComPtr<ILayer> lines;
  TLayerHandbookObject* handler = nullptr;

  Bench() {
    bench::FillHandbookLines(db, kCodes, kLines);
    THostProjectOptions options;
    options.connection = db.Settings();
    options.login = "bench";
    project = MakeCom<THostProject>(std::move(options));
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    lines = manager->CreateLayerEx(Variant("Бюджет.Строки"), LayerOptions::CustomizeAsComponent);
    lines->Open(nullptr, false);
    handler = dynamic_cast<TLayerHandbookObject*>(lines->GetCustomizer()->LinkedFieldsList()->Get("КБК").Get());
    handler->FillDataSet(*lines->GetData());  // the handbook opened and its match list kept
  }
  // Every line's name emptied, so each pass writes them all.
  void ClearNames() {
    TStaticSet& data = *lines->GetData();
    const TSector name = data.SectorByName("Наименование");
    for (RecBuf record : data.RecordBuffers()) name.Clear(record);
  }
};

Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_DereferenceThroughHandler(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    b.ClearNames();
    state.ResumeTiming();
    b.handler->FillDataSet(*b.lines->GetData());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DereferenceThroughHandler)->Unit(benchmark::kMillisecond);

void BM_HashMapBaseline(benchmark::State& state) {
  Bench& b = Shared();
  TStaticSet& handbook = *b.handler->GetHandbookLayer()->GetData();
  TStaticSet& data = *b.lines->GetData();
  for (auto _ : state) {
    state.PauseTiming();
    b.ClearNames();
    state.ResumeTiming();
    const TSector code = handbook.SectorByName("Код"), name = handbook.SectorByName("Наименование");
    std::unordered_map<std::string, std::string> names;
    for (RecBuf record : handbook.RecordBuffers()) names.emplace(code.AsString(record), name.AsString(record));
    const TSector lineCode = data.SectorByName("КодКБК"), lineName = data.SectorByName("Наименование");
    for (RecBuf record : data.RecordBuffers())
      if (auto found = names.find(lineCode.AsString(record)); found != names.end()) lineName.SetString(record, found->second);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_HashMapBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_DereferenceThroughHandler", "BM_HashMapBaseline");
  });
}
