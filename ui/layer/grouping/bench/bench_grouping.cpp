// Grid grouping and cell painting, offscreen:
// - building the group rows of a 100,000-row set grouped by two fields into 1,000 groups with a
//   sum column (TGroupHelper::BuildGroups) against grouping the same rows by the same keys into a
//   new set with the dataset's own GroupData;
// - painting a page of 40 records × 10 columns over a 100,000-row paint table (LocateCell and
//   Fetch per cell) against looking the same cells up in a hash map.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <unordered_map>

#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/layer/grouping/uGroupTree.h"
#include "ui/layer/paint/uLayerPainter.h"

namespace mv {
namespace {

constexpr int kRows = 100000;

void FillLines(TStaticSet& set) {
  set.AddField("K1", FieldType::Integer);
  set.AddField("K2", FieldType::Integer);
  set.AddField("Amount", FieldType::Float);
  set.Open();
  set.SetOptions(0);  // loaded rows, not pending changes
  for (int i = 0; i < kRows; ++i) {
    set.Append();
    // The key pair depends on i % 1000 alone: row 1234 gets K1 = 4 and K2 = 123 % 100 = 23, as
    // does row 234. That makes 1,000 pairs of 100 rows each, with the rows of a group 1,000 apart,
    // so grouping cannot profit from neighbours having equal keys.
    set.FieldByName("K1").SetAsInteger(i % 10);
    set.FieldByName("K2").SetAsInteger((i / 10) % 100);
    // Multiples of 0.25 are exact in binary, so the sums do not depend on the order of adding.
    set.FieldByName("Amount").SetAsFloat(i * 0.25);
    set.Post();
  }
}

void BM_BuildGroups(benchmark::State& state) {
  TStaticSet set;
  FillLines(set);
  TDataSource source;
  source.SetDataSet(&set);
  TCoolGrid grid;
  grid.SetDataSource(&source);
  for (const char* field : {"K1", "K2", "Amount"}) {
    TGridColumn& column = grid.ColumnsInterface()->Add();
    column.fieldName = column.name = column.caption = field;
    if (std::string(field) == "Amount") column.totalKind = ColumnTotalKind::Sum;
  }
  grid.GetActiveColumns().Changed();
  TGroupHelper helper;
  helper.Attach(grid);
  grid.SetGroupingFields({"K1", "K2"});
  for (auto _ : state) {
    // BuildGroups has to start from a set without group rows, so the rows of the previous round
    // are removed with the clock stopped. The first round also has rows to remove, because setting
    // the grouping fields above already groups the attached grid.
    state.PauseTiming();
    helper.RemoveGroupRows(grid);
    state.ResumeTiming();
    helper.BuildGroups(grid, "K1,K2", false);
  }
  // What exceeds the data rows are the group rows: 10 for K1 and, nested below them, 1,000 for the
  // K1,K2 pairs, so 1,010 are expected.
  state.counters["group_rows"] = static_cast<double>(set.Relation().RecordCount() - kRows);
}
BENCHMARK(BM_BuildGroups)->Unit(benchmark::kMillisecond);

void BM_GroupDataIntoNewSet(benchmark::State& state) {
  TStaticSet set;
  FillLines(set);
  // The target set is new in each round and its creation is timed with the grouping; the source is
  // filled once, outside the loop. The result is flat, one row for each key pair, without the
  // upper K1 level.
  for (auto _ : state) {
    TStaticSet groups;
    groups.AddField("K1", FieldType::Integer);
    groups.AddField("K2", FieldType::Integer);
    groups.AddField("Amount", FieldType::Float);
    groups.Open();
    groups.GroupData(&set, "keys=K1,K2; Amount=sum(Amount)");
    benchmark::DoNotOptimize(groups.RecordCount());
  }
}
BENCHMARK(BM_GroupDataIntoNewSet)->Unit(benchmark::kMillisecond);

// 10,000 records with 10 fields give the 100,000 painted cells.
constexpr int kPaintedRecords = 10000;
constexpr int kFields = 10;
constexpr int kPageRecords = 40;

std::string FieldName(int i) { return "F" + std::to_string(i); }

void BM_PaintPage(benchmark::State& state) {
  auto painter = MakeCom<TLayerPainter>();
  auto props = painter->PropsNew();
  for (int record = 1; record <= kPaintedRecords; ++record) {
    props->Set_BgColor(record);
    props->Set_TextFont(record % 2 ? "Arial" : "Courier");
    props->Set_TextOptions("fsBold");
    for (int field = 0; field < kFields; ++field) painter->Write(record, FieldName(field), props.Get());
  }
  auto cell = painter->PropsNew();
  // The page lies in the middle of the table, records 5000 to 5039, so one round looks up 400
  // cells.
  const int first = kPaintedRecords / 2;
  int64_t sum = 0;
  for (auto _ : state) {
    for (int record = first; record < first + kPageRecords; ++record)
      for (int field = 0; field < kFields; ++field)
        if (painter->LocateCell(record, FieldName(field))) {
          // Fetch is given no record or field: it reads the cell that LocateCell has just found,
          // so it may run only after a successful LocateCell.
          painter->Fetch(cell.Get());
          sum += cell->Get_BgColor();
        }
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PaintPage)->Unit(benchmark::kMicrosecond);

// The hash map's counterpart of the painter's cell properties; the two strings make a copy cost
// about what a real cell would.
struct Cell {
  int32_t background, text;
  std::string font, options;
};

void BM_HashMapPage(benchmark::State& state) {
  std::unordered_map<std::string, int64_t> fieldIds;
  // Field ids are negative, from -1000 down to -1009, which is why the lookup below subtracts the
  // id where the filling loop adds 1000 + field.
  for (int field = 0; field < kFields; ++field) fieldIds[FieldName(field)] = -1000 - field;
  std::unordered_map<int64_t, Cell> cells;
  for (int record = 1; record <= kPaintedRecords; ++record)
    for (int field = 0; field < kFields; ++field)
      cells[record * 4096 + (1000 + field)] = {record, 0, record % 2 ? "Arial" : "Courier", "fsBold"};
  const int first = kPaintedRecords / 2;
  int64_t sum = 0;
  for (auto _ : state) {
    for (int record = first; record < first + kPageRecords; ++record)
      for (int field = 0; field < kFields; ++field) {
        const auto id = fieldIds.find(FieldName(field));
        // Record 5000 and field 3 give 5000 * 4096 + 1003 = 20481003, the key used for filling.
        // The field part stays below 4096, so keys of different records cannot meet, and the
        // largest product, 40,960,000, fits an int.
        const auto found = cells.find(record * 4096 - id->second);
        if (found != cells.end()) {
          // The copy is part of what is measured: it stands against Fetch filling the caller's
          // cell object.
          Cell copy = found->second;
          sum += copy.background;
        }
      }
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_HashMapPage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  // Qt picks its platform plugin when the QApplication is constructed, so the variable must be set
  // before that. A value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return mv::RunBenchmarks(argc, argv, [](const mv::RatioReporter& reporter) {
    // These strings name the benchmark functions registered above, so renaming a function means
    // changing its name here as well.
    reporter.PrintRatio("BM_BuildGroups", "BM_GroupDataIntoNewSet");
    reporter.PrintRatio("BM_PaintPage", "BM_HashMapPage");
  });
}
