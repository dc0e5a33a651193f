// Speed of an operation on a basis of the balancing table: an indexing operation computed over
// 50,000 budget lines of a prepared basis and the shown operations grouped into the basis again,
// beside one grouping of the same operation rows into the basis alone. Prints the ratio at the end.
//
//   build/bin/bench_balancing_operation [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisComputedOperations.h"
#include "amendments/balancing/uBasisOperations.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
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

constexpr int kLines = 50'000;

void RunScript(TestDatabase& db, const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  RunSqlScript(db.Connection(), text.str());
}

struct Bench {
  TestDatabase db;
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  ComPtr<ILayer> requests, descriptions, basis, list;
  ComPtr<ITruncBalanceManItf> balancing;

  Bench() {
    EnsureHostSchema(db.Connection());
    RunScript(db, MV_BALANCING_FIXTURE);
    RunScript(db, MV_OPERATIONS_FIXTURE);
    auto queries = MakeCom<TQueryManager>(db.Settings());
    queries->Execute("delete from TB_BASIS1", {});
    queries->Execute("delete from TB_NOTES where OPERATION_ID = 123", {});
    const std::string numbers =
        " with recursive r (n) as (select 0 from rdb$database union all select n + 1 from r where n < 999), "
        "m (n) as (select a.n * 1000 + b.n + 1 from r a cross join r b) ";
    const std::string upTo = " from m where n <= " + std::to_string(kLines);
    queries->Execute("insert into TB_BASIS1 (ID, KBK, ACC, SUM0, SUM1, SUM2, LayerRef)" + numbers +
                         "select n, 'L' || n, '0101', n, 2 * n, 3 * n, 3101" + upTo,
                     {});
    queries->Execute("insert into TB_NOTES (ID, OPERATION_ID, KBK, LayerRef)" + numbers + "select 1000 + n, 123, 'L' || n, 3111" + upTo,
                     {});
    project = TestHostProject(db);
    RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    auto registrator = ControllersFactory()->Registrator();
    registrator->RegisterInstance(kApplyAmendmentsController, MakeController([](IParamValues*) {}));
    registrator->RegisterInstance(kApplyRequestsController, MakeController([](IParamValues*) {}));
    requests = Opened("РеестрПоправок.ПоправкиКЗакону.Заявки");
    requests->GetData()->Locate("ИД", Variant(int32_t{12}));
    descriptions = Opened("Тест.ОперацииПоСлоям");
    balancing = CreateObjectAs<ITruncBalanceManItf>(kTruncBalanceManFactoryName);
    auto props = QueryAs<IObjectPropsAccessor>(balancing.Get());
    props->SetPropValue("Поправка", Variant(ComPtr<IUnknown>(requests)));
    props->SetPropValue("ОперацииПоСлоям", Variant(ComPtr<IUnknown>(descriptions)));
    props->SetPropValue("ТипБазиса", Variant("1"));
    basis = props->GetPropValue("ТекущийБазис").AsInterface<ILayer>();
    list = balancing->GetOpersList();
    list->GetData()->Locate("ИД", Variant(int32_t{123}));
  }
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

void BM_IndexAndRegroup(benchmark::State& state) {
  Bench& b = Shared();
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(b.balancing));
  params->Set_AsItf("СписокОпераций", ComPtr<IUnknown>(b.list));
  params->Set_AsItf("Таблица", ComPtr<IUnknown>(b.basis));
  ComPtr<IController> indexing = CreateController(kIndexingOperationName);
  for (auto _ : state) {
    indexing->Execute(params.Get());
    GroupOperationsIntoBasis(*b.balancing, false);
    benchmark::DoNotOptimize(b.basis->GetData()->RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_IndexAndRegroup)->Unit(benchmark::kMillisecond);

// The operation's rows grouped once into the basis's change columns.
void BM_GroupOperationRows(benchmark::State& state) {
  Bench& b = Shared();
  TStaticSet& rows = *b.list->GetDetail("ОписаниеОперации", false, false)->GetData();
  const std::string rule = "default=false;keys=КБК;" + BuildUpdSumRule(b.balancing->GetMappingParams()) + ";Count=Sum(1)";
  for (auto _ : state) {
    GroupIntoBasis(*b.basis->GetData(), &rows, rule);
    benchmark::DoNotOptimize(b.basis->GetData()->RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_GroupOperationRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_IndexAndRegroup", "BM_GroupOperationRows");
  });
  shared.reset();
  return result;
}
