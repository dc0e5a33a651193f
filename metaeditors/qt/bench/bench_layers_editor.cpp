// Speed of the layers editor on 2,000 layers with 60,000 field rows: the master opened (with the
// first layer's pages) beside a plain select of the same layer rows, and a switch to another
// layer (its five pages read) beside a plain select of that layer's field rows. Prints the ratios.
//
//   build/bin/bench_layers_editor [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QApplication>

#include "metaeditors/qt/uAxLayers.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostSchema.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

// Sets the layers editor against the bare selects behind it. Fill writes the layers and their
// fields, Shared() keeps one editor for all runs, and the editor benchmarks drive it by reopening
// its master and by moving the master's record, which the pages follow. The schema must exist
// before Fill, and the query manager must be registered before the editor is initialised.
constexpr int kLayers = 2'000;
constexpr int kFieldsPerLayer = 30;
// A left join, since Fill gives the layers type 0: a layer with no row in LAYERTYPES still comes
// back, with a null type name.
constexpr const char* kLayersSelect =
    "select l.ID, l.NAME, l.LAYERTYPE, l.TABLENAME, l.READONLY, l.USEVERSIONS, l.MACROSNAME, l.FACIALACCCLS, "
    "l.SENDERID, l.SENDERRECORDID, l.CRYPTOSTATUS, l.CREATEDATE, l.CREATERUSER, l.UPDATEDATE, l.UPDATERUSER, "
    "lt.Name LayerTypeName, l.Alias, l.Version, l.Note from LAYERS l left join LAYERTYPES lt on (lt.ID=l.LayerType)";
// 602 is the ProgIndex Fill writes into each field row; with another number here the select would
// come back empty.
constexpr const char* kFieldsSelect = "select * from LAYERFIELDS where RecordIndex = ? and ProgIndex = 602";

void Fill(TestDatabase& db) {
  FbTransaction transaction(db.Connection());
  transaction.Begin();
  FbStatement layer(transaction, "insert into Layers (ID, Name, LayerType, TableName, Alias) values (?, ?, 0, 'LayerData', ?)");
  FbStatement field(transaction,
                    "insert into LayerFields (ID, RecordIndex, ProgIndex, FieldName, FieldType, FieldRole, Formula1) "
                    "values (?, ?, 602, ?, 3, 2, 'Сумма * 2')");
  for (int l = 1; l <= kLayers; ++l) {
    layer.Bind(0, Variant(l));
    layer.Bind(1, Variant("Слой " + std::to_string(l)));
    layer.Bind(2, Variant("Бюджет.Слой" + std::to_string(l)));
    layer.Execute(transaction);
    for (int f = 0; f < kFieldsPerLayer; ++f) {
      // The keys do not collide: layer 1 takes 100,030 to 100,059, layer 2 starts at 100,060, and
      // layer 2,000 ends at 160,029, below the generator's 1,000,000.
      field.Bind(0, Variant(100'000 + l * kFieldsPerLayer + f));
      field.Bind(1, Variant(l));
      field.Bind(2, Variant("Поле" + std::to_string(f)));
      field.Execute(transaction);
    }
  }
  transaction.End();
}

struct Bench {
  TestDatabase db{"set generator G_Shared to 1000000;"};
  ComPtr<IQueryManager> queries;
  ComPtr<TaxLayers> form;

  Bench() {
    EnsureHostSchema(db.Connection());
    Fill(db);
    queries = ComPtr<IQueryManager>(MakeCom<TQueryManager>(db.Settings()).Get());
    ObjectFactory()->RegisterObject(kFormsQueryManager, ComPtr<IUnknown>(static_cast<IQueryManager*>(queries.Get())));
    form = MakeCom<TaxLayers>();
    form->InitializeItf(nullptr);
  }
};

Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_EditorOpensTheMaster(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) b.form->OpenCaption();
  state.SetItemsProcessed(state.iterations() * kLayers);
}
BENCHMARK(BM_EditorOpensTheMaster)->Unit(benchmark::kMillisecond);

void BM_PlainSelectOfTheLayers(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    TStaticSet rows;
    b.queries->FetchInto(kLayersSelect, {}, rows);
    benchmark::DoNotOptimize(rows.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kLayers);
}
BENCHMARK(BM_PlainSelectOfTheLayers)->Unit(benchmark::kMillisecond);

void BM_EditorSwitchesTheLayer(benchmark::State& state) {
  Bench& b = Shared();
  TStaticSet& master = b.form->ssCaption();
  int next = 0;
  for (auto _ : state) {
    // Steps of 37 reach record 1 + 49 * 37 = 1,814 at most, within the 2,000 layers, and then
    // start over at 1.
    master.SetRecNo(1 + (next++ % 50) * 37);
  }
}
BENCHMARK(BM_EditorSwitchesTheLayer)->Unit(benchmark::kMillisecond);

void BM_PlainSelectOfALayersFields(benchmark::State& state) {
  Bench& b = Shared();
  int next = 0;
  for (auto _ : state) {
    TStaticSet rows;
    // Each layer has 30 field rows, so the result is of the same size for each of the 50 IDs asked
    // for in turn.
    b.queries->FetchInto(kFieldsSelect, {Variant(1 + (next++ % 50) * 37)}, rows);
    benchmark::DoNotOptimize(rows.RecordCount());
  }
}
BENCHMARK(BM_PlainSelectOfALayersFields)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must be set before the QApplication is built, which is when Qt reads it.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_EditorOpensTheMaster", "BM_PlainSelectOfTheLayers");
    reporter.PrintRatio("BM_EditorSwitchesTheLayer", "BM_PlainSelectOfALayersFields");
  });
}
