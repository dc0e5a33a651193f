// Speed of a late-bound read of a layer field value: through the dispatch interface of the layer's
// data (the member's name resolved once, then called by dispatch ID) and through the script
// language (a script reading the value by name), each beside the same read in C++ on the layer's
// dataset. Every iteration reads the value 1,000 times. Prints both ratios at the end.
//
//   build/bin/bench_layer_dispatch [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include "com/uLayersMan.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/com/uDispatchById.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/host/uHostProject.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

constexpr int kReads = 1'000;

constexpr const char* kFixture = R"(
CREATE TABLE EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(40), AMOUNT NUMERIC(18,2));
INSERT INTO EXPENSES (ID, CODE, AMOUNT) VALUES (1, '0701', 5000);
INSERT INTO EXPENSES (ID, CODE, AMOUNT) VALUES (2, '0702', 200);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (7, 'Расходы', 'EXPENSES', 'Бюджет.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (71, 7, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (72, 7, 'КБК', 'CODE', 3, 1, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (73, 7, 'Сумма', 'AMOUNT', 23, 2, 0);
)";

const std::string kScript = "П(Д: вариант): вариант;\nпеременные Счёт: целое; Знач: вариант;\nначало\n  Счёт := 0;\n"
                            "  пока Счёт < " + std::to_string(kReads) + " цикл\n    Знач := Д.FieldValue(\"Сумма\");\n"
                            "    Счёт := Счёт + 1;\n  конец;\n  Результат := Знач;\nконец.";

Variant Call(IDispatch& object, std::string_view name, std::vector<Variant> args = {}) {
  return object.Invoke(name, DispatchKind::MethodOrPropertyGet, args);
}

// The layer created by alias and opened through LayersMan, its data as the dispatch object a
// script gets, and the dataset behind it.
struct Bench {
  TestDatabase db{kFixture};
  ComPtr<THostProject> project;
  ComPtr<TLayersMan> man = MakeCom<TLayersMan>();
  ComPtr<IDispatch> layer;
  ComPtr<IDispatchById> data;
  TStaticSet* set = nullptr;

  Bench() {
    THostProjectOptions options;
    options.connection = db.Settings();
    options.login = "bench";
    project = MakeCom<THostProject>(std::move(options));
    CheckHResult(man->Set_Project(static_cast<IRegistry*>(project.Get())));
    Variant initialised;
    CheckHResult(man->ExecAction(haInit, Variant(0), initialised));
    layer = Call(*static_cast<IDispatch*>(man.Get()), "CreateLayerByAlias", {Variant("Бюджет.Расходы")})
                .AsInterface<IDispatch>();
    Call(*layer, "Open");
    data = Call(*layer, "LayerData").AsInterface<IDispatchById>();
    set = DataSetOfAdapter(data.Get());
    Call(*data, "First");
  }
};

Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_ReadInCpp(benchmark::State& state) {
  TStaticSet& set = *Shared().set;
  for (auto _ : state)
    for (int i = 0; i < kReads; ++i) benchmark::DoNotOptimize(set.FieldByName("Сумма").Value());
}
BENCHMARK(BM_ReadInCpp)->Unit(benchmark::kMicrosecond);

void BM_ReadByDispatchId(benchmark::State& state) {
  IDispatchById& data = *Shared().data;
  const int32_t fieldValue = DispatchIdOf(data, "FieldValue");
  Variant result;
  for (auto _ : state)
    for (int i = 0; i < kReads; ++i) {
      std::vector<Variant> args{Variant("Сумма")};
      if (Failed(data.InvokeById(fieldValue, DispatchKind::PropertyGet, args, result))) state.SkipWithError("failed");
      benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ReadByDispatchId)->Unit(benchmark::kMicrosecond);

void BM_ReadByScript(benchmark::State& state) {
  auto executor = QueryAs<IABLScriptExecutor>(static_cast<IRegistry*>(Shared().project.Get()));
  executor->Reset();
  executor->SetScriptText(kScript);
  for (auto _ : state) {
    executor->SetParams(Variant::MakeArray({Variant(ComPtr<IDispatch>(Shared().data))}));
    executor->Run(armNormal);
    benchmark::DoNotOptimize(executor->GetResult());
  }
}
BENCHMARK(BM_ReadByScript)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_ReadByDispatchId", "BM_ReadInCpp");
    reporter.PrintRatio("BM_ReadByScript", "BM_ReadInCpp");
  });
}
