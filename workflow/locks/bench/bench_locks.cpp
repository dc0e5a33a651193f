// Speed of field lock checks: 10,000 rows × 20 fields of a layer under a schema of 30 locks,
// asked through the layer's customizer as a grid asks for every cell, with the records' lock
// caches warm (filled by an earlier pass) and cold (emptied before each pass), beside the
// customizer's answer for the same cells of the same layer without a schema. The cold pass also
// beside what it must cost: that answer for every cell, and each lock that concerns one of the
// fields asked evaluated once per record (the schema read once). Prints the ratios.
//
//   build/bin/bench_locks [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <string>

#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLockItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "workflow/locks/uCanModifyFieldController.h"
#include "workflow/locks/uLockChecks.h"
#include "workflow/locks/uLockCtrls.h"

using namespace mv;

namespace {

constexpr int kRows = 10'000;
constexpr int kFields = 20;
constexpr int kLocks = 30;

std::string Fixture() {
  std::string sql = "insert into Layers (ID, Name, TableName, Alias) values (900, 'Строки', 'LayerData', 'Бюджет.Строки');\n"
                    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) "
                    "values (9000, 900, 'ID', 'ID', 1, 0, 0);\n";
  for (int i = 0; i < kFields; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    sql += "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (" +
           std::to_string(9001 + i) + ", 900, 'Поле" + n + "', 'INTFIELD" + n + "', 1, 2, " + std::to_string(i + 1) +
           ");\n";
  }
  return sql;
}

void Fill(TestDatabase& db) {
  FbTransaction transaction(db.Connection());
  transaction.Begin();
  FbStatement row(transaction, "insert into LayerData (ID, LayerRef, INTFIELD00, INTFIELD01) values (?, 900, ?, ?)");
  for (int i = 1; i <= kRows; ++i) {
    row.Bind(0, Variant(100000 + i));
    row.Bind(1, Variant(i));
    row.Bind(2, Variant(i % 7));
    row.Execute(transaction);
  }
  transaction.End();
}

// 30 locks: most fire and speak of a few fields each, some never fire, the lowest opens every
// operation of the layer, so every field walks several locks before its answer.
ComPtr<ILockSchema> Schema() {
  auto helper = CreateObjectAs<ILocksHelper>(kLocksHelperName);
  auto schema = helper->CreateLockSchema();
  for (int i = 0; i < kLocks; ++i) {
    auto lock = helper->CreateLock("Блокировка" + std::to_string(i), kLocks - i);
    const bool last = i == kLocks - 1;
    if (last) {
      lock->AddActionInfo(helper->CreateActionInfo(LayerAction::Every, LockAction::Allow, ""));
    } else {
      const std::string n = (i % kFields < 10 ? "0" : "") + std::to_string(i % kFields);
      lock->AddFieldInfo(helper->CreateFieldInfo("Поле" + n, i % 3 == 0 ? LockAction::Forbid : LockAction::NoEffect));
      lock->AddActionInfo(helper->CreateActionInfo(LayerAction::Insert, LockAction::Allow, "*"));
    }
    ComPtr<IController> condition = i % 4 == 1 ? ComPtr<IController>(MakeCom<TAlwaysNoController>())
                                                : ComPtr<IController>(MakeCom<TAlwaysYesController>());
    QueryAs<IEventedObject>(lock->GetControllers())->ConnectController(kLockFiredEvent, condition);
    schema->AddLockInfo(lock);
  }
  return schema;
}

struct Bench {
  TestDatabase db{Fixture()};
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  ComPtr<ILayer> locked, plain;
  ComPtr<ILockSchema> schema;  // the locked layer's
  std::vector<std::string> fields;

  Bench() {
    Fill(db);
    project = mv::testing::TestHostProject(db, "tester");
    mv::testing::RegisterTestUser(db, "tester", 1);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    for (int i = 0; i < kFields; ++i) fields.push_back(std::string("Поле") + (i < 10 ? "0" : "") + std::to_string(i));
    plain = Open(false);
    locked = Open(true);
    if (locked->GetData()->RecordCount() != kRows) throw std::runtime_error("the layer read the wrong rows");
  }
  ComPtr<ILayer> Open(bool underLocks) {
    ComPtr<ILayer> layer = manager->CreateLayer(Variant("Бюджет.Строки"));
    if (underLocks) {
      schema = Schema();
      auto aspect = MakeCom<TAbstractObjectsBind>(TBindObjectNames{"Объект", "Модель", "Путь", "ГлавныйСлой"});
      aspect->Set_Obj("Объект", layer);
      aspect->Set_Obj("Модель", schema.As<IObject>());
      aspect->Set_Obj("Путь", ComPtr<IObject>(MakeCom<TStringValue>("")));
      aspect->Set_Obj("ГлавныйСлой", layer);
      auto params = MakeCom<TParamValues>();
      params->Set_Value("Слой", layer);
      params->Set_Value("Модель", schema);
      params->Set_Value("Кэш", ComPtr<IObject>(aspect));
      CreateController("Платформа.Блокировки.ПодготовкаСлоя")->Execute(params.Get());
    }
    layer->Open(CoVariables::Create().Get(), false);
    layer->GetCustomizer()->SetEditMode(1);
    return layer;
  }
  // Every cell, as a grid asks: the number of cells that may be edited.
  int Pass(ILayer& layer) {
    TStaticSet& data = *layer.GetData();
    auto customizer = layer.GetCustomizer();
    int editable = 0;
    for (data.First(); !data.Eof(); data.Next())
      for (const auto& field : fields) editable += customizer->CanModifyField(field, &data, true) ? 1 : 0;
    return editable;
  }
  // The locks of the schema that concern one of the fields asked, in the schema's order.
  std::vector<ComPtr<ILockInfo>> LocksOfFields() {
    std::vector<ComPtr<ILockInfo>> concerned;
    auto locks = schema->GetLockList();
    for (int32_t i = 0; i < locks->Size(); ++i) {
      auto lock = QueryAs<ILockInfo>(locks->Get(i));
      for (const auto& field : fields)
        if (MakeCom<TCanModifyFieldLockVisitor>(field, "")->IsApplicable(lock.Get())) {
          concerned.push_back(lock);
          break;
        }
    }
    return concerned;
  }
  // What a cold pass must do at least: each concerned lock evaluated once per record of the locked
  // layer, and the base answer of every cell.
  int LockStatesPass() {
    const auto locks = LocksOfFields();
    TStaticSet& data = *locked->GetData();
    int fired = 0;
    for (data.First(); !data.Eof(); data.Next())
      for (const auto& lock : locks) {
        bool noCache = false;
        fired += EvaluateLockControllers(locked.Get(), locked.Get(), lock->GetControllers().Get(), noCache) ? 1 : 0;
      }
    return fired + Pass(*plain);
  }
  void EmptyCaches() {
    TStaticSet& data = *locked->GetData();
    const TSector states = data.FieldByName(kLockStatesField).Sector();
    const TSector answers = data.FieldByName(kFieldLockCacheField).Sector();
    for (RecBuf record : data.RecordBuffers()) {
      states.Clear(record);
      answers.Clear(record);
    }
  }
};

Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_FieldChecksWarm(benchmark::State& state) {
  Bench& b = Shared();
  b.Pass(*b.locked);
  for (auto _ : state) benchmark::DoNotOptimize(b.Pass(*b.locked));
  state.SetItemsProcessed(state.iterations() * kRows * kFields);
}
BENCHMARK(BM_FieldChecksWarm)->Unit(benchmark::kMillisecond);

void BM_FieldChecksCold(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    b.EmptyCaches();
    state.ResumeTiming();
    benchmark::DoNotOptimize(b.Pass(*b.locked));
  }
  state.SetItemsProcessed(state.iterations() * kRows * kFields);
}
BENCHMARK(BM_FieldChecksCold)->Unit(benchmark::kMillisecond);

void BM_BaseAnswerWithoutSchemaBaseline(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(b.Pass(*b.plain));
  state.SetItemsProcessed(state.iterations() * kRows * kFields);
}
BENCHMARK(BM_BaseAnswerWithoutSchemaBaseline)->Unit(benchmark::kMillisecond);

void BM_LockStatesBaseline(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(b.LockStatesPass());
  state.SetItemsProcessed(state.iterations() * kRows * kFields);
}
BENCHMARK(BM_LockStatesBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_FieldChecksWarm", "BM_BaseAnswerWithoutSchemaBaseline");
    reporter.PrintRatio("BM_FieldChecksCold", "BM_BaseAnswerWithoutSchemaBaseline");
    reporter.PrintRatio("BM_FieldChecksCold", "BM_LockStatesBaseline");
  });
}
