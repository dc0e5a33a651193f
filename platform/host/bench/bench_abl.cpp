// The cost of running scripts: a one-line macro (compiled once, run many times; through the
// executor as the engine calls it; and what compiling it costs), and four loops measured against
// the same work in Lua 5.4 and Python 3: integer arithmetic, calls of a one-line routine, string
// concatenation and member calls on a host object through late binding.
//
// The reference interpreters run as processes of their own (/usr/bin/lua5.4, /usr/bin/python3, the
// Debian packages), time their work themselves (the best of three) and print milliseconds; the
// counters "x_lua" and "x_python" are this language's time over theirs ("ms" and "lua_ms" the two
// times, which the table row of the member calls compares). All sides count processor
// time, so other work on the machine does not tilt the ratios. A missing interpreter leaves its
// counter out.

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "platform/belmaro/uDispatchTable.h"
#include "platform/host/uAblCompiler.h"
#include "platform/host/uAblScriptExecutor.h"
#include "platform/zelmar5/bench/uRatioReporter.h"

using namespace mv;

namespace {

const char* const kOneLineMacro = "Макрос(А: целое): целое;\nначало\n  Результат := А + 1;\nконец.";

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

// --- the same work here and in the reference languages ---

struct TWorkload {
  const char* script;  // its last routine does the work once; an argument is the host object
  const char* lua;     // a chunk doing the work once as `work()`
  const char* python;  // a module doing the work once as `work()`
};

const TWorkload kIntegerLoop = {
    "Повтор(): вариант;\n"
    "переменные Н: целое; С: вариант;\n"
    "начало\n"
    "  Н := 0; С := 0;\n"
    "  пока Н < 1000000 цикл\n"
    "    Н := Н + 1;\n"
    "    С := С + Н * 2 - Н;\n"
    "  конец;\n"
    "  Результат := С;\n"
    "конец.",
    "function work()\n"
    "  local n, s = 0, 0\n"
    "  while n < 1000000 do n = n + 1; s = s + n * 2 - n end\n"
    "  return s\n"
    "end\n",
    "def work():\n"
    "    n = 0; s = 0\n"
    "    while n < 1000000:\n"
    "        n = n + 1\n"
    "        s = s + n * 2 - n\n"
    "    return s\n",
};

const TWorkload kRoutineCalls = {
    "Прибавить(А: целое): целое;\n"
    "начало\n"
    "  Результат := А + 1;\n"
    "конец;\n"
    "Вызовы(): вариант;\n"
    "переменные Н, С: целое;\n"
    "начало\n"
    "  Н := 0; С := 0;\n"
    "  пока Н < 1000000 цикл\n"
    "    Н := Н + 1;\n"
    "    С := Прибавить(С);\n"
    "  конец;\n"
    "  Результат := С;\n"
    "конец.",
    "local function add(a) return a + 1 end\n"
    "function work()\n"
    "  local n, s = 0, 0\n"
    "  while n < 1000000 do n = n + 1; s = add(s) end\n"
    "  return s\n"
    "end\n",
    "def add(a):\n"
    "    return a + 1\n"
    "def work():\n"
    "    n = 0; s = 0\n"
    "    while n < 1000000:\n"
    "        n = n + 1\n"
    "        s = add(s)\n"
    "    return s\n",
};

const TWorkload kConcatenation = {
    "Строки(): вариант;\n"
    "переменные Н, Длина: целое; С: строка;\n"
    "начало\n"
    "  Н := 0; Длина := 0;\n"
    "  пока Н < 100000 цикл\n"
    "    Н := Н + 1;\n"
    "    С := \"Строка \" + Н + \" из \" + 100000;\n"
    "    Длина := Длина + 1;\n"
    "  конец;\n"
    "  Результат := С;\n"
    "конец.",
    "function work()\n"
    "  local n, length, s = 0, 0, ''\n"
    "  while n < 100000 do n = n + 1; s = 'Строка ' .. n .. ' из ' .. 100000; length = length + 1 end\n"
    "  return s\n"
    "end\n",
    "def work():\n"
    "    n = 0; length = 0; s = ''\n"
    "    while n < 100000:\n"
    "        n = n + 1\n"
    "        s = 'Строка ' + str(n) + ' из ' + str(100000)\n"
    "        length = length + 1\n"
    "    return s\n",
};

const TWorkload kMemberCalls = {
    "Члены(О: вариант): вариант;\n"
    "переменные Н: целое;\n"
    "начало\n"
    "  Н := 0;\n"
    "  пока Н < 100000 цикл\n"
    "    Н := Н + 1;\n"
    "    О.Добавить(Н);\n"
    "  конец;\n"
    "  Результат := О.Значение;\n"
    "конец.",
    "local Counter = {}\n"
    "Counter.__index = Counter\n"
    "function Counter:add(n) self.value = self.value + n end\n"
    "function work()\n"
    "  local o = setmetatable({value = 0}, Counter)\n"
    "  local n = 0\n"
    "  while n < 100000 do n = n + 1; o:add(n) end\n"
    "  return o.value\n"
    "end\n",
    "class Counter:\n"
    "    def __init__(self): self.value = 0\n"
    "    def add(self, n): self.value = self.value + n\n"
    "def work():\n"
    "    o = Counter()\n"
    "    n = 0\n"
    "    while n < 100000:\n"
    "        n = n + 1\n"
    "        o.add(n)\n"
    "    return o.value\n",
};

// A host object scripts reach through late binding.
class TCounter : public TDispatchable<TCounter> {
 public:
  static const TDispatchTable<TCounter>& DispatchMembers() {
    static const auto table =
        TDispatchTable<TCounter>()
            .Method("Добавить", 1, 1,
                    [](TCounter& c, std::span<Variant> a) {
                      c.value_ += a[0].AsInt64();
                      return Variant();
                    })
            .Property("Значение", 0, [](TCounter& c, std::span<Variant>) { return Variant(c.value_); });
    return table;
  }

 private:
  int64_t value_ = 0;
};

// The best of three timed runs of the work in the reference language, in milliseconds; none when
// its interpreter is missing or fails.
std::optional<double> ReferenceMilliseconds(const std::string& interpreter, const std::string& program) {
  static std::map<std::string, std::optional<double>> measured;
  if (auto it = measured.find(interpreter + program); it != measured.end()) return it->second;
  std::optional<double>& result = measured[interpreter + program];
  if (!std::filesystem::exists(interpreter)) return result;
  const auto file = std::filesystem::temp_directory_path() / ("mv_bench_reference_" + std::to_string(::getpid()));
  std::ofstream(file) << program;
  if (FILE* pipe = ::popen((interpreter + " " + file.string()).c_str(), "r")) {
    double ms = 0;
    if (std::fscanf(pipe, "%lf", &ms) == 1 && ms > 0) result = ms;
    ::pclose(pipe);
  }
  std::filesystem::remove(file);
  return result;
}

std::optional<double> LuaMilliseconds(const TWorkload& work) {
  return ReferenceMilliseconds("/usr/bin/lua5.4",
                               std::string(work.lua) +
                                   "local best = math.huge\n"
                                   "for i = 1, 3 do local t = os.clock(); work(); best = math.min(best, os.clock() - t) "
                                   "end\n"
                                   "print(best * 1000)\n");
}

std::optional<double> PythonMilliseconds(const TWorkload& work) {
  return ReferenceMilliseconds("/usr/bin/python3", std::string("import time\n") + work.python +
                                                       "best = float('inf')\n"
                                                       "for _ in range(3):\n"
                                                       "    t = time.process_time(); work()\n"
                                                       "    best = min(best, time.process_time() - t)\n"
                                                       "print(best * 1000)\n");
}

double ProcessMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void RunAgainstReferences(benchmark::State& state, const TWorkload& work) {
  TAblLibraryCatalog catalog;
  const auto program = Compile(work.script, catalog);
  const TAblRoutine& entry = *program->FindEntry({});
  const Variant counter(MakeCom<TCounter>().As<IDispatch>());
  double total = 0;
  for (auto _ : state) {
    std::vector<Variant> args;
    if (entry.paramCount == 1) args.push_back(counter);
    const double start = ProcessMilliseconds();
    benchmark::DoNotOptimize(program->Run(entry, args, catalog));
    total += ProcessMilliseconds() - start;
  }
  const double ours = total / static_cast<double>(state.iterations());
  state.counters["ms"] = ours;
  if (const auto lua = LuaMilliseconds(work)) {
    state.counters["x_lua"] = ours / *lua;
    state.counters["lua_ms"] = *lua;
  }
  if (const auto python = PythonMilliseconds(work)) state.counters["x_python"] = ours / *python;
}

void BM_MillionIterationsOfArithmetic(benchmark::State& state) { RunAgainstReferences(state, kIntegerLoop); }
BENCHMARK(BM_MillionIterationsOfArithmetic)->Unit(benchmark::kMillisecond);

void BM_MillionCallsOfAOneLineRoutine(benchmark::State& state) { RunAgainstReferences(state, kRoutineCalls); }
BENCHMARK(BM_MillionCallsOfAOneLineRoutine)->Unit(benchmark::kMillisecond);

void BM_HundredThousandConcatenations(benchmark::State& state) { RunAgainstReferences(state, kConcatenation); }
BENCHMARK(BM_HundredThousandConcatenations)->Unit(benchmark::kMillisecond);

void BM_HundredThousandLateBoundMemberCalls(benchmark::State& state) { RunAgainstReferences(state, kMemberCalls); }
BENCHMARK(BM_HundredThousandLateBoundMemberCalls)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    // The late-bound member calls are the row scripts pay on every host object they touch.
    reporter.PrintCounterRatio("BM_HundredThousandLateBoundMemberCalls", "ms", "lua_ms");
  });
}
