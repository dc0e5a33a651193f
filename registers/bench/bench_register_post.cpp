// Speed of posting into an accounting register: 1,000 documents of 50 lines each (a detail of
// 50,000 lines over 3 dimensions: code, year, kind) are posted into the register and saved,
// beside one grouping of the same lines into an empty set by the same keys and one bulk insert of
// the grouped rows. Prints the ratio at the end.
//
//   build/bin/bench_register_post [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/host/uHostSchema.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "registers/uLayerRegister.h"

using namespace mv;
using namespace mv::testing;

namespace {

constexpr int kDocuments = 1'000;
constexpr int kLinesPerDocument = 50;
constexpr int kLines = kDocuments * kLinesPerDocument;

// The third dimension "Вид" over a column of its own in both tables (the documents and their
// detail of lines come with the register tests' database).
constexpr const char* kThirdDimension = R"(
ALTER TABLE REG_MOVES ADD KIND INTEGER;
ALTER TABLE DOC_REQUESTS ADD KIND INTEGER;
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30019, 3001, 'Вид', 'KIND', 1, 1, 0, 9);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30028, 3002, 'Вид', 'KIND', 1, 1, 0, 8);
insert into REG_DIMENSIONS values (4, 4, 1, 'Вид', null, 'Вид', 1);
)";

std::string ReadFixture() {
  std::ifstream in(MV_REGISTERS_FIXTURE, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Bench {
  TestDatabase db;
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;

  Bench() {
    EnsureHostSchema(db.Connection());
    RunSqlScript(db.Connection(), ReadFixture() + kThirdDimension);
    // Document n has 50 lines over 20 codes, 3 years and 2 kinds, all in state "Принят".
    MakeCom<TQueryManager>(db.Settings())
        ->Execute("insert into DOC_REQUESTS (ID, LayerRef, DocStateRef, CODE, YEAR_NO, KIND, DOC_NO, AMOUNT) "
                  "with recursive r (n) as (select 0 from rdb$database union all select n + 1 from r where n < 999), "
                  "m (n) as (select a.n * 1000 + b.n + 1 from r a cross join r b where a.n * 1000 < " +
                      std::to_string(kLines) +
                      ") select n, 3002, 2, '07' || lpad(mod(n, 20), 2, '0'), 2024 + mod(n, 3), 1 + mod(n, 2), "
                      "1 + (n - 1) / " + std::to_string(kLinesPerDocument) + ", mod(n, 97) + 0.5 from m where n <= " +
                      std::to_string(kLines),
                  {});
    MakeCom<TQueryManager>(db.Settings())
        ->Execute("insert into DOC_HEADERS (ID, LayerRef, DocStateRef) select distinct DOC_NO + 100000, 3005, 2 "
                  "from DOC_REQUESTS",
                  {});
    MakeCom<TQueryManager>(db.Settings())->Execute("update DOC_REQUESTS set DOC_NO = DOC_NO + 100000", {});
    project = TestHostProject(db);
    RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  }
  ComPtr<ILayer> Open(const char* alias) {
    ComPtr<ILayer> layer = manager->CreateLayer(Variant(alias));
    layer->Open(nullptr, false);
    return layer;
  }
  void EmptyStorage() { MakeCom<TQueryManager>(db.Settings())->Execute("delete from REG_MOVES", {}); }
};

std::unique_ptr<Bench> shared;

Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

void BM_PostDocumentsAndSave(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    b.EmptyStorage();
    ComPtr<ILayer> documents = b.Open("Док.Документы");
    state.ResumeTiming();
    ComPtr<ILayer> layer = b.manager->CreateLayer(Variant("Рег.Расходы"));
    QueryAs<ILayerRegister>(layer)->ImportData(documents.Get(), 2);
    layer->CommitUpdates(false);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PostDocumentsAndSave)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same lines grouped at once into an empty set by the same keys, saved in one insert.
void BM_OneGroupingAndInsertBaseline(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    b.EmptyStorage();
    ComPtr<ILayer> lines = b.Open("Док.Заявки");
    state.ResumeTiming();
    ComPtr<ILayer> storage = b.manager->CreateLayer(Variant("Рег.РасходыХранение"));
    storage->OpenEmpty();
    TStaticSet& rows = *storage->GetData();
    TStaticSet grouped;
    grouped.AssignFields(rows);
    grouped.Open();
    grouped.GroupData(lines->GetData(),
                      "keys=КБК,Год,Вид,DocStateRef,BudgetRef,REG_DATE;insert=true;default=false;"
                      "КБК=КБК;Год=Год;Вид=Вид;DocStateRef=1;REG_DATE=20240115;ИндексКБК=1;Сумма=sum(Сумма)");
    for (grouped.First(); !grouped.Eof(); grouped.Next()) {
      rows.Append();
      for (const char* field : {"КБК", "Год", "Вид", "DocStateRef", "REG_DATE", "ИндексКБК", "Сумма"})
        rows.FieldByName(field).SetValue(grouped.FieldByName(field).Value());
      rows.Post();
    }
    storage->CommitUpdates(false);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_OneGroupingAndInsertBaseline)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_PostDocumentsAndSave/iterations:1", "BM_OneGroupingAndInsertBaseline/iterations:1");
  });
  shared.reset();
  return result;
}
