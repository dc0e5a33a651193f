// Speed of the general limits of the amendments table: the limits of 3 plan years over a table of
// 50,000 lines whose 10 accepted requests hold one addition each, beside three groupings of the
// same lines' sums into a limits set. Prints the ratio at the end.
//
//   build/bin/bench_trunc_limits [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "amendments/uTruncTableLimits.h"
#include "amendments/uTruncTableModel.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uHostSchema.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using namespace mv::testing;

namespace {

// The line count is both the size of the filled table and the item count of both benchmarks.
constexpr int kLines = 50'000;
constexpr int kRequests = 10;
// Two sum fields stand against three plan years, which is why the constructor expects limits for
// two years only.
constexpr const char* kSums = "Сумма,Сумма1";

// Holds the layers and the controller that the benchmarks reuse. The database comes first among
// the members, so it outlives every layer opened from it.
struct Bench {
  TestDatabase db;
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  ComPtr<ILayer> requests, bindings, table, limits;
  ComPtr<IController> refresh;

  // Only the limits' recalculation is to be measured, so filling the tables, preparing the columns
  // and a first calculation all happen here. The steps build on each other: rows, project, plan
  // years, layers, prepared columns, limits.
  Bench() {
    EnsureHostSchema(db.Connection());
    std::ifstream in(MV_TRUNC_TABLE_FIXTURE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    RunSqlScript(db.Connection(), text.str());
    auto queries = MakeCom<TQueryManager>(db.Settings());
    // The fixture script is run for its tables and layer descriptions. Its sample rows are removed
    // so that the table holds exactly the generated lines and requests.
    for (const char* stored : {"TT_LINES", "TT_OPERATIONS", "TT_REQUESTS", "TT_OPDATA"})
      queries->Execute(std::string("delete from ") + stored, {});
    const std::string numbers =
        " with recursive r (n) as (select 0 from rdb$database union all select n + 1 from r where n < 999), "
        "m (n) as (select a.n * 1000 + b.n + 1 from r a cross join r b) ";
    queries->Execute("insert into TT_LINES (ID, KBK, SUM0, SUM1, LayerRef)" + numbers +
                         "select n, 'L' || n, n, 2 * n, 2801 from m where n <= " + std::to_string(kLines),
                     {});
    for (int request = 1; request <= kRequests; ++request) {
      // A request is known to its operations by RID, here 101 to 110, not by ID. The priorities
      // run against the numbers: request 1 gets 9 and request 10 gets 0.
      queries->Execute("insert into TT_REQUESTS (ID, RID, AMENDMENT_ID, NUM, PRIORITY_, ACCEPT_DATE, PROJECT_ID, "
                       "LayerRef) values (" +
                           std::to_string(request) + ", " + std::to_string(100 + request) + ", 5, '" +
                           std::to_string(request) + "', " + std::to_string(kRequests - request) +
                           ", '2026-03-01', 7, 2803)",
                       {});
      // One operation for each request, tied to it by REQUEST_ID = 100 + request. Its own RID,
      // 1001 to 1010, is kept apart from the requests' range.
      queries->Execute("insert into TT_OPERATIONS (ID, RID, REQUEST_ID, NUM, OPTYPE, ALIAS, NAME_, LayerRef) values (" +
                           std::to_string(request) + ", " + std::to_string(1000 + request) + ", " +
                           std::to_string(100 + request) + ", 1, 2, 'Тест.Строки', 'О', 2804)",
                       {});
    }
    project = TestHostProject(db);
    RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    // A controller that does nothing is registered under this name, so code that runs it by name
    // finds one and no work of its own enters the measurement.
    ControllersFactory()->Registrator()->RegisterInstance("РеестрПоправок.ПоправкиКЗакону.ПрименитьПоправки",
                                                          MakeController([](IParamValues*) {}));
    // The plan years are contextual properties and are set before the limits are first calculated.
    // The groupings below repeat the same three years as literals, so both places must agree.
    for (const auto& [property, year] : {std::pair{"Планирование.ПлановыйГод", "2026"},
                                         {"Планирование.ПлановыйГод1", "2027"}, {"Планирование.ПлановыйГод2", "2028"}})
      ContextualProperties().Set(property, year);
    requests = Opened("Тест.Поправка")->GetDetail("Заявки", false, false);
    bindings = Opened("Платформа.Поправки.Операции.ПривязкаКСлоям");
    table = Opened("Тест.Строки");
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Поправки", Variant(ComPtr<IUnknown>(requests)));
    params->Set_Value("Таблица", Variant(ComPtr<IUnknown>(table)));
    params->Set_Value("ПолеСуммы", Variant(kSums));
    params->Set_Value("ПоляСумм", Variant(kSums));
    // Preparing the table comes before the operations are listed, since the result columns named
    // below belong to the prepared table.
    CreateController("РеестрПоправок.ТаблицаПоправок.ПодготовитьСлой")->Execute(params.Get());
    limits = Opened("Тест.Остатки");
    auto limitManager = MakeCom<TTruncTableLimitManager>(table, requests, limits, bindings);
    refresh = MakeCom<TCalcGeneralLimitsController>(ComPtr<ITruncTableLimitManager>(limitManager));
    // The limits add up the running result of the table's last operation, as the groupings do.
    const auto operations = TableOperations(table, bindings, requests);
    // back() on an empty list would be undefined, so a table without operations stops the
    // benchmark with a message.
    if (operations.empty()) throw std::runtime_error("the table has no operation columns");
    lastResult = OperationResultColumn("Сумма", operations.back()->GetOperationID());
    lastResult1 = OperationResultColumn("Сумма1", operations.back()->GetOperationID());
    refresh->Execute(nullptr);
    // A first calculation proves the set-up: one row for each of the two years that have a sum
    // field. Any other count would mean that the benchmark times something else, so it fails at
    // once.
    if (limits->GetData()->RecordCount() != 2) throw std::runtime_error("the limits of the two mapped years were not computed");
  }
  std::string lastResult, lastResult1;
  ComPtr<ILayer> Opened(const char* alias) {
    auto layer = manager->CreateLayer(Variant(alias));
    layer->Open(nullptr, true);
    return layer;
  }
};

std::unique_ptr<Bench> shared;

Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

void BM_GeneralLimits(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    // The lines do not change between iterations, so every run repeats the full calculation over
    // the same 50,000 lines.
    b.refresh->Execute(nullptr);
    benchmark::DoNotOptimize(b.limits->GetData()->RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_GeneralLimits)->Unit(benchmark::kMillisecond);

// The same lines summed three times into a limits set of their own.
void BM_ThreeGroupings(benchmark::State& state) {
  Bench& b = Shared();
  // The groupings write into a set with the same fields as the limits layer but leave the layer's
  // own rows untouched for the other benchmark.
  TStaticSet target;
  target.AssignFields(*b.limits->GetData());
  target.Open();
  TStaticSet& lines = *b.table->GetData();
  for (auto _ : state) {
    // Without clearing, the rows of the previous iteration would remain and the next groupings
    // would meet existing keys.
    target.Clear();
    // The key is a constant, so all lines fall into a single row for the year.
    target.GroupData(&lines, "default=false;keys=Год;Год=2026;Расходы=Sum(" + b.lastResult + ")");
    target.GroupData(&lines, "default=false;keys=Год;Год=2027;Расходы=Sum(" + b.lastResult1 + ")");
    // No third sum field exists, so the third pass adds up the table's own Сумма, which keeps the
    // work at three full passes. The sums are not compared with the limits.
    target.GroupData(&lines, "default=false;keys=Год;Год=2028;Расходы=Sum(Сумма)");
    benchmark::DoNotOptimize(target.RecordCount());
  }
  // The lines are counted once although they are read three times, which matches the count of the
  // benchmark above.
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ThreeGroupings)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_GeneralLimits", "BM_ThreeGroupings");
  });
  // The layers and the controller are released here, before static destruction begins.
  shared.reset();
  return result;
}
