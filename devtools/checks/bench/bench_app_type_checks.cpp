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

// The metadata layers the check reads, the type "Тест.Код" (30, a text) and the layer
// "Тест.Коды" (520) whose "Код" is of it.
constexpr const char* kFixture = R"(
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (991, 'Описания слоев', 'Layers', 'Платформа.Слои.ОписанияСлоев');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9911, 991, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9912, 991, 'АлиасСлоя', 'Alias', 3, 2, 1, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9913, 991, 'ТаблицаБД', 'TableName', 3, 2, 2, 255);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (992, 'Прикладные типы', 'LAYERFIELDTYPES', 'Платформа.ПрикладныеТипы.ПрикладныеТипы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9921, 992, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9922, 992, 'АлиасТипа', 'Alias', 3, 2, 1, 255);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (993, 'Описания типов', 'LAYERFIELDTYPESDETAIL', 'Платформа.ПрикладныеТипы.ОписанияПрикладныхТипов');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9931, 993, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9932, 993, 'ParentId', 'RecordIndex', 1, 2, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9933, 993, 'БазовыйТип', 'MasterFieldType', 1, 2, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9934, 993, 'Маска', 'Mask', 3, 2, 3, 255);
INSERT INTO LAYERFIELDTYPES (ID, Alias) VALUES (30, 'Тест.Код');
INSERT INTO LAYERFIELDTYPESDETAIL (ID, RecordIndex, MasterFieldType) VALUES (301, 30, 3);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (520, 'Коды', 'LayerData', 'Тест.Коды');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5201, 520, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, FieldTypeRef) VALUES (5202, 520, 'Код', 'STRFIELD11', 3, 1, 1, 100, 30);
)";

// The answers of the dialog: check the mask of all versions, values of at least five characters.
constexpr const char* kDialog =
    "ПроверкаПрикладныхТипов_Диалог(П: IVariables);\nначало\n"
    "  П.Значение(\"ПровМаска\") := 1;\n  П.Значение(\"ВсеВерсии\") := 1;\n"
    "  П.Значение(\"МаскаТип\") := 1;\n  П.Значение(\"МаскаМинДлина\") := 5;\nконец.";

struct Bench {
  TestDatabase db{kFixture};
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
