// Speed of long IN lists of integers in SQL: a condition "ID in (<n integers>)" over a table of
// 100,000 rows, written by the record conditions and run through the query manager (the list
// filled into the list table of the statement's transaction), at 10,000, 30,000 and 70,000
// values, against reading the same rows by a range condition. Each round runs in a transaction
// of its own, as a layer's opening does. Prints the ratios at the end.
//
//   build/bin/bench_inlist [--benchmark_filter=...] [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

constexpr int kSizes[] = {10'000, 30'000, 70'000};
constexpr int kRows = 100'000;

struct Bench {
  TestDatabase db{"create table Rows100k (ID integer not null primary key, Amount integer);"};
  ComPtr<TQueryManager> manager = MakeCom<TQueryManager>(db.Settings());

  Bench() {
    manager->Execute("execute block as declare i integer = 0; begin while (i < " + std::to_string(kRows) +
                         ") do begin insert into Rows100k (ID, Amount) values (:i, mod(:i, 97)); i = i + 1; end end",
                     {});
  }
};

Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int values : kSizes) b->Arg(values);
}

// The first n IDs, in a scrambled order (as picked rows come).
std::vector<Variant> FirstIds(int count) {
  std::vector<Variant> ids;
  for (int i = 0; i < count; ++i) ids.emplace_back(static_cast<int32_t>((int64_t{i} * 7919) % count));
  return ids;
}

size_t Fetch(TQueryManager& manager, const std::string& where, const std::vector<Variant>& params) {
  TStaticSet rows;
  manager.FetchInto("select ID, Amount from Rows100k where " + where, params, rows);
  return static_cast<size_t>(rows.RecordCount());
}

void BM_IntegerList(benchmark::State& state) {
  Bench& b = Shared();
  const int count = static_cast<int>(state.range(0));
  auto conditions = MakeCom<TConditionConstructor>();
  const ComPtr<IDocCondition> listed = conditions->CreateCondition(
      coIn, {Variant(conditions->CreateFieldOperand("ID")), Variant::MakeArray(FirstIds(count))});
  for (auto _ : state) {
    std::vector<Variant> params;
    const std::string where = listed->SqlText(params);
    if (Fetch(*b.manager, where, params) != static_cast<size_t>(count)) state.SkipWithError("wrong rows");
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_IntegerList)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// The same rows by a range.
void BM_RangeBaseline(benchmark::State& state) {
  Bench& b = Shared();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state)
    if (Fetch(*b.manager, "ID < ?", {Variant(count)}) != static_cast<size_t>(count))
      state.SkipWithError("wrong rows");
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RangeBaseline)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    for (int values : kSizes) {
      const std::string size = "/" + std::to_string(values);
      reporter.PrintRatio("BM_IntegerList" + size, "BM_RangeBaseline" + size);
    }
  });
}
