// The grid over a dataset, offscreen: attaching a set of 100,000 rows and painting the first page
// beside the same with 1,000 rows (the grid reads only the rows it shows, so near 1); jumping to
// the last row and painting beside painting the first page; a title click that sorts (the event,
// the set's index, the repaint) beside std::stable_sort of row numbers by the same column; a paste
// of 10,000 lines through the clipboard beside appending the same records to the set in a loop
// (the paste reads the rows and measures the columns once, so near 1). Below the table: the bytes
// attaching allocates.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <random>

#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/qt/uCoolGrid.h"

using namespace mv;

namespace {

// Sets of lines (code, year, amount) in random amount order, made once per size.
TStaticSet& Lines(int rows) {
  static std::map<int, std::unique_ptr<TStaticSet>> sets;
  std::unique_ptr<TStaticSet>& set = sets[rows];
  if (set) return *set;
  set = std::make_unique<TStaticSet>();
  set->AddField("Код", FieldType::String, 8);
  set->AddField("Год", FieldType::Integer);
  set->AddField("Сумма", FieldType::Float);
  set->Open();
  std::mt19937 random(7);
  set->BeginUpdate();
  for (int i = 0; i < rows; ++i) {
    set->Append();
    set->FieldByName("Код").SetAsString(std::to_string(1000 + i % 9000));
    set->FieldByName("Год").SetAsInteger(2020 + i % 5);
    set->FieldByName("Сумма").SetAsFloat(static_cast<double>(random() % 1000000) / 100);
    set->Post();
  }
  set->EndUpdate();
  set->CommitUpdates();
  set->First();
  return *set;
}

// Bytes the allocator has handed out and not had back.
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A grid of the set's three fields, 800x600 offscreen.
struct TGridOverLines {
  TDataSource source;
  TCoolGrid grid;
  QImage page{800, 600, QImage::Format_ARGB32};
  TGridOverLines() {
    for (const char* field : {"Код", "Год", "Сумма"}) {
      TGridColumn& column = grid.ColumnsInterface()->Add();
      column.fieldName = column.caption = field;
    }
    grid.GetActiveColumns().Changed();
    grid.SetDataSource(&source);
    grid.Widget()->resize(800, 600);
  }
  void Paint() { grid.Widget()->render(&page); }
};

void BM_AttachAndPaintFirstPage(benchmark::State& state) {
  TStaticSet& set = Lines(static_cast<int>(state.range(0)));
  TGridOverLines view;
  size_t allocated = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    view.source.SetDataSet(&set);
    const size_t after = HeapInUse();
    allocated = after > before ? after - before : 0;
    view.Paint();
    view.source.SetDataSet(nullptr);
  }
  state.counters["attach_bytes"] = static_cast<double>(allocated);
}
BENCHMARK(BM_AttachAndPaintFirstPage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PaintFirstPage(benchmark::State& state) {
  TStaticSet& set = Lines(100000);
  TGridOverLines view;
  view.source.SetDataSet(&set);
  for (auto _ : state) {
    set.First();
    view.Paint();
  }
}
BENCHMARK(BM_PaintFirstPage)->Unit(benchmark::kMillisecond);

void BM_JumpToLastRowAndPaint(benchmark::State& state) {
  TStaticSet& set = Lines(100000);
  TGridOverLines view;
  view.source.SetDataSet(&set);
  for (auto _ : state) {
    set.Last();
    view.Paint();
    state.PauseTiming();
    set.First();
    view.Paint();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_JumpToLastRowAndPaint)->Unit(benchmark::kMillisecond);

void BM_TitleClickSort(benchmark::State& state) {
  TStaticSet& set = Lines(100000);
  TGridOverLines view;
  view.source.SetDataSet(&set);
  for (auto _ : state) {
    state.PauseTiming();
    view.grid.SetSortedColumns({});
    state.ResumeTiming();
    Q_EMIT view.grid.View()->horizontalHeader()->sectionClicked(2);
    view.Paint();
  }
  view.grid.SetSortedColumns({});
}
BENCHMARK(BM_TitleClickSort)->Unit(benchmark::kMillisecond);

void BM_StableSortRowNumbers(benchmark::State& state) {
  TStaticSet& set = Lines(100000);
  std::vector<double> amounts;
  for (set.First(); !set.Eof(); set.Next()) amounts.push_back(set.FieldByName("Сумма").AsFloat());
  for (auto _ : state) {
    std::vector<int> rows(amounts.size());
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return amounts[a] < amounts[b]; });
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_StableSortRowNumbers)->Unit(benchmark::kMillisecond);

// 10,000 lines of the three fields as the clipboard holds them.
const QString& PastedLines() {
  static const QString text = [] {
    QStringList lines;
    for (int i = 0; i < 10000; ++i) lines << QString("%1\t%2\t%3").arg(1000 + i % 9000).arg(2020 + i % 5).arg(i);
    return lines.join('\n');
  }();
  return text;
}

void BM_Paste10000Lines(benchmark::State& state) {
  TGridOverLines view;
  TStaticSet set;
  set.AddField("Код", FieldType::String, 8);
  set.AddField("Год", FieldType::Integer);
  set.AddField("Сумма", FieldType::Float);
  view.source.SetDataSet(&set);
  for (auto _ : state) {
    state.PauseTiming();
    set.Close();
    set.Open();
    QGuiApplication::clipboard()->setText(PastedLines());
    state.ResumeTiming();
    view.grid.PasteRecords();
  }
  state.counters["lines"] = set.RecordCount();
}
BENCHMARK(BM_Paste10000Lines)->Unit(benchmark::kMillisecond);

void BM_Append10000Records(benchmark::State& state) {
  TStaticSet set;
  set.AddField("Код", FieldType::String, 8);
  set.AddField("Год", FieldType::Integer);
  set.AddField("Сумма", FieldType::Float);
  TField* fields[] = {&set.FieldByName("Код"), &set.FieldByName("Год"), &set.FieldByName("Сумма")};
  for (auto _ : state) {
    state.PauseTiming();
    set.Close();
    set.Open();
    state.ResumeTiming();
    for (const QString& line : PastedLines().split('\n')) {
      const QStringList texts = line.split('\t');
      set.Append();
      for (int i = 0; i < 3; ++i) fields[i]->SetText(texts[i].toStdString());
      set.Post();
    }
  }
  state.counters["lines"] = set.RecordCount();
}
BENCHMARK(BM_Append10000Records)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_AttachAndPaintFirstPage/100000", "BM_AttachAndPaintFirstPage/1000");
    reporter.PrintRatio("BM_JumpToLastRowAndPaint", "BM_PaintFirstPage");
    reporter.PrintRatio("BM_TitleClickSort", "BM_StableSortRowNumbers");
    reporter.PrintRatio("BM_Paste10000Lines", "BM_Append10000Records");
    reporter.PrintFigure("BM_AttachAndPaintFirstPage/1000", "attach_bytes");
    reporter.PrintFigure("BM_AttachAndPaintFirstPage/100000", "attach_bytes");
  });
}
