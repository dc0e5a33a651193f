// Cost of compiling condition texts of growing length: chains, chains of groups and nesting at
// the bound. The time per term must stay flat as the text grows (linear compilation).

#include <benchmark/benchmark.h>

#include <string>

#include "controllers/uCompileControllerCondition.h"

using namespace mv;

namespace {
void Compile(benchmark::State& state, const std::string& text) {
  auto compiler = MakeCom<TCompileControllerCondition>();
  TControllerCallerCondition condition;
  for (auto _ : state) benchmark::DoNotOptimize(compiler->Compile(text, condition));
  state.SetComplexityN(state.range(0));
}

void CompileChain(benchmark::State& state) {
  std::string text = "%Параметры:a = 1";
  for (int64_t i = 0; i < state.range(0); ++i) text += " и 1";
  Compile(state, text);
}
BENCHMARK(CompileChain)->RangeMultiplier(10)->Range(100, 100000)->Complexity();

void CompileChainOfGroups(benchmark::State& state) {
  std::string text = "(1)";
  for (int64_t i = 0; i < state.range(0); ++i) text += " или ((%b = 'x') и (1.5 > 0))";
  Compile(state, text);
}
BENCHMARK(CompileChainOfGroups)->RangeMultiplier(10)->Range(100, 100000)->Complexity();

void CompileNestedGroups(benchmark::State& state) {
  const auto depth = static_cast<size_t>(state.range(0));
  Compile(state, std::string(depth, '(') + "1 = 1" + std::string(depth, ')'));
}
BENCHMARK(CompileNestedGroups)->Arg(10)->Arg(50)->Arg(200)->Complexity();
}  // namespace

BENCHMARK_MAIN();
