#pragma once
// A console reporter for the benchmark programs that keeps each benchmark's time, so a program
// can print how a measured operation compares with its hand-written baseline after the table.
//
// Run with --benchmark_repetitions=N (scripts/bench does) and the times compared are the medians
// of the repetitions; with one repetition, the time of that run. Each comparison is printed as
// one tab-separated line, which scripts/bench gathers into its table:
//   ratio <TAB> measured <TAB> baseline <TAB> measured ms <TAB> baseline ms <TAB> measured / baseline
//   figure <TAB> benchmark <TAB> counter <TAB> value

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace mv {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Without colours: the output is read by scripts as well as by people.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.str();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians_[name] = Taken(r);
      } else if (r.run_type == Run::RT_Iteration) {
        last_[name] = Taken(r);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints the ratio of the two benchmarks' times when both ran.
  void PrintRatio(const std::string& measured, const std::string& baseline) const {
    const Times* x = Find(measured);
    const Times* y = Find(baseline);
    if (x && y && y->milliseconds > 0)
      Line(measured, baseline, x->milliseconds, y->milliseconds);
  }

  // Prints the ratio of two counters (in milliseconds) of one benchmark that times both sides
  // itself.
  void PrintCounterRatio(const std::string& benchmark, const std::string& measured, const std::string& baseline) const {
    const Times* t = Find(benchmark);
    if (!t) return;
    auto x = t->counters.find(measured), y = t->counters.find(baseline);
    if (x != t->counters.end() && y != t->counters.end() && y->second > 0)
      Line(benchmark + " " + measured, benchmark + " " + baseline, x->second, y->second);
  }

  // Prints a counter of a benchmark (a figure that is not a time).
  void PrintFigure(const std::string& benchmark, const std::string& counter) const {
    const Times* t = Find(benchmark);
    if (!t) return;
    if (auto c = t->counters.find(counter); c != t->counters.end())
      std::printf("figure\t%s\t%s\t%.2f\n", benchmark.c_str(), counter.c_str(), c->second);
  }

 private:
  struct Times {
    double milliseconds = 0;
    std::map<std::string, double> counters;
  };

  static Times Taken(const Run& r) {
    Times t;
    t.milliseconds = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                     benchmark::GetTimeUnitMultiplier(r.time_unit);
    for (const auto& [name, counter] : r.counters) t.counters[name] = counter.value;
    return t;
  }

  const Times* Find(const std::string& name) const {
    if (auto m = medians_.find(name); m != medians_.end()) return &m->second;
    if (auto l = last_.find(name); l != last_.end()) return &l->second;
    return nullptr;
  }

  static void Line(const std::string& measured, const std::string& baseline, double x, double y) {
    std::printf("ratio\t%s\t%s\t%.3f\t%.3f\t%.2f\n", measured.c_str(), baseline.c_str(), x, y, x / y);
  }

  std::map<std::string, Times> medians_;
  std::map<std::string, Times> last_;
};

// The body of every benchmark program's main: runs the benchmarks the command line selects with
// a RatioReporter, then lets `compare` print the program's comparisons from it.
template <class Compare>
int RunBenchmarks(int argc, char** argv, Compare compare) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  compare(std::as_const(reporter));
  benchmark::Shutdown();
  return 0;
}

}  // namespace mv
