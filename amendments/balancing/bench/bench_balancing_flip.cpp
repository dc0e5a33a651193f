// Speed of the flips of the balancing table: 1,000 edited lines of a lower basis posted, each
// carried into the upper basis, the general balance and the balance on limits, beside posting the
// same edits with no flip at all. Prints the ratio at the end.
//
//   build/bin/bench_balancing_flip [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisFlips.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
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

constexpr int kLines = 1'000;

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
  ComPtr<ILayer> requests, descriptions, upper, lower, general, limits;
  ComPtr<ITruncBalanceManItf> balancing;

  Bench() {
    EnsureHostSchema(db.Connection());
    RunScript(db, MV_BALANCING_FIXTURE);
    RunScript(db, MV_OPERATIONS_FIXTURE);
    RunScript(db, MV_FLIPS_FIXTURE);
    auto queries = MakeCom<TQueryManager>(db.Settings());
    queries->Execute("delete from TB_BASIS1", {});
    queries->Execute("delete from TB_BASIS2", {});
    const std::string numbers =
        " with recursive r (n) as (select 1 from rdb$database union all select n + 1 from r where n < " +
        std::to_string(kLines) + ") ";
    // The same lines in the upper and the lower basis (table, layer).
    for (const auto& [table, layer] : {std::pair{"TB_BASIS1", "3101"}, std::pair{"TB_BASIS2", "3102"}})
      queries->Execute(std::string("insert into ") + table + " (ID, KBK, ACC, SUM0, SUM1, SUM2, LayerRef)" + numbers +
                           "select n, 'L' || n, '0101', n, 2 * n, 3 * n, " + layer + " from r",
                       {});
    queries->Execute("insert into TB_LIMITS (ID, YEAR_, LIMIT_, SUM_, REST, LayerRef) values (1, '2026', 0, 0, 0, 3191)", {});
    project = TestHostProject(db);
    RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    const char* years[] = {"2026", "2027", "2028"};
    for (int i = 0; i < 3; ++i)
      ContextualProperties().Set(i == 0 ? "Планирование.ПлановыйГод" : "Планирование.ПлановыйГод" + std::to_string(i), years[i]);
    auto registrator = ControllersFactory()->Registrator();
    registrator->RegisterInstance(kApplyAmendmentsController, MakeController([](IParamValues*) {}));
    registrator->RegisterInstance(kApplyRequestsController, MakeController([](IParamValues*) {}));
    registrator->RegisterInstance(kGroupOperationsController, MakeController([](IParamValues*) {}));
    requests = Opened("РеестрПоправок.ПоправкиКЗакону.Заявки");
    requests->GetData()->Locate("ИД", Variant(int32_t{12}));
    descriptions = Opened("Тест.ОперацииПоСлоям");
    general = Opened("Тест.ОбщиеОстатки");
    limits = Opened("Тест.ОстаткиПоЛимитам");
    balancing = CreateObjectAs<ITruncBalanceManItf>(kTruncBalanceManFactoryName);
    auto props = QueryAs<IObjectPropsAccessor>(balancing.Get());
    props->SetPropValue("Поправка", Variant(ComPtr<IUnknown>(requests)));
    props->SetPropValue("ОперацииПоСлоям", Variant(ComPtr<IUnknown>(descriptions)));
    props->SetPropValue("ТипБазиса", Variant("0"));
    upper = props->GetPropValue("ТекущийБазис").AsInterface<ILayer>();
    lower = props->GetPropValue("СледующийБазис").AsInterface<ILayer>();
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

// Every lower line's SEnd raised by one and posted, `beforePost` running first for each.
template <class BeforePost>
void PostEditedLines(TStaticSet& lower, BeforePost beforePost) {
  WithFieldsWritable(lower, [&] {
    TField& end = lower.FieldByName("СуммаEnd");
    for (lower.First(); !lower.Eof(); lower.Next()) {
      lower.Edit();
      end.SetAsFloat(end.AsFloat() + 1);
      beforePost();
      lower.Post();
    }
    lower.CommitUpdates();
  });
}

void BM_PostWithFlips(benchmark::State& state) {
  Bench& b = Shared();
  auto toUpper = MakeCom<TParamValues>();
  toUpper->Set_AsItf("Базис", ComPtr<IUnknown>(b.lower));
  toUpper->Set_AsItf("ВерхнийБазис", ComPtr<IUnknown>(b.upper));
  toUpper->Set_AsItf("МаппингКлючи", ComPtr<IUnknown>(MakeCom<TStringValue>(b.balancing->GetMappingKeys())));
  toUpper->Set_AsItf("МаппингПараметры", ComPtr<IUnknown>(MakeCom<TStringValue>(b.balancing->GetMappingParams())));
  auto toGeneral = MakeCom<TParamValues>();
  toGeneral->Set_AsItf("Базис", ComPtr<IUnknown>(b.lower));
  toGeneral->Set_AsItf("ОбщиеОстатки", ComPtr<IUnknown>(b.general));
  toGeneral->Set_Value("ТипБазиса", Variant(kExpensesBasis));
  auto toLimits = MakeCom<TParamValues>();
  toLimits->Set_AsItf("Базис", ComPtr<IUnknown>(b.lower));
  toLimits->Set_AsItf("ОстаткиПоЛимитам", ComPtr<IUnknown>(b.limits));
  toLimits->Set_Value("ТипБазиса", Variant(kExpensesBasis));
  ComPtr<IController> flipUpper = CreateController(kFlipToPrevBasisName);
  ComPtr<IController> flipGeneral = CreateController(kFlipToGeneralBalanceName);
  ComPtr<IController> flipLimits = CreateController(kFlipToBalanceForLimitsName);
  for (auto _ : state) {
    PostEditedLines(*b.lower->GetData(), [&] {
      flipUpper->Execute(toUpper.Get());
      flipGeneral->Execute(toGeneral.Get());
      flipLimits->Execute(toLimits.Get());
    });
    benchmark::DoNotOptimize(b.upper->GetData()->RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PostWithFlips)->Unit(benchmark::kMillisecond);

// The same edits posted with no flip connected.
void BM_PostWithoutFlips(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    PostEditedLines(*b.lower->GetData(), [] {});
    benchmark::DoNotOptimize(b.lower->GetData()->RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PostWithoutFlips)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_PostWithFlips", "BM_PostWithoutFlips");
  });
  shared.reset();
  ContextualProperties().ClearSources();
  return result;
}
