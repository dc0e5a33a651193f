// Speed of the solver: a summary layer of 1,000 groups (200 codes by 5 years) calculated from a
// source layer of 100,000 expense lines through its compiled operations (the source opened from
// the database, grouped into the buffer, written into the layer), beside the same aggregation
// done by the database itself: "insert into ... select ... group by" into an empty table,
// committed. Prints the ratio at the end.
//
//   build/bin/bench_layer_solver [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include "engine/fields/tests/uSolverFixture.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostProject.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

// 200 codes by 5 years make 1,000 groups, so the 100,000 rows put 100 expense lines into each.
constexpr int kRows = 100'000;
constexpr int kCodes = 200;
constexpr int kYears = 5;

// The summary's formula sums the amounts of the source layer by year and code, and both layers
// must have fields of those names for the groups to meet. The SUMMARY table belongs to no layer:
// only the database's own aggregation writes to it.
constexpr const char* kFixture = R"sql(
CREATE TABLE EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(4), YEAR_NO INTEGER, AMOUNT NUMERIC(18,2));
CREATE TABLE SUMMARY (CODE VARCHAR(4), YEAR_NO INTEGER, TOTAL NUMERIC(18,2));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2, 'Расходы', 'EXPENSES', 'Бюджет.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (21, 2, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (22, 2, 'КБК', 'CODE', 3, 1, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (23, 2, 'Год', 'YEAR_NO', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (25, 2, 'Сумма', 'AMOUNT', 4, 2, 0);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3, 'Итоги', 'CalcData', 'Бюджет.Итоги');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize) VALUES (31, 3, 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize) VALUES (32, 3, 'КБК', 3, 1, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize) VALUES (33, 3, 'Год', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, Formula1)
  VALUES (34, 3, 'Итог', 4, 3, 0, 'Сумма("Бюджет.Расходы", "Сумма", "Год,КБК")');
)sql";

struct Bench {
  TestDatabase db{kFixture};
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;

  Bench() {
    FbTransaction transaction(db.Connection());
    transaction.Begin();
    FbStatement insert(transaction, "insert into EXPENSES (ID, CODE, YEAR_NO, AMOUNT) values (?, ?, ?, ?)");
    for (int i = 0; i < kRows; ++i) {
      insert.Bind(0, Variant(i + 1));
      // The code changes with every row and the year only after a full cycle of codes: row 199 is
      // code 1199 of 2024, row 200 is code 1000 of 2025, and row 1000 is back at code 1000 of
      // 2024. Taking the year as i % kYears would tie each code to one year, as 5 divides 200, and
      // leave only 200 groups.
      insert.Bind(1, Variant(std::to_string(1000 + i % kCodes)));
      insert.Bind(2, Variant(2024 + (i / kCodes) % kYears));
      // i % 1000 also numbers the group, so the lines of one group all have the same amount.
      insert.Bind(3, Variant::FromCurrency(int64_t{i % 1000} * 1234500));
      insert.Execute(transaction);
    }
    transaction.End();
    project = mv::testing::TestHostProject(db, "bench");
    // The library that compiles formulas is stored as a macro in the project's registry before a
    // layer is created, because the summary's formula needs it.
    ComPtr<IRegistryNode> node = project->Root()->CreateNode("Макросы\\КомпиляцияФормул.abl");
    node->SetValueType(rvtMacro);
    node->SetValue(Variant(mv::testing::kFormulaCompilerLibrary));
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  }
};

// Built on the first call, which both benchmarks make before their timed loop, so filling the
// tables is not measured. The object is never deleted and serves both.
Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_SolverSummary(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    // A new layer in each iteration, so that creating, opening and calculating it are all
    // measured. The count check fails the run when a group is missing or extra, rather than
    // reporting the time of a wrong result.
    ComPtr<ILayer> summary = b.manager->CreateLayer(Variant("Бюджет.Итоги"));
    summary->Open(nullptr, true);
    if (summary->GetData()->RecordCount() != kCodes * kYears) state.SkipWithError("wrong number of groups");
  }
  // Counts source rows, not groups, as the other benchmark does, so the two rates compare.
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SolverSummary)->Unit(benchmark::kMillisecond);

void BM_DatabaseGroupBy(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    // Emptying the table is not part of the work compared. It runs in a transaction of its own,
    // finished before the clock starts again, while the timed part covers its own transaction from
    // beginning to end.
    state.PauseTiming();
    {
      FbTransaction transaction(b.db.Connection());
      transaction.Begin();
      FbStatement(transaction, "delete from SUMMARY").Execute(transaction);
      transaction.End();
    }
    state.ResumeTiming();
    FbTransaction transaction(b.db.Connection());
    transaction.Begin();
    FbStatement(transaction,
                "insert into SUMMARY (CODE, YEAR_NO, TOTAL) select CODE, YEAR_NO, sum(AMOUNT) from EXPENSES "
                "group by CODE, YEAR_NO")
        .Execute(transaction);
    transaction.End();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DatabaseGroupBy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_SolverSummary", "BM_DatabaseGroupBy");
  });
  // Shared's object is never destroyed, so the globals are released here explicitly, after the
  // last benchmark has used them. The result is kept first because it is the exit code.
  FreeGlobalVars();
  return result;
}
