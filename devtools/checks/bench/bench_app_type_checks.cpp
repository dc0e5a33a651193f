// Speed of checking stored values against an applied type: 500,000 rows of a layer over LayerData
// whose field "Код" is of the type, checked by the registered controller (the mask check only,
// nothing corrected; the options come from the dialog script as in an interactive run) beside a
// plain select of the same column into a dataset. Prints the ratio at the end.
//
//   build/bin/bench_app_type_checks [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "com/uMarvestaStartup.h"
#include "devtools/checks/tests/uAppTypeFixture.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;

namespace {

constexpr int kRows = 500'000;


// The answers of the dialog: check the mask of all versions, values of at least five characters.
constexpr const char* kDialog =
    "ПроверкаПрикладныхТипов_Диалог(П: IVariables);\nначало\n"
    "  П.Значение(\"ПровМаска\") := 1;\n  П.Значение(\"ВсеВерсии\") := 1;\n"
    "  П.Значение(\"МаскаТип\") := 1;\n  П.Значение(\"МаскаМинДлина\") := 5;\nконец.";

struct Bench {
  TestDatabase db{mv::testing::kAppTypeMetadata};
  ComPtr<TQueryManager> queries = MakeCom<TQueryManager>(db.Settings());
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;

  Bench() {
    // Every thousandth value is too short.
    queries->Execute("insert into LayerData (ID, LayerRef, LayerVersion, STRFIELD11) with recursive r (n) as (select 0 "
                     "from rdb$database union all select n + 1 from r where n < 999), m (n) as (select a.n * 1000 + b.n "
                     "+ 1 from r a cross join r b) select 100000 + n, 520, 1, iif(mod(n, 1000) = 0, '12', "
                     "lpad(n, 6, '0')) from m where n <= " +
                         std::to_string(kRows),
                     {});
    project = mv::testing::TestHostProject(db);
    mv::testing::RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    ComPtr<IRegistryNode> node = project->Root()->CreateNode(
        "Бюджет\\Объекты\\Контроллеры\\Платформа\\Интерфейсы\\ПроверкаПрикладныхТипов_Диалог");
    node->SetValueType(rvtMacro);
    node->SetValue(Variant(std::string(kDialog)));
  }
  ~Bench() {
    manager.Reset();
    project.Reset();
    FreeGlobalVars();
  }
};

std::unique_ptr<Bench> shared;

Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

void BM_CheckStoredValuesOfAType(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("АлиасПриклТипа", "Тест.Код");
    params->Set_AsString("АлиасСлоя", "Тест.Коды");
    CreateController("Платформа.ПрикладныеТипы.ПроверитьПоляВДанных")->Execute(params.Get());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CheckStoredValuesOfAType)->Unit(benchmark::kMillisecond);

void BM_PlainSelectOfTheColumn(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    TStaticSet set;
    set.SetQueryManager(b.queries);
    set.SetSQL("select ID, STRFIELD11 from LayerData where LayerRef = 520");
    set.Open();
    benchmark::DoNotOptimize(set.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainSelectOfTheColumn)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  StartMarvesta();
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_CheckStoredValuesOfAType", "BM_PlainSelectOfTheColumn");
  });
  shared.reset();
  return result;
}
