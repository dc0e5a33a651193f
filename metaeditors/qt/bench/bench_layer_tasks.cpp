// Speed of the task documents form with the engine in the process: the list of 20,000 tasks
// restricted by the panel (a user name and a state list) beside a plain select of the same rows
// under the same condition, and a task's layer of 50,000 rows opened by the form beside the same
// layer created by its alias and opened in that task's context. Prints the ratios.
//
// Each task has rows of its own in the layer: the first task, current after the list is read
// (the reading opens its layer too), a few; the next two, between which the form moves, 50,000
// each.
//
//   build/bin/bench_layer_tasks [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QApplication>

#include "com/uMarvestaStartup.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "metaeditors/documents/tests/uDocFormsFixtures.h"
#include "metaeditors/documents/uDataPacket.h"
#include "metaeditors/documents/uRemoteRegistry.h"
#include "metaeditors/qt/uAxLayerTasks.h"
#include "metaeditors/tasks/uLayerTasksHostItf.h"
#include "metaeditors/tasks/uTaskListConditions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHandBookCollectionItf.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using namespace mv::documents;
using namespace mv::documents::testing;

namespace {

// Times two things the task form does against the bare work beneath them: reading the list under
// the panel's restriction, and opening the layer of the task it moves to. Shared() builds the one
// host, layers manager and form the benchmarks use, after main has started the engine. The panel's
// answers come from TBenchProject, and Fill writes tasks that all meet them, so the form and the
// plain select are to return the same 20,000 rows. The layer's rows belong to tasks 1 to 3 only.
constexpr int kTasks = 20'000;
constexpr int kLayerRows = 50'000;
constexpr int kFirstTaskRows = 4;
constexpr const char* kAlias = "Бюджет.Расходы";
constexpr const char* kTaskSelect =
    "select lt.ID, lt.LayerRef, l.Alias as LayerAlias, lt.FacialAccCls, lt.OwnerUser, lt.ExecuterUser, lt.AcceptDate, "
    "lt.RejectDate, lt.DocStateRef "
    "from LayerTasks lt left join Layers l on (l.ID = lt.LayerRef) where (1 = 1) ";
// The panel's restriction spelled out by hand: user tester with ID 1, states 1 and 2. It has to
// match what the form puts in place of @Params, or the two reads differ. Fill gives each task
// owner 1, executer 1 and state 1, so it passes although CreaterUser is not written: one match
// within the or is enough.
constexpr const char* kPlainCondition =
    "and ((lt.CreaterUser = ?) or (lt.ExecuterUser = 1) or (lt.OwnerUser = 1))  and (lt.DocStateRef in (1,2)) "
    "and (lt.RejectCls is null) order by lt.ID";

// Layer 60 with three fields. Its alias has to equal kAlias, by which BM_LayerOpenedByAlias
// creates it, and its field Сумма is stored in FLOATFIELD00, the column Fill writes r * 0.5 into.
constexpr const char* kLayer = R"(
insert into Layers (ID, Name, TableName, Alias) values (60, 'Расходы', 'LayerData', 'Бюджет.Расходы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (601, 60, 'ID', 'ID', 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (602, 60, 'TaskRef', 'TaskRef', 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (603, 60, 'Сумма', 'FLOATFIELD00', 4, 2);
)";

std::string TasksXml() {
  return std::string(R"(<View><DataSet><Field Name="ID" Type="Integer"/><Field Name="LayerRef" Type="Integer"/>
    <Field Name="LayerAlias" Size="255"/><Field Name="FacialAccCls" Type="Integer"/><Field Name="OwnerUser" Type="Integer"/>
    <Field Name="ExecuterUser" Type="Integer"/><Field Name="AcceptDate" Type="Date"/><Field Name="RejectDate" Type="Date"/>
    </DataSet><Grid><Column FieldName="LayerAlias"/></Grid>
    <SQLScript><SelectRoot>[PumpData] {)") +
         kTaskSelect + "@Params order by lt.ID}</SelectRoot></SQLScript></View>";
}

void Fill(TestDatabase& db) {
  FbTransaction transaction(db.Connection());
  transaction.Begin();
  FbStatement task(transaction,
                   "insert into LayerTasks (ID, LayerRef, OwnerUser, ExecuterUser, DocStateRef) values (?, 60, 1, 1, 1)");
  for (int t = 1; t <= kTasks; ++t) {
    task.Bind(0, Variant(t));
    task.Execute(transaction);
  }
  FbStatement row(transaction, "insert into LayerData (ID, LayerRef, TaskRef, FLOATFIELD00) values (?, 60, ?, ?)");
  int id = 1'000'000;
  // Task 1 gets 4 rows, tasks 2 and 3 get 50,000 each, the other 19,997 none. The id runs on
  // across the tasks, from 1,000,001 to 1,100,004, so no key repeats.
  for (auto [taskId, rows] : {std::pair{1, kFirstTaskRows}, std::pair{2, kLayerRows}, std::pair{3, kLayerRows}})
    for (int r = 1; r <= rows; ++r) {
      row.Bind(0, Variant(++id));
      row.Bind(1, Variant(taskId));
      row.Bind(2, Variant(r * 0.5));
      row.Execute(transaction);
    }
  transaction.End();
}

// Besides the registry it plays the parameter panel and the user's rights. User ID 1 is the owner
// and executer Fill writes, and the panel's user and states are those in kPlainCondition; changing
// them in one place alone would set the form's list and the plain select apart.
class TBenchProject : public ComImplements<TBaseObject, IRegistry, IHandBookCollection, IRightInfo, ISharedParamsPanel> {
 public:
  ComPtr<TMemoryNode> root = MakeCom<TMemoryNode>("", "");
  ComPtr<IRegistryNode> Root() override { return root; }
  ComPtr<IHandBook> GetHandBook(const std::string&) override { return {}; }
  ComPtr<IOrganizationsService> Organizations() override { return {}; }
  Variant GetSetting(int32_t) override { return Variant::Null(); }
  bool SelectOrganizationAndAccount(const std::string&, int64_t&, int64_t&) override { return false; }
  void SelectClsCodes(const std::string&, int32_t, const std::string&, std::string&, const std::string&, bool&) override {}
  std::string GetCurrentLogin() override { return "tester"; }
  int32_t GetCurrentUserID() override { return 1; }
  std::string GetCurrentUserName() override { return "tester"; }
  bool CheckRight(int32_t, const Variant&, int32_t, int32_t) override { return true; }
  std::string ParamValue(int32_t id) override {
    if (id == tasks::kParamTaskUser) return "tester";
    if (id == tasks::kParamDocStates) return "1,2";
    return {};
  }
  bool ParamCheck(int32_t) override { return false; }
  void HighlightParam(int32_t) override {}
  void ResetColors() override {}
  void SetEnabledParams(const std::vector<int32_t>&, bool) override {}
};

struct Bench {
  TestDatabase db;
  ComPtr<THostProject> host = mv::testing::TestHostProject(db);
  ComPtr<ILayersManager> manager;
  ComPtr<TBenchProject> project = MakeCom<TBenchProject>();
  ComPtr<TaxLayerTasks> form;

  // The order matters: the test user and layer 60 exist before Fill writes rows that refer to
  // them, and the registry holds the structure and its view before InitializeItf reads them. The
  // structure is a single caption row without details.
  Bench() {
    mv::testing::RegisterTestUser(db, "tester", 1);
    RunSqlScript(db.Connection(), kLayer);
    Fill(db);
    manager = GetLayersManager(static_cast<IRegistry*>(host.Get()));
    const std::string key = std::string(kInterfacesKey) + "\\ПланированиеБюджета\\Задачи";
    TStaticSet structure;
    MakeStructure(structure, {{0, "Задачи", 0, 0, -1}});
    WriteRegistryStream(*project->root, key, kStructureValueName, WriteDataPacket(structure));
    ComPtr<IRegistryNode> node = project->root->CreateNode(key + "\\Вид0");
    node->SetValueType(8);
    node->SetValue(Variant(TasksXml()));
    form = MakeCom<TaxLayerTasks>();
    form->InitializeItf(static_cast<IRegistry*>(project.Get()));
  }
};

Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_TaskListUnderThePanel(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) b.form->DoPrimary();
  state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_TaskListUnderThePanel)->Unit(benchmark::kMillisecond);

void BM_PlainSelectOfTheTasks(benchmark::State& state) {
  Bench& b = Shared();
  // This bench registers no query manager itself, so the plain select goes through the one of the
  // layers manager.
  IQueryManager& queries = *b.manager->GetQueryManager();
  for (auto _ : state) {
    TStaticSet rows;
    queries.FetchInto(std::string(kTaskSelect) + kPlainCondition, {Variant("tester")}, rows);
    benchmark::DoNotOptimize(rows.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_PlainSelectOfTheTasks)->Unit(benchmark::kMillisecond);

// Moving between two tasks of the same layer opens that layer again in the task's context.
void BM_FormOpensATasksLayer(benchmark::State& state) {
  Bench& b = Shared();
  TStaticSet& caption = b.form->ssCaption();
  int next = 0;
  // Records 2 and 3 are tasks 2 and 3, as the list is ordered by ID and holds all tasks. Both have
  // 50,000 layer rows, so the moves are alike in size; record 1 with its 4 rows stays out.
  for (auto _ : state) caption.SetRecNo(2 + (next++ % 2));
  state.SetItemsProcessed(state.iterations() * kLayerRows);
}
// A move takes about half a second: a few of them, not the first alone with its one-time growth.
BENCHMARK(BM_FormOpensATasksLayer)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_LayerOpenedByAlias(benchmark::State& state) {
  Bench& b = Shared();
  ComPtr<IVariables> context = CoVariables::Create();
  // Restricts the layer to task 2, whose rows are as many as the form opens on a move.
  context->Set("$Layer.TaskRef", Variant(2));
  for (auto _ : state) {
    ComPtr<ILayer> layer = CreateObjectAs<ILayer>(kAlias);
    layer->Open(context.Get(), true);
    // Guards the comparison: without the restriction the layer would hold 100,004 rows, and the
    // benchmark is then reported as failed.
    if (layer->GetData()->RecordCount() != kLayerRows) state.SkipWithError("the task's context does not restrict the layer");
  }
  state.SetItemsProcessed(state.iterations() * kLayerRows);
}
BENCHMARK(BM_LayerOpenedByAlias)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // Has to come before RunBenchmarks, whose first benchmark builds the host and the layer through
  // Shared().
  StartMarvesta();
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_TaskListUnderThePanel", "BM_PlainSelectOfTheTasks");
    // MinTime(2) makes the benchmark library append /min_time:2.000 to the registered name, so the
    // pair is looked up under the longer names. If the time changes there, these strings have to
    // follow.
    reporter.PrintRatio("BM_FormOpensATasksLayer/min_time:2.000", "BM_LayerOpenedByAlias/min_time:2.000");
  });
}
