// Handbook trees and finds over 100,000 records, offscreen:
// - building the tree of a handbook by its codes under a mask (root and 2,550 missing ancestors
//   inserted) and by "ID_" / "ParentID", each against one pass that links every record to its
//   parent through a hash map and numbers the levels;
// - a find over every record that matches none (the handbook form's scan of the fields' edit
//   texts) against a loop of case-free substring tests over the same texts in a vector.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <unordered_map>

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "ui/layer/forms/uLayerHandbookForm.h"
#include "ui/layer/grouping/uTreeMaker.h"

namespace mv {
namespace {

constexpr int kRecords = 100000;

// Codes under "999.99.999": 50 top groups of 50 groups of 40 leaves; parents by ten.
const TStaticSet& Handbook() {
  static TStaticSet* set = [] {
    auto* s = new TStaticSet();
    s->AddField("ID", FieldType::Integer);
    s->AddField("ID_", FieldType::Integer);
    s->AddField("ParentID", FieldType::Integer);
    s->AddField("Name", FieldType::String, 40);
    s->Open();
    s->SetOptions(0);
    for (int i = 0; i < kRecords; ++i) {
      s->Append();
      s->FieldByName("ID").SetAsInteger((1 + i / 2000) * 100000 + (1 + (i / 40) % 50) * 1000 + 1 + i % 40);
      s->FieldByName("ID_").SetAsInteger(i + 1);
      if (i > 0) s->FieldByName("ParentID").SetAsInteger(i / 10 + 1 == i + 1 ? 1 : i / 10 + 1);
      s->FieldByName("Name").SetAsString("Статья расходов номер " + std::to_string(i));
      s->Post();
    }
    return s;
  }();
  return *set;
}

// A fresh copy of the handbook with the node field, ordered by `index`.
std::unique_ptr<TStaticSet> Copy(const char* index) {
  auto copy = std::make_unique<TStaticSet>();
  copy->AssignFields(Handbook());
  copy->AddField("_Tree", FieldType::Integer);
  copy->Open();
  copy->SetOptions(0);
  copy->PumpData(const_cast<TStaticSet&>(Handbook()), UpdateStatus::Unmodified);
  copy->SetIndexFieldNames(index);
  return copy;
}

template <class Maker>
void BuildTree(benchmark::State& state, const char* index, const char* mask) {
  TCoolGridColumn column;
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = Copy(index);
    std::unique_ptr<TTreeMaker> maker;
    if constexpr (std::is_same_v<Maker, TIDParentIDTreeMaker>) maker = std::make_unique<Maker>(column, copy->FieldByName("_Tree"));
    else maker = std::make_unique<Maker>(column, mask, copy->FieldByName("_Tree"));
    state.ResumeTiming();
    maker->BuildTree(true);
    benchmark::DoNotOptimize(copy->RecordCount());
    state.PauseTiming();
    maker.reset();
    copy.reset();
    state.ResumeTiming();
  }
}

void BM_TreeByCodes(benchmark::State& state) { BuildTree<TTreeMaker>(state, "ID", "999.99.999"); }
BENCHMARK(BM_TreeByCodes)->Unit(benchmark::kMillisecond);

void BM_TreeByParents(benchmark::State& state) { BuildTree<TIDParentIDTreeMaker>(state, "ID_", ""); }
BENCHMARK(BM_TreeByParents)->Unit(benchmark::kMillisecond);

// The baseline: every record linked to its parent through a hash map in one pass, levels numbered.
void BM_HashMapLinks(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = Copy("ID_");
    state.ResumeTiming();
    const TSector id = copy->FieldByName("ID_").Sector(), parent = copy->FieldByName("ParentID").Sector();
    const TSector node = copy->FieldByName("_Tree").Sector();
    const std::vector<RecBuf>& order = copy->ViewRecords();
    std::unordered_map<int64_t, RecBuf> byID;
    byID.reserve(order.size());
    for (RecBuf record : order) byID.emplace(id.AsInteger(record), record);
    for (RecBuf record : order) {
      auto found = parent.IsNull(record) ? byID.end() : byID.find(parent.AsInteger(record));
      const int64_t level = found == byID.end() ? 0 : node.AsInteger(found->second) / 1000 + 1;
      node.SetInteger(record, level * 1000 + 301);
    }
    copy->Synchronize();
    benchmark::DoNotOptimize(copy->RecordCount());
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HashMapLinks)->Unit(benchmark::kMillisecond);

void BM_FindNoMatch(benchmark::State& state) {
  auto copy = Copy("ID");
  TField& name = copy->FieldByName("Name");
  for (auto _ : state) benchmark::DoNotOptimize(FindRecordContaining(*copy, name, "ПРОЧИЕ", 0));
}
BENCHMARK(BM_FindNoMatch)->Unit(benchmark::kMillisecond);

void BM_SubstringLoop(benchmark::State& state) {
  std::vector<std::string> names;
  const TSector name = Handbook().FindField("Name")->Sector();
  for (RecBuf record : Handbook().RecordBuffers()) names.push_back(name.AsString(record));
  const std::string wanted = FoldCase("ПРОЧИЕ");
  for (auto _ : state) {
    size_t found = names.size();
    for (size_t i = 0; i < names.size() && found == names.size(); ++i)
      if (FoldCase(names[i]).find(wanted) != std::string::npos) found = i;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_SubstringLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return mv::RunBenchmarks(argc, argv, [](const mv::RatioReporter& reporter) {
    reporter.PrintRatio("BM_TreeByCodes", "BM_HashMapLinks");
    reporter.PrintRatio("BM_TreeByParents", "BM_HashMapLinks");
    reporter.PrintRatio("BM_FindNoMatch", "BM_SubstringLoop");
  });
}
