// Speed of the amendments table: a table of 20,000 lines with 10 requests of 4 operations each
// (additions and percentages) over 3 sum fields is prepared and every chain recalculated, beside
// a plain loop computing the same chains over arrays of the same values; and typing one amount
// (the chain of one line through the linked-field handlers) beside one linked-field recalculation
// of a line of the same table. Prints both ratios at the end.
//
//   build/bin/bench_trunc_table [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "amendments/uTruncTable.h"
#include "amendments/uTruncTableRecalc.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uHostSchema.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using namespace mv::testing;

namespace {

constexpr int kLines = 20'000;
constexpr int kRequests = 10;
// Ten requests of four operations give 40 operations for each sum field, or 120 chains steps per
// line over the three fields.
constexpr int kOperationsPerRequest = 4;
constexpr const char* kSums = "Сумма,Сумма1,Сумма2";

struct Bench {
  TestDatabase db;
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  ComPtr<ILayer> requests, bindings;

  Bench() {
    EnsureHostSchema(db.Connection());
    std::ifstream in(MV_TRUNC_TABLE_FIXTURE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The fixture knows two sums. The third needs both the column in the table and its entry in
    // LayerFields, and both must be there before the project opens the layer.
    RunSqlScript(db.Connection(), text.str() +
                                      "ALTER TABLE TT_LINES ADD SUM2 NUMERIC(18,2);\n"
                                      "INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, "
                                      "FieldSize, FieldPosition) VALUES (28015, 2801, 'Сумма2', 'SUM2', 23, 2, 0, 4);\n");
    auto queries = MakeCom<TQueryManager>(db.Settings());
    for (const char* table : {"TT_LINES", "TT_OPERATIONS", "TT_REQUESTS", "TT_OPDATA"})
      queries->Execute(std::string("delete from ") + table, {});
    const std::string numbers =
        " with recursive r (n) as (select 0 from rdb$database union all select n + 1 from r where n < 999), "
        "m (n) as (select a.n * 1000 + b.n + 1 from r a cross join r b) ";
    queries->Execute("insert into TT_LINES (ID, KBK, SUM0, SUM1, SUM2, LayerRef)" + numbers +
                         "select n, 'L' || n, n, 2 * n, 3 * n, 2801 from m where n <= " + std::to_string(kLines),
                     {});
    for (int request = 1; request <= kRequests; ++request) {
      queries->Execute("insert into TT_REQUESTS (ID, RID, AMENDMENT_ID, NUM, PRIORITY_, LayerRef) values (" +
                           std::to_string(request) + ", " + std::to_string(100 + request) + ", 5, '" +
                           std::to_string(request) + "', " + std::to_string(kRequests - request) + ", 2803)",
                       {});
      for (int k = 1; k <= kOperationsPerRequest; ++k) {
        // Request 1 has the operations 11 to 14 and request 10 has 101 to 104. The numbers stay
        // unique only while a request has fewer than ten operations. RID is this number plus 1000,
        // hence the column Сумма_opd_1011 used below.
        const int id = request * 10 + k;
        // The second operation of each request has type 1, the percentage, and the others type 2,
        // the addition. BM_PlainChainLoop repeats this pattern by position.
        queries->Execute("insert into TT_OPERATIONS (ID, RID, REQUEST_ID, NUM, OPTYPE, ALIAS, NAME_, LayerRef) values (" +
                             std::to_string(id) + ", " + std::to_string(1000 + id) + ", " + std::to_string(100 + request) +
                             ", " + std::to_string(k) + ", " + (k == 2 ? "1" : "2") + ", 'Тест.Строки', 'О', 2804)",
                         {});
      }
    }
    project = TestHostProject(db);
    RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    requests = Opened("Тест.Заявки");
    bindings = Opened("Платформа.Поправки.Операции.ПривязкаКСлоям");
    // The operations and their rows may be edited, as the amendment's window allows.
    TStaticSet& listed = *requests->GetData();
    // A detail layer belongs to the current record of its master, so both loops have to move the
    // cursor and fetch the detail anew for each request and each operation.
    for (listed.First(); !listed.Eof(); listed.Next()) {
      ComPtr<ILayer> operations = requests->GetDetail("Операции", false, false);
      operations->GetCustomizer()->SetEditMode(1);
      TStaticSet& ops = *operations->GetData();
      for (ops.First(); !ops.Eof(); ops.Next())
        operations->GetDetail("ОписаниеОперации", false, false)->GetCustomizer()->SetEditMode(1);
    }
  }
  ComPtr<ILayer> Opened(const char* alias) {
    auto layer = manager->CreateLayer(Variant(alias));
    layer->Open(nullptr, true);
    return layer;
  }
  // For callers that do not time the reading: it opens a new table and prepares it in one step.
  // BM_PrepareAndRecalculate calls the two parts separately.
  ComPtr<ILayer> Prepared() { return Prepare(Opened("Тест.Строки")); }
  // Runs the preparing controller on the given layer and returns that same layer, now with the
  // operations' columns, not a copy.
  ComPtr<ILayer> Prepare(ComPtr<ILayer> table) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Поправки", Variant(ComPtr<IUnknown>(requests)));
    params->Set_Value("Таблица", Variant(ComPtr<IUnknown>(table)));
    params->Set_Value("ПолеСуммы", Variant(kSums));
    params->Set_Value("ПоляСумм", Variant(kSums));
    CreateController("РеестрПоправок.ТаблицаПоправок.ПодготовитьСлой")->Execute(params.Get());
    return table;
  }
};

std::unique_ptr<Bench> shared;

Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

void BM_PrepareAndRecalculate(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();  // reading the lines is no part of the preparation
    // A new table for each iteration, because the preparation changes the layer it is given and
    // has to start from an unprepared one.
    ComPtr<ILayer> table = b.Opened("Тест.Строки");
    state.ResumeTiming();
    b.Prepare(table);
    // Goes through all lines and all three sums, the part that the plain loop imitates.
    RecalcAllCalcSumms2(kSums, table, b.requests, 1, b.bindings);
    benchmark::DoNotOptimize(table->GetData()->RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PrepareAndRecalculate)->Unit(benchmark::kMillisecond);

// The same chains over arrays: per line and sum, 40 operations, then the change of each request.
void BM_PlainChainLoop(benchmark::State& state) {
  constexpr int kOperations = kRequests * kOperationsPerRequest;
  // There are 60,000 sums, one for each line and field, with 2,400,000 amounts and results and
  // 600,000 request changes. The arrays are allocated outside the timed loop.
  std::vector<double> sums(static_cast<size_t>(kLines) * 3), amounts(sums.size() * kOperations, 0.0),
      results(amounts.size()), changes(sums.size() * kRequests);
  for (size_t i = 0; i < sums.size(); ++i) sums[i] = static_cast<double>(i);
  for (auto _ : state) {
    for (size_t line = 0; line < sums.size(); ++line) {
      // start keeps the value with which the current request began, while running goes on through
      // all requests.
      double running = sums[line], start = running;
      for (int k = 0; k < kOperations; ++k) {
        const double amount = amounts[line * kOperations + static_cast<size_t>(k)];
        // Position 1 of each four is the percentage. An amount of 110 on 2000 would give 2200,
        // whereas a zero amount leaves the running value alone instead of wiping it out. All
        // amounts here are zero, as the emptied TT_OPDATA leaves the table without entered
        // amounts.
        running = k % kOperationsPerRequest == 1 && amount != 0.0 ? amount * running / 100 : running + amount;
        results[line * kOperations + static_cast<size_t>(k)] = running;
        // After the positions 3, 7, 11 and so on a request is complete. Its change is stored under
        // k / 4, and the next request starts from the value reached.
        if (k % kOperationsPerRequest == kOperationsPerRequest - 1) {
          changes[line * kRequests + static_cast<size_t>(k / kOperationsPerRequest)] = running - start;
          start = running;
        }
      }
    }
    benchmark::DoNotOptimize(results.data());
    benchmark::DoNotOptimize(changes.data());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PlainChainLoop)->Unit(benchmark::kMillisecond);

std::unique_ptr<ComPtr<ILayer>> typedTable;

// Prepared once and kept for both single-line benchmarks, so they work on a line of the same
// table.
ILayer& TypedTable() {
  if (!typedTable) typedTable = std::make_unique<ComPtr<ILayer>>(Shared().Prepared());
  return **typedTable;
}

// One amount typed into the first operation of the first request: its chain of 40 results and 10
// changes follows through the linked-field handlers.
void BM_TypeOneAmount(benchmark::State& state) {
  TStaticSet& data = *TypedTable().GetData();
  data.First();
  int amount = 0;
  for (auto _ : state) {
    data.Edit();
    // Counts through 1 to 99 and back to 0, so the typed value differs from the one before it and
    // each iteration makes a real change.
    data.FieldByName("Сумма_opd_1011").SetAsInteger(++amount % 100);
    data.Post();
  }
}
BENCHMARK(BM_TypeOneAmount)->Unit(benchmark::kMicrosecond);

// One linked-field recalculation of the same line: the first result from its sum and amount.
void BM_OneLinkedFieldRecalculation(benchmark::State& state) {
  ILayer& table = TypedTable();
  TStaticSet& data = *table.GetData();
  data.First();
  // The handler is looked up once outside the loop, so only its run and the surrounding edit are
  // timed.
  ComPtr<ILinkedFieldHandler> handler = FindReverseLinkHandler(table, "Сумма_opd_1011");
  for (auto _ : state) {
    data.Edit();
    // Called directly without a new amount being written, which leaves out the rest of the chain
    // that typing sets off.
    handler->FieldChanged(data, "Сумма_opd_1011");
    data.Post();
  }
}
BENCHMARK(BM_OneLinkedFieldRecalculation)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_PrepareAndRecalculate", "BM_PlainChainLoop");
    reporter.PrintRatio("BM_TypeOneAmount", "BM_OneLinkedFieldRecalculation");
  });
  // The typed table was opened by the manager inside the shared object, so it has to go first.
  typedTable.reset();
  shared.reset();
  return result;
}
