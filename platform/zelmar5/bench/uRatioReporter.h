#pragma once
// A console reporter for the benchmark programs that keeps each run's time, so a program can
// print how a measured operation compares with its hand-written baseline after the table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace mv {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints "measured / baseline: ratio" when both ran.
  void PrintRatio(const char* measured, const char* baseline) const {
    auto x = times_.find(measured), y = times_.find(baseline);
    if (x != times_.end() && y != times_.end() && y->second > 0)
      std::printf("%s / %s: %.2f\n", measured, baseline, x->second / y->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace mv
