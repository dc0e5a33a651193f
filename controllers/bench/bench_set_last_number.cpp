// Speed of numbering 10,000 unnumbered rows of one group in the all-rows mode of
// "Платформа.Слои.ПроставитьПоследнийНомерВЗаписиСлоя" (the group's maximum read once from the
// database and the loaded rows, then each row edited and posted), beside a plain loop that
// writes max+1, max+2, ... into the same rows through the same edits and posts. Prints the ratio.
//
//   build/bin/bench_set_last_number [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uHostProject.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

constexpr int kRows = 10'000;

// Row 1 is the one row with a number, 5, so it sets the maximum of group A and the first number
// given out is 6.
constexpr const char* kFixture = R"(
CREATE TABLE DOCS (ID INTEGER NOT NULL PRIMARY KEY, NUM INTEGER, GRP VARCHAR(40),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO DOCS (ID, NUM, GRP) VALUES (1, 5, 'A');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (1, 'Документы', 'DOCS', 'Бюджет.Документы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (11, 1, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (12, 1, 'Номер', 'NUM', 1, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (13, 1, 'Группа', 'GRP', 3, 1, 40);
)";

void Fill(TestDatabase& db) {
  FbTransaction transaction(db.Connection());
  transaction.Begin();
  // NUM is left out and stays null, which is what marks a row as unnumbered. IDs run from 2 to
  // 10,001, after the fixture's row 1, and all rows share group A.
  FbStatement row(transaction, "insert into DOCS (ID, GRP) values (?, 'A')");
  for (int i = 0; i < kRows; ++i) {
    row.Bind(0, Variant(i + 2));
    row.Execute(transaction);
  }
  transaction.End();
}

struct Bench {
  TestDatabase db{kFixture};
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  ComPtr<ILayer> docs;

  Bench() {
    Fill(db);
    THostProjectOptions options;
    options.connection = db.Settings();
    options.login = "bench";
    project = MakeCom<THostProject>(std::move(options));
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    docs = manager->CreateLayer(Variant("Бюджет.Документы"));
    docs->Open(nullptr, false);
  }
  // Every row but the numbered one emptied again, unchanged.
  void ClearNumbers() {
    TStaticSet& data = *docs->GetData();
    // Pending edits of the previous pass are dropped first, so the change log does not grow from
    // pass to pass. The loop below then empties any number still set.
    data.CancelUpdates();
    const TSector number = data.SectorByName("Номер");
    const TSector id = data.SectorByName("ID");
    for (RecBuf record : data.RecordBuffers())
      if (id.AsInteger(record) != 1) number.Clear(record);
  }
};

// Both benchmarks number the same layer object, so each must call ClearNumbers before a pass,
// whichever of them ran last.
Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_NumberAllRows(benchmark::State& state) {
  Bench& b = Shared();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(b.docs));
  params->Set_AsString("ИмяПоля", "Номер");
  // The maximum is taken within rows of equal Группа; as all are in A, one maximum serves the
  // whole run.
  params->Set_AsString("ПоляОграничений", "Группа");
  params->Set_AsBoolean("ПроверитьВсеЗаписи", true);
  ComPtr<IController> numbering = CreateController("Платформа.Слои.ПроставитьПоследнийНомерВЗаписиСлоя");
  for (auto _ : state) {
    // Without this reset the second pass would find every row numbered and have nothing to do. The
    // pause keeps its cost out of the result.
    state.PauseTiming();
    b.ClearNumbers();
    state.ResumeTiming();
    numbering->Execute(params.Get());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_NumberAllRows)->Unit(benchmark::kMillisecond);

void BM_PlainLoopBaseline(benchmark::State& state) {
  Bench& b = Shared();
  TStaticSet& data = *b.docs->GetData();
  for (auto _ : state) {
    state.PauseTiming();
    b.ClearNumbers();
    state.ResumeTiming();
    // The maximum is written in rather than looked up, so the baseline pays for edits and posts
    // alone. It must equal the NUM of the fixture's row 1.
    int64_t next = 5;
    TField& number = data.FieldByName("Номер");
    for (data.First(); !data.Eof(); data.Next()) {
      // Passes over row 1, which has its number. The other 10,000 rows get 6 to 10,005.
      if (!number.IsNull()) continue;
      data.Edit();
      number.SetAsInteger(++next);
      data.Post();
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainLoopBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_NumberAllRows", "BM_PlainLoopBaseline");
  });
}
