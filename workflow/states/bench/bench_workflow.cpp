// Speed of an action over the records of a layer: 10,000 documents of one layer taken as
// documents (GetAllLayerStatefulDocuments) and moved by one jump of a workflow from metadata,
// with one handler before and one after each move (MakeMultiple), beside a loop that writes
// "DocStateRef" of the same records directly through edit and post. Prints the ratio.
//
//   build/bin/bench_workflow [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "workflow/states/uLayerStatefulDocument.h"
#include "workflow/states/uStatesWorkflowFactory.h"

using namespace mv;

namespace {

constexpr int kRows = 10'000;
constexpr int32_t kDraft = 11, kSubmitted = 12;

std::string Fixture(const std::string& path) {
  std::ifstream file(std::string(MV_WORKFLOW_FIXTURE_DIR) + "/" + path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str() + "\n";
}

// The documents of "Заявки", all drafts.
void Fill(TestDatabase& db) {
  FbTransaction transaction(db.Connection());
  transaction.Begin();
  FbStatement clear(transaction, "delete from LayerData where LayerRef = 1180");
  clear.Execute(transaction);
  FbStatement row(transaction, "insert into LayerData (ID, LayerRef, INTFIELD00, DocStateRef) values (?, 1180, ?, 11)");
  for (int i = 1; i <= kRows; ++i) {
    row.Bind(0, Variant(100000 + i));
    row.Bind(1, Variant(i));
    row.Execute(transaction);
  }
  transaction.End();
}

class TNothing : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues*) override {}
};

struct Bench {
  TestDatabase db{Fixture("../../../engine/components/tests/controllers_fixture.sql") +
                  Fixture("../../locks/tests/locks_fixture.sql") + Fixture("workflow_fixture.sql")};
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  ComPtr<IStateWorkflow> workflow;
  ComPtr<ILayer> layer;

  Bench() {
    Fill(db);
    project = mv::testing::TestHostProject(db, "tester");
    mv::testing::RegisterTestUser(db, "tester", 1);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    // The scheme's handler of "Подать": before each move (the layer's own) and after it.
    ControllersFactory()->Registrator()->RegisterInstance("Тест.Состояния.Запись", MakeCom<TNothing>());
    workflow = ObjectFactory()->GetFactory(kWorkflowsFactoryName)->GetChild("Заявка")->CreateObject("").As<IStateWorkflow>();
    layer = manager->CreateLayer(Variant("Заявки"));
    layer->Open(CoVariables::Create().Get(), false);
    if (layer->GetData()->RecordCount() != kRows) throw std::runtime_error("the layer read the wrong rows");
  }
  // Every record back to a draft, outside the measured time.
  void Reset() {
    TStaticSet& data = *layer->GetData();
    const TSector state = data.FieldByName(kDocStateField).Sector();
    for (RecBuf record : data.RecordBuffers()) state.SetInteger(record, kDraft);
  }
  // The state of the last record, so the work cannot be dropped.
  int64_t LastState() {
    layer->GetData()->Last();
    return layer->GetData()->FieldByName(kDocStateField).AsInteger();
  }
};

Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_ActionOverLayerRecords(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    auto documents = GetAllLayerStatefulDocuments(b.layer.Get(), b.workflow.Get());
    b.workflow->MakeActionForDocs(documents.Get(), "Подать");
    state.PauseTiming();
    if (b.LastState() != kSubmitted) state.SkipWithError("the records did not move");
    b.Reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ActionOverLayerRecords)->Unit(benchmark::kMillisecond);

void BM_WriteStateFieldBaseline(benchmark::State& state) {
  Bench& b = Shared();
  TStaticSet& data = *b.layer->GetData();
  for (auto _ : state) {
    TField& field = data.FieldByName(kDocStateField);
    TFieldWriteGuard writable(field);
    for (data.First(); !data.Eof(); data.Next()) {
      data.Edit();
      field.SetAsInteger(kSubmitted);
      data.Post();
    }
    state.PauseTiming();
    if (b.LastState() != kSubmitted) state.SkipWithError("the records did not change");
    b.Reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WriteStateFieldBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_ActionOverLayerRecords", "BM_WriteStateFieldBaseline");
  });
}
