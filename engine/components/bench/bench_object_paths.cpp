// Cost of reading and writing object paths of growing length. The time per step must stay flat
// as the path grows (one pass over the path, no copies of its rest).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/components/tests/uPathFixtures.h"
#include "engine/components/uObjectPaths.h"

using namespace mv;
using mv::pathtest::TEndlessObject;

namespace {
std::string PathOf(int64_t steps) {
  std::string path = "Начало";
  for (int64_t i = 0; i < steps; ++i) path += i % 2 ? ".Шаг" : ".\"Строки.Все\"[ключ.1]";
  return path;
}

void ReadPath(benchmark::State& state) {
  const Variant root{ComPtr<IUnknown>(MakeCom<TEndlessObject>())};
  const std::string path = PathOf(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(GetValueByPath(root, path));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(ReadPath)->RangeMultiplier(10)->Range(10, 100000)->Complexity();

void WritePath(benchmark::State& state) {
  const Variant root{ComPtr<IUnknown>(MakeCom<TEndlessObject>())};
  const std::string path = PathOf(state.range(0));
  for (auto _ : state) SetValueByPath(root, path, 1);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(WritePath)->RangeMultiplier(10)->Range(10, 100000)->Complexity();
}  // namespace

BENCHMARK_MAIN();
