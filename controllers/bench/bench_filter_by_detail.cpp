// Speed of the filter by detail fields: 10,000 documents kept by one condition on their lines
// (100,000 rows, ten per document, linked by the document's code), the lines loaded once and
// kept in the caller's cache as a screen keeps them between filterings, beside a hand-written
// hash join of the same codes and the same condition over vectors of the rows. Prints the ratio.
//
//   build/bin/bench_filter_by_detail [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/manager/uLayersManager.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uHostProject.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

constexpr int kDocuments = 10'000;
constexpr int kLinesPerDocument = 10;
// Any 1,000 consecutive lines take each amount from 0 to 999 once, and nine of them, 991 to 999,
// are above the threshold. No two of those fall in one document, so 9 documents in 100 are kept,
// 900 of the 10,000.
constexpr int kThreshold = 990;  // about one document in ten has a line above it

// Field 13 has no column: it names the layer Док.Строки and ties its КодДокумента to the
// document's Код. The filter condition is written against this field's name, Строки, so the two
// must change together. RecordIndex holds the ID of the layer a field belongs to.
constexpr const char* kFixture = R"(
CREATE TABLE DOCS (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(10), ControlResult INTEGER,
  ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE DOC_LINES (ID INTEGER NOT NULL PRIMARY KEY, DOC_CODE VARCHAR(10), AMOUNT INTEGER, ControlResult INTEGER,
  ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (1, 'Документы', 'DOCS', 'Док');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (11, 1, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, NaturalKey) VALUES (12, 1, 'Код', 'CODE', 3, 1, 10, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType) VALUES (13, 1, 'Строки', 14, 4, 'Док.Строки', 'КодДокумента=Код', 2);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2, 'Строки', 'DOC_LINES', 'Док.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (21, 2, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (22, 2, 'КодДокумента', 'DOC_CODE', 3, 1, 10);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (23, 2, 'Сумма', 'AMOUNT', 1, 2, 0);
)";

// Gives D0 to D9999. The tables and the baseline's vectors both take their codes from here, so the
// two sides join on the same keys.
std::string CodeOf(int document) { return "D" + std::to_string(document); }
int AmountOf(int line) { return static_cast<int>((static_cast<int64_t>(line) * 7919) % 1000); }

void Fill(TestDatabase& db) {
  FbTransaction transaction(db.Connection());
  transaction.Begin();
  FbStatement document(transaction, "insert into DOCS (ID, CODE) values (?, ?)");
  FbStatement line(transaction, "insert into DOC_LINES (ID, DOC_CODE, AMOUNT) values (?, ?, ?)");
  for (int d = 0; d < kDocuments; ++d) {
    document.Bind(0, Variant(d + 1));
    document.Bind(1, Variant(CodeOf(d)));
    document.Execute(transaction);
    for (int l = 0; l < kLinesPerDocument; ++l) {
      const int id = d * kLinesPerDocument + l;
      line.Bind(0, Variant(id + 1));
      line.Bind(1, Variant(CodeOf(d)));
      line.Bind(2, Variant(AmountOf(id)));
      line.Execute(transaction);
    }
  }
  transaction.End();
}

struct Bench {
  TestDatabase db{kFixture};
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  ComPtr<ILayer> documents;
  TStaticSet rows;  // the documents as read, put back before every filtering
  // One cache object goes into every Execute through params; a fresh one per call would bring the
  // reading of the lines into the timed part.
  ComPtr<IObjectCache> cache = MakeCom<TObjectCache>();
  ComPtr<IParamValues> params = MakeCom<TParamValues>();
  // The same rows as vectors, for the baseline.
  std::vector<std::string> documentCodes, lineCodes;
  std::vector<int> lineAmounts;

  Bench() {
    Fill(db);
    THostProjectOptions options;
    options.connection = db.Settings();
    options.login = "bench";
    project = MakeCom<THostProject>(std::move(options));
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    documents = manager->CreateLayer(Variant("Док"));
    auto sign = MakeCom<TParamValues>();
    sign->Set_Value("Слой", Variant(documents));
    // Runs before the layer is opened and its fields are copied, so that a field it adds is also
    // in the saved rows.
    CreateController("Платформа.Слои.ДобавитьПолеПризнакФильтрации")->Execute(sign.Get());
    documents->Open(nullptr, false);
    rows.AssignFields(*documents->GetData());
    rows.Open();
    rows.PumpData(*documents->GetData(), UpdateStatus::Unmodified);
    auto lines = CoVariables::Create();
    // The plain name carries the value and the name ending in .Ограничение the comparison,
    // together amount > 990. The baseline spells out the same condition by hand, so the two must
    // stay in step.
    lines->Set("$Filter.Строки.Сумма", Variant(kThreshold));
    lines->Set("$Filter.Строки.Сумма.Ограничение", Variant(">"));
    auto conditions = CoVariables::Create();
    conditions->Set("$Filter.Строки", Variant(lines));
    params->Set_Value("Слой", Variant(documents));
    params->Set_Value("ПараметрыФильтрации", Variant(conditions));
    params->Set_Value("Кэш", Variant(cache));
    for (int d = 0; d < kDocuments; ++d) {
      documentCodes.push_back(CodeOf(d));
      for (int l = 0; l < kLinesPerDocument; ++l) {
        lineCodes.push_back(CodeOf(d));
        lineAmounts.push_back(AmountOf(d * kLinesPerDocument + l));
      }
    }
  }
  // Refills the layer's own data set in place, so params can go on holding the same layer between
  // passes.
  void RestoreDocuments() {
    TStaticSet& data = *documents->GetData();
    data.Clear();
    data.PumpData(rows, UpdateStatus::Unmodified);
  }
};

// Built on the first call, before that benchmark's timed loop starts, and never deleted, so both
// benchmarks work on one set of rows.
Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_FilterByDetail(benchmark::State& state) {
  Bench& b = Shared();
  ComPtr<IController> filter = CreateController("Платформа.Слои.ФильтрПоПолямДетали");
  filter->Execute(b.params.Get());  // the lines are read once and kept in the cache
  int kept = 0;
  for (auto _ : state) {
    // Filtering leaves fewer documents in the layer; without the restore the second pass would
    // start from the 900 already kept and look far too fast.
    state.PauseTiming();
    b.RestoreDocuments();
    state.ResumeTiming();
    filter->Execute(b.params.Get());
    kept = b.documents->GetData()->RecordCount();
  }
  state.counters["kept"] = kept;
  state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_FilterByDetail)->Unit(benchmark::kMillisecond);

void BM_HashJoinBaseline(benchmark::State& state) {
  Bench& b = Shared();
  int kept = 0;
  for (auto _ : state) {
    // The set is built anew in every pass, as part of the join's cost. A document with several
    // matching lines would still enter it once, so the result cannot hold duplicates.
    std::unordered_set<std::string> matching;
    for (size_t i = 0; i < b.lineCodes.size(); ++i)
      if (b.lineAmounts[i] > kThreshold) matching.insert(b.lineCodes[i]);
    std::vector<const std::string*> result;
    for (const std::string& code : b.documentCodes)
      if (matching.contains(code)) result.push_back(&code);
    kept = static_cast<int>(result.size());
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["kept"] = kept;
  state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_HashJoinBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    // These names must match the benchmark functions registered above.
    reporter.PrintRatio("BM_FilterByDetail", "BM_HashJoinBaseline");
  });
}
