// Speed of the layer buffer beside its plain counterparts in the same run: 100,000 buffered rows
// merged into a layer of 100,000 rows by natural key (half of them update a row, half are new),
// beside the same merge as one grouping of the two datasets; and the duplicates check over
// 100,000 rows beside one pass of a hash set over their keys.
//
//   build/bin/bench_layer_buffer [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>

#include "engine/layer/uLayerBufferItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "sync/uLayerBuffer.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Compares two operations of the layer buffer with plain versions that do the same work on
// datasets in memory. Fill makes the rows for all of them, and FillWithRepeats adds repeated keys
// for the duplicates check. The rows are put into the datasets and not saved to BENCH_PRICES; the
// database supplies the layer's description. The merge benchmarks change their target, so they
// build a new layer for each iteration with the timer paused.
constexpr int kRows = 100'000;
// Код is the natural key, the field the buffer merges by; the grouping baseline names the same
// field in its keys.
constexpr const char* kFixture = R"(
CREATE TABLE BENCH_PRICES (ID INTEGER NOT NULL PRIMARY KEY, CODE_ VARCHAR(20), NAME_ VARCHAR(60), AMOUNT DOUBLE PRECISION,
  LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (4500, 'Цены', 'BENCH_PRICES', 'Тест.Буфер.Цены');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (45001, 4500, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (45002, 4500, 'Код', 'CODE_', 3, 1, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (45003, 4500, 'Наименование', 'NAME_', 3, 2, 2, 60);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (45004, 4500, 'Сумма', 'AMOUNT', 2, 2, 3, 0);
)";

std::string Code(int i) { return "К-" + std::to_string(i); }

// The members are released in reverse order, the database last.
struct Environment {
  Environment() {
    RunSqlScript(db.Connection(), kFixture);
    project = TestHostProject(db);
    RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  }
  TestDatabase db;
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
};

Environment& Env() {
  static Environment environment;
  return environment;
}

// Rows first..last with codes and names of one round, as stored rows (no pending change).
void Fill(TStaticSet& set, int first, int last, int round) {
  TSector code = set.SectorByName("Код"), name = set.SectorByName("Наименование"), amount = set.SectorByName("Сумма");
  // Looked up with FindSector and tested before use, because the dataset of a buffer or of a
  // baseline may have no ID field. The other three fields are required.
  TSector id = set.FindSector("ID");
  for (int i = first; i <= last; ++i) {
    const RecBuf record = set.Relation().AppendRecord();
    if (id) id.SetInteger(record, i);
    code.SetString(record, Code(i));
    name.SetString(record, "Строка " + std::to_string(i) + "/" + std::to_string(round));
    amount.SetFloat(record, i + round);
  }
  // Records were appended through the relation underneath the dataset, so the dataset is brought
  // in step once, after the last row.
  set.Synchronize();
}

// The layer has to be opened before its dataset can be filled. It gets rows 1 to 100,000 of round
// 0.
ComPtr<ILayer> FilledLayer() {
  ComPtr<ILayer> layer = Env().manager->CreateLayer(Variant("Тест.Буфер.Цены"));
  layer->Open(nullptr, false);
  Fill(*layer->GetData(), 1, kRows, 0);
  return layer;
}

// Returned as a general interface; the callers query it for the one they need.
ComPtr<IDispatch> Buffer(ILayer& layer) {
  return CreateObjectAs<ILayerBufferFactory>(kLayerBufferFactoryName)->CreateBuffer(&layer, 0);
}

void BM_BufferMerge(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ComPtr<ILayer> layer = FilledLayer();
    ComPtr<IDispatch> buffer = Buffer(*layer);
    auto merge = QueryAs<ILayerBufferInternal>(buffer.Get());
    // Rows 50,001 to 150,000: the first 50,000 have codes the layer already holds, the rest are
    // new, so a merged layer has 150,000 rows.
    Fill(merge->GetDataSet(), kRows / 2 + 1, kRows / 2 + kRows, 1);
    state.ResumeTiming();
    merge->GroupFromBuffer(layer.Get(), 0);
  }
}
BENCHMARK(BM_BufferMerge)->Unit(benchmark::kMillisecond);

void BM_GroupDataMerge(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ComPtr<ILayer> layer = FilledLayer();
    TStaticSet rows;
    // Copies the layer's field list, so the names in the grouping text below exist on both sides.
    rows.AssignFields(*layer->GetData());
    rows.Open();
    Fill(rows, kRows / 2 + 1, kRows / 2 + kRows, 1);
    state.ResumeTiming();
    // Matches rows by Код and names the two value fields to carry over, all in one call on the
    // same ranges as the buffer's merge.
    layer->GetData()->GroupData(&rows, "keys=Код; default=false; Наименование=Наименование; Сумма=Сумма");
  }
}
BENCHMARK(BM_GroupDataMerge)->Unit(benchmark::kMillisecond);

// Every hundredth row repeats the code of the row before it.
void FillWithRepeats(TStaticSet& set) {
  Fill(set, 1, kRows, 0);
  TSector code = set.SectorByName("Код");
  const auto& records = set.RecordBuffers();
  // Record 100, first filled with К-101, takes К-100 from record 99. This goes on up to record
  // 99,900 and gives 999 repeats. The record copied from is never itself a changed one, so a code
  // occurs at most twice.
  for (size_t i = 100; i < records.size(); i += 100) code.SetString(records[i], code.AsString(records[i - 1]));
  set.Synchronize();
}

void BM_CheckForDuplicates(benchmark::State& state) {
  // One open layer serves all iterations, since the rows to check go into a new buffer each time.
  ComPtr<ILayer> layer = Env().manager->CreateLayer(Variant("Тест.Буфер.Цены"));
  layer->Open(nullptr, false);
  for (auto _ : state) {
    state.PauseTiming();
    ComPtr<IDispatch> buffer = Buffer(*layer);
    // The raw pointer stays valid because buffer holds the object for the rest of the iteration.
    auto* object = QueryAs<ILayerBufferObject>(buffer.Get()).Get();
    FillWithRepeats(object->Buffer().DataSet());
    state.ResumeTiming();
    // Keeps the compiler from dropping the check because its result is unused.
    benchmark::DoNotOptimize(object->Buffer().CheckForDuplicates(0, ""));
  }
}
BENCHMARK(BM_CheckForDuplicates)->Unit(benchmark::kMillisecond);

// The rows are filled once, as counting only reads them. The set is built anew in each iteration,
// and its allocation and release are timed.
void BM_HashSetOfKeys(benchmark::State& state) {
  TStaticSet rows;
  rows.AddField("Код", FieldType::String, 20);
  rows.AddField("Наименование", FieldType::String, 60);
  rows.AddField("Сумма", FieldType::Float);
  rows.Open();
  FillWithRepeats(rows);
  for (auto _ : state) {
    std::unordered_set<std::string> keys;
    size_t repeated = 0;
    TSector code = rows.SectorByName("Код");
    for (RecBuf record : rows.RecordBuffers())
      if (!keys.insert(code.AsString(record)).second) ++repeated;
    benchmark::DoNotOptimize(repeated);
  }
}
BENCHMARK(BM_HashSetOfKeys)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Each ratio pairs a buffer operation with its plain version; the names must match the
  // registered functions.
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_BufferMerge", "BM_GroupDataMerge");
    reporter.PrintRatio("BM_CheckForDuplicates", "BM_HashSetOfKeys");
  });
}
