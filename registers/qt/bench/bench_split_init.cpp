// Speed of the split-balancing interface, offscreen: the full initialisation of a balanced layer of
// 20,000 records with 3 split rows each, its grid dressed and the first page drawn, beside one
// grouping of the same records into a set of the split rows' shape with the header rows' text, and
// drawing the first page of a plain grid of 80,000 rows. Prints the ratio at the end.
//
//   build/bin/bench_split_init [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uHostSchema.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "platform/zelmar5/uQueryManager.h"
#include "registers/qt/uBalanceTableGrid.h"
#include "registers/tests/uSummaryTestSupport.h"
#include "ui/layer/adapters/uCoolGridView.h"

using namespace mv;
using namespace mv::testing;

namespace {

constexpr int kRecords = 20'000;
constexpr int kSplits = 3;
constexpr int kPlainRows = 80'000;
constexpr const char* kColumns[] = {"Код", "Часть", "Сумма", "Сумма2"};
// The header rows' text of the first group: the mappings of "Т.Баланс" and the group's constants.
constexpr const char* kHeaderText =
    "keys = ID;Сумма=Сумма;Сумма2=Сумма2;Код=Код;Группа= 1;Статус_в_группе= 1;Поле_Видимость= 1;Поле_Состояние= 1";

struct Bench {
  TestDatabase db;
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;

  Bench() {
    EnsureHostSchema(db.Connection());
    RunSqlScript(db.Connection(), ReadTextFile(MV_DEMO_SQL));
    RunSqlScript(db.Connection(), ReadTextFile(MV_SUMMARY_FIXTURE));
    auto queries = MakeCom<TQueryManager>(db.Settings());
    queries->Execute("delete from BAL_SRC", {});
    queries->Execute("delete from BAL_SPLIT", {});
    const std::string numbers =
        " with recursive r (n) as (select 0 from rdb$database union all select n + 1 from r where n < 299), "
        "m (n) as (select a.n * 300 + b.n from r a cross join r b) ";
    queries->Execute("insert into BAL_SRC (ID, CODE, AMOUNT, AMOUNT2)" + numbers +
                         "select n + 1, 'К' || n, 300 + n, n from m where n < " + std::to_string(kRecords),
                     {});
    queries->Execute("insert into BAL_SPLIT (ID, CODE, PART, AMOUNT, AMOUNT2)" + numbers +
                         "select n + 1, 'К' || (n / 3), 'Q' || mod(n, 3), 100, 0 from m where n < " +
                         std::to_string(kRecords * kSplits),
                     {});
    project = TestHostProject(db);
    RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    RegisterBalanceTableControllersWithGrid();
  }
  // The engine lets its connections go before the database goes.
  ~Bench() {
    manager.Reset();
    FreeGlobalVars();
  }
  ComPtr<ILayer> Opened(const char* alias) {
    ComPtr<ILayer> layer = manager->CreateLayer(Variant(alias));
    layer->Open(nullptr, true);
    return layer;
  }
};

std::unique_ptr<Bench> shared;

Bench& Shared() {
  if (!shared) shared = std::make_unique<Bench>();
  return *shared;
}

// A grid of the four columns over `data`, sized as a window's, its first page drawn.
struct TShownGrid {
  TDataSource source;
  TCoolGrid* grid = new TCoolGrid();
  ComPtr<TCoolGridView> view = MakeCom<TCoolGridView>(grid, true);
  explicit TShownGrid(TStaticSet* data) {
    source.SetDataSet(data);
    grid->SetDataSource(&source);
    for (const char* name : kColumns) {
      TGridColumn& column = grid->ColumnsInterface()->Add();
      column.fieldName = column.caption = column.name = name;
    }
    grid->GetActiveColumns().Changed();
    grid->SetBounds(0, 0, 800, 600);
  }
  void Draw() { benchmark::DoNotOptimize(grid->Widget()->grab()); }
};

void BM_SplitInitialisation(benchmark::State& state) {
  Bench& b = Shared();
  int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ComPtr<ILayer> balanced = b.Opened("Т.Баланс");
    ComPtr<ILayer> split = b.Opened("Т.Расщепление");
    auto shown = std::make_unique<TShownGrid>(split->GetData());
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(ComPtr<IUnknown>(balanced)));
    params->Set_Value("Расщепление", Variant(ComPtr<IUnknown>(split)));
    params->Set_Value("Грид", Variant(ComPtr<IUnknown>(ComPtr<IView>(shown->view))));
    ComPtr<IController> init = CreateController("Платформа.Балансировка.ИнициализироватьИнтерфейс");
    state.ResumeTiming();
    init->Execute(params.Get());
    shown->Draw();
    state.PauseTiming();
    rows = split->GetData()->Relation().RecordCount();
    shown.reset();
    QueryAs<IObject>(init)->Finalize();
    state.ResumeTiming();
  }
  state.counters["split_rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SplitInitialisation)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same records grouped once into a set of the split rows' shape, and a plain grid's first
// page over 80,000 rows.
void BM_GroupAndPlainGrid(benchmark::State& state) {
  Bench& b = Shared();
  ComPtr<ILayer> balanced = b.Opened("Т.Баланс");
  TStaticSet plain;
  for (const char* name : kColumns) plain.AddField(name, name[0] == 'С' ? FieldType::Float : FieldType::String, 40);
  plain.Open();
  plain.SetOptions(0);
  for (int i = 0; i < kPlainRows; ++i) {
    plain.Append();
    plain.FieldByName("Код").SetAsString("К" + std::to_string(i / 4));
    plain.FieldByName("Сумма").SetAsFloat(i);
    plain.Post();
  }
  for (auto _ : state) {
    TStaticSet groups;
    groups.AddField("ID", FieldType::Integer);
    for (const char* name : kColumns) groups.AddField(name, name[0] == 'С' ? FieldType::Float : FieldType::String, 40);
    for (const char* name : {"Группа", "Статус_в_группе", "Поле_Видимость", "Поле_Состояние"})
      groups.AddField(name, FieldType::Integer);
    groups.Open();
    groups.GroupData(balanced->GetData(), kHeaderText);
    TShownGrid shown(&plain);
    shown.Draw();
    benchmark::DoNotOptimize(groups.RecordCount());
  }
}
BENCHMARK(BM_GroupAndPlainGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_SplitInitialisation/iterations:3", "BM_GroupAndPlainGrid/iterations:3");
  });
  shared.reset();
  return result;
}
