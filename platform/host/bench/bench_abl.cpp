// The cost of running scripts: a one-line macro (compiled once, run many times; through the
// executor as the engine calls it; and what compiling it costs), and a loop of 1,000,000
// iterations of integer arithmetic.

#include <benchmark/benchmark.h>

#include "platform/host/uAblCompiler.h"
#include "platform/host/uAblScriptExecutor.h"

using namespace mv;

namespace {

const char* const kOneLineMacro = "Макрос(А: целое): целое;\nначало\n  Результат := А + 1;\nконец.";

const char* const kLoop =
    "Повтор(): вариант;\n"
    "переменные Н: целое; С: вариант;\n"
    "начало\n"
    "  Н := 0; С := 0;\n"
    "  пока Н < 1000000 цикл\n"
    "    Н := Н + 1;\n"
    "    С := С + Н * 2 - Н;\n"
    "  конец;\n"
    "  Результат := С;\n"
    "конец.";

std::optional<TAblModuleSource> Macros(const std::string& path) {
  if (path == "Бюджет\\Макросы\\Макрос") return TAblModuleSource{path, kOneLineMacro, {}};
  return std::nullopt;
}

std::shared_ptr<const TAblProgram> Compile(const char* text, TAblLibraryCatalog& catalog) {
  TAblNativeRoutines routines;
  const TAblModuleResolver resolver = Macros;
  return CompileAblProgram(TAblModuleSource{"Макрос", text, {}}, TAblCompileEnv{resolver, routines, catalog});
}

void BM_OneLineMacroCompiledOnce(benchmark::State& state) {
  TAblLibraryCatalog catalog;
  const auto program = Compile(kOneLineMacro, catalog);
  const TAblRoutine& entry = *program->FindEntry({});
  std::vector<Variant> args{int32_t{0}, int32_t{41}};
  for (auto _ : state) {
    args[1] = int32_t{41};
    benchmark::DoNotOptimize(program->Run(entry, args, catalog));
  }
}
BENCHMARK(BM_OneLineMacroCompiledOnce);

void BM_OneLineMacroThroughTheExecutor(benchmark::State& state) {
  auto executor = MakeCom<TAblScriptExecutor>(Macros);
  const Variant args = Variant::MakeArray({int32_t{0}, int32_t{41}});
  for (auto _ : state) benchmark::DoNotOptimize(executor->RunMacro("Бюджет\\Макросы\\Макрос", args, kAblRunMacro));
}
BENCHMARK(BM_OneLineMacroThroughTheExecutor);

void BM_OneLineMacroCompile(benchmark::State& state) {
  TAblLibraryCatalog catalog;
  for (auto _ : state) benchmark::DoNotOptimize(Compile(kOneLineMacro, catalog));
}
BENCHMARK(BM_OneLineMacroCompile);

void BM_MillionIterationsOfArithmetic(benchmark::State& state) {
  TAblLibraryCatalog catalog;
  const auto program = Compile(kLoop, catalog);
  const TAblRoutine& entry = *program->FindEntry({});
  std::vector<Variant> args;
  for (auto _ : state) benchmark::DoNotOptimize(program->Run(entry, args, catalog));
}
BENCHMARK(BM_MillionIterationsOfArithmetic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
