// Speed of preparing a basis of the balancing table: 50,000 budget lines with three sum fields
// are read, folded by their key, given their balancing columns and end sums through the manager
// (as reading "ТекущийБазис" does), beside one grouping of the same rows into the same keys with
// the same sums. Prints the ratio at the end.
//
//   build/bin/bench_balancing_prepare [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "amendments/balancing/uTruncBalanceMan.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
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
constexpr const char* kFoldRule = "insert=true;keys=КБК;Сумма=Sum(Сумма);Сумма1=Sum(Сумма1);Сумма2=Sum(Сумма2)";

struct Bench {
  TestDatabase db;
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  ComPtr<ILayer> requests, descriptions;

  Bench() {
    EnsureHostSchema(db.Connection());
    std::ifstream in(MV_BALANCING_FIXTURE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    RunSqlScript(db.Connection(), text.str());
    auto queries = MakeCom<TQueryManager>(db.Settings());
    queries->Execute("delete from TB_BASIS1", {});
    const std::string numbers =
        " with recursive r (n) as (select 0 from rdb$database union all select n + 1 from r where n < 999), "
        "m (n) as (select a.n * 1000 + b.n + 1 from r a cross join r b) ";
    queries->Execute("insert into TB_BASIS1 (ID, KBK, ACC, SUM0, SUM1, SUM2, LayerRef)" + numbers +
                         "select n, 'L' || n, '0101', n, 2 * n, 3 * n, 3101 from m where n <= " + std::to_string(kLines),
                     {});
    project = TestHostProject(db);
    RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    // The amendments metadata's controllers apply nothing here.
    auto registrator = ControllersFactory()->Registrator();
    registrator->RegisterInstance(kApplyAmendmentsController, MakeController([](IParamValues*) {}));
    registrator->RegisterInstance(kApplyRequestsController, MakeController([](IParamValues*) {}));
    requests = Opened("РеестрПоправок.ПоправкиКЗакону.Заявки");
    requests->GetData()->Locate("ИД", Variant(int32_t{12}));
    descriptions = Opened("Тест.ОперацииПоСлоям");
  }
  ComPtr<ILayer> Opened(const char* alias) {
    auto layer = manager->CreateLayer(Variant(alias));
    layer->Open(nullptr, true);
    return layer;
  }
  ComPtr<ITruncBalanceManItf> Manager() {
    ComPtr<ITruncBalanceManItf> made = CreateObjectAs<ITruncBalanceManItf>(kTruncBalanceManFactoryName);
    auto props = QueryAs<IObjectPropsAccessor>(made.Get());
    props->SetPropValue("Поправка", Variant(ComPtr<IUnknown>(requests)));
    props->SetPropValue("ОперацииПоСлоям", Variant(ComPtr<IUnknown>(descriptions)));
    props->SetPropValue("ТипБазиса", Variant("1"));
    return made;
  }
};

std::unique_ptr<Bench> shared;

Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

void BM_PrepareBasis(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();  // a new manager, whose basis is not open yet
    ComPtr<ITruncBalanceManItf> manager = b.Manager();
    state.ResumeTiming();
    auto basis = QueryAs<IObjectPropsAccessor>(manager.Get())->GetPropValue("ТекущийБазис").AsInterface<ILayer>();
    benchmark::DoNotOptimize(basis->GetData()->RecordCount());
    state.PauseTiming();
    QueryAs<IObject>(manager.Get())->Finalize();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PrepareBasis)->Unit(benchmark::kMillisecond);

// The same rows grouped once into the same keys with the same sums.
void BM_GroupSameRows(benchmark::State& state) {
  Bench& b = Shared();
  ComPtr<ILayer> lines = b.Opened("Тест.Базис1");
  TStaticSet& source = *lines->GetData();
  for (auto _ : state) {
    TStaticSet target;
    target.AssignFields(source);
    target.Open();
    target.GroupData(&source, kFoldRule);
    benchmark::DoNotOptimize(target.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_GroupSameRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_PrepareBasis", "BM_GroupSameRows");
  });
  shared.reset();
  return result;
}
