// Speed of backup copies over layers of 100,000 rows in LayerData, each beside its baseline in
// the same run:
// - writing a layer of orders with its two details (one position and one payment per order)
//   into a copy through the data controller (catalogue, source IDs, the details' layers opened,
//   INSERT ... SELECT in chunks of 512 IDs) beside hand-written INSERT ... SELECTs of the same
//   rows and columns of the three layers; each run writes a copy of its own, the backup table
//   emptied, untimed, before it;
// - comparing a copy of the unchanged layer with its data through the compare controller (the
//   comparison list, its data detail opened with the copy merged in, the counts) beside what
//   the comparison cannot do without: reading the current rows and the copy's rows and one
//   GroupData of the copy's rows into the current ones by ID.
// Prints the ratios at the end.
//
//   build/bin/bench_backups [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

#include "com/uMarvestaStartup.h"
#include "devtools/backups/tests/uBackupFixture.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;

namespace {

constexpr int kRows = 100'000;

// The orders (550) and their details "Позиции" (551) and "Платежи" (552), linked by "Заказ".
constexpr const char* kOrderLayers[] = {
    "INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (550, 'Заказы', 'LayerData', 'Тест.Заказы')",
    "INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (551, 'Позиции', 'LayerData', 'Тест.ПозицииЗаказа')",
    "INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (552, 'Платежи', 'LayerData', 'Тест.ПлатежиЗаказа')",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES "
    "(5501, 550, 'ID', 'ID', 1, 0, 0)",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) "
    "VALUES (5502, 550, 'Статья', 'STRFIELD10', 3, 1, 1, 100)",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES "
    "(5503, 550, 'Сумма', 'FLOATFIELD03', 2, 2, 2)",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType, "
    "FieldPosition) VALUES (5504, 550, 'Позиции', 14, 4, 'Тест.ПозицииЗаказа', 'Заказ=ID', 2, 3)",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType, "
    "FieldPosition) VALUES (5505, 550, 'Платежи', 14, 4, 'Тест.ПлатежиЗаказа', 'Заказ=ID', 2, 4)",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES "
    "(5511, 551, 'ID', 'ID', 1, 0, 0)",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES "
    "(5512, 551, 'Заказ', 'INTFIELD00', 1, 1, 1)",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES "
    "(5513, 551, 'Количество', 'INTFIELD01', 1, 2, 2)",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES "
    "(5521, 552, 'ID', 'ID', 1, 0, 0)",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES "
    "(5522, 552, 'Заказ', 'INTFIELD00', 1, 1, 1)",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES "
    "(5523, 552, 'Сумма', 'FLOATFIELD04', 2, 2, 2)",
};
// The data columns of the three layers, as the copy keeps them.
constexpr std::pair<int32_t, const char*> kCopiedColumns[] = {
    {550, "STRFIELD10,FLOATFIELD03"}, {551, "INTFIELD00,INTFIELD01"}, {552, "INTFIELD00,FLOATFIELD04"}};
constexpr int32_t kDetailsOfKind2 = 1 << 2;  // "ВключаяДетализации": the details of aggregation type 2

// kRows rows of layer `layerRef` with IDs firstID + n (n = 1 .. kRows) and the columns' values.
std::string NumberedRowsSql(int32_t layerRef, int32_t firstID, const std::string& columns, const std::string& values) {
  return "insert into LayerData (ID, LayerRef, " + columns +
         ") with recursive r (n) as (select 0 from rdb$database union all select n + 1 from r where n < 999), m (n) "
         "as (select a.n * 1000 + b.n + 1 from r a cross join r b) select " +
         std::to_string(firstID) + " + n, " + std::to_string(layerRef) + ", " + values +
         " from m where n <= " + std::to_string(kRows);
}

struct Bench {
  TestDatabase db{std::string(mv::testing::kBackupFixture)};
  ComPtr<TQueryManager> queries = MakeCom<TQueryManager>(db.Settings());
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  ComPtr<ILayer> layer;
  ComPtr<ILayer> orders;
  int32_t nextCopy = 1'000'000;  // copies without a header, far from the IDs headers are given

  Bench() {
    queries->Execute(NumberedRowsSql(500, 100'000, "STRFIELD10, FLOATFIELD03", "'строка ' || n, n"), {});
    for (const char* row : kOrderLayers) queries->Execute(row, {});
    queries->Execute(NumberedRowsSql(550, 1'000'000, "STRFIELD10, FLOATFIELD03", "'заказ ' || n, n"), {});
    queries->Execute(NumberedRowsSql(551, 2'000'000, "INTFIELD00, INTFIELD01", "1000000 + n, mod(n, 7)"), {});
    queries->Execute(NumberedRowsSql(552, 3'000'000, "INTFIELD00, FLOATFIELD04", "1000000 + n, n / 2"), {});
    project = mv::testing::TestHostProject(db);
    mv::testing::RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    mv::testing::RegisterComparisonDataDetails();
    layer = manager->CreateLayer(Variant(std::string("Тест.Расходы")));
    layer->Open(nullptr, false);
    orders = manager->CreateLayer(Variant(std::string("Тест.Заказы")));
    orders->Open(nullptr, false);
  }
  ~Bench() {
    orders.Reset();
    layer.Reset();
    manager.Reset();
    project.Reset();
    FreeGlobalVars();
  }
  void EmptyBackups() {
    queries->Execute("delete from LayerData_Backup", {});
    comparedCopy = 0;
  }

  // The copy the comparisons read: header, catalogue and rows of the unchanged layer, written
  // once through the product's controller (again after a write benchmark emptied the table).
  int32_t comparedCopy = 0;
  std::string copySelect;  // the copy's rows under the current rows' column names
  int32_t ComparedCopy() {
    if (comparedCopy != 0) return comparedCopy;
    EmptyBackups();
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("АлиасыСлоев", "Тест.Расходы");
    params->Set_AsString("НазваниеКопии", "Сравниваемая");
    CreateController("Платформа.РезервноеКопирование.ЗаписатьСлои")->Execute(params.Get());
    comparedCopy = params->Get_AsInteger("ИДКопии");
    const auto column = [&](const char* field) {
      return QueryValue(db.Connection(), "select DBNAME from BACKUP_CATALOGUE where DOCUMENTID = " +
                                             std::to_string(comparedCopy) + " and FIELDNAME = '" + field + "'")
          .AsString();
    };
    copySelect = "select SourceID as ID, " + column("Статья") + " as STRFIELD10, " + column("Сумма") +
                 " as FLOATFIELD03 from LayerData_Backup where DocumentID = ?";
    return comparedCopy;
  }
};

std::unique_ptr<Bench> shared;

Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

void BM_WriteLayerIntoCopy(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    b.EmptyBackups();
    auto params = MakeCom<TParamValues>();
    params->Set_AsInteger("ИДКопии", b.nextCopy++);
    params->Set_AsItf("Слой", ComPtr<IUnknown>(b.orders));
    params->Set_AsInteger("ВключаяДетализации", kDetailsOfKind2);
    state.ResumeTiming();
    ComPtr<IQueryManager> queries = b.manager->GetQueryManager();
    queries->BeginUpdates();
    CreateController("Платформа.РезервноеКопирование.ЗаписатьДанныеСлоя")->Execute(params.Get());
    queries->EndUpdates();
  }
  if (QueryValue(b.db.Connection(), "select count(*) from LayerData_Backup").AsInt64() != 3 * kRows)
    state.SkipWithError("the copy must hold the orders and both details");
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WriteLayerIntoCopy)->Unit(benchmark::kMillisecond);

void BM_HandWrittenInsertSelect(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    b.EmptyBackups();
    state.ResumeTiming();
    b.queries->BeginUpdates();
    for (const auto& [layerRef, columns] : kCopiedColumns) {
      b.queries->Execute(std::string("INSERT INTO LayerData_Backup (") + columns +
                             ",OwnerUser,SourceID,LayerRef,DocumentID,BackupDate) SELECT " + columns +
                             ",0,ID,?,1,CURRENT_TIMESTAMP FROM LayerData WHERE LayerRef = ?",
                         {Variant(layerRef), Variant(layerRef)});
    }
    b.queries->EndUpdates();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_HandWrittenInsertSelect)->Unit(benchmark::kMillisecond);

void BM_CompareUnchangedCopy(benchmark::State& state) {
  Bench& b = Shared();
  const int32_t copyID = b.ComparedCopy();
  for (auto _ : state) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsInteger("ИДКопии", copyID);
    CreateController("Платформа.РезервноеКопирование.СопоставитьКопию")->Execute(params.Get());
    ComPtr<ILayer> comparison = QueryAs<ILayer>(params->Get_AsItf("результат"));
    if (!comparison || comparison->GetData()->FieldByName("Изменено").AsInteger() != 0)
      state.SkipWithError("the unchanged copy must compare equal");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CompareUnchangedCopy)->Unit(benchmark::kMillisecond);

void BM_ReadAndGroupCopyByID(benchmark::State& state) {
  Bench& b = Shared();
  const int32_t copyID = b.ComparedCopy();
  for (auto _ : state) {
    TStaticSet current, copy;
    b.queries->FetchInto("select ID, STRFIELD10, FLOATFIELD03 from LayerData where LayerRef = 500", {}, current);
    b.queries->FetchInto(b.copySelect, {Variant(copyID)}, copy);
    current.GroupData(&copy, "keys=ID");
    if (current.RecordCount() != kRows) state.SkipWithError("the copy's rows must match the current ones");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadAndGroupCopyByID)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  StartMarvesta();
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_WriteLayerIntoCopy", "BM_HandWrittenInsertSelect");
    reporter.PrintRatio("BM_CompareUnchangedCopy", "BM_ReadAndGroupCopyByID");
  });
  shared.reset();
  return result;
}
