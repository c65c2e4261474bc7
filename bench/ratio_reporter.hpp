// Console output for benchmarks that race our code against a baseline in the
// same run: after the usual table it prints "ours vs baseline" time ratios.
//
//   int main(int argc, char** argv) {
//     return bench::run_with_ratios(argc, argv, {{"BM_OurRead", "BM_NlohmannParse"}});
//   }
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

// Each pair is (ours, baseline); a ratio above 1 means ours is faster.
inline int run_with_ratios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-48s %-40s %s\n", "ours", "baseline", "speed-up (baseline time / ours)");
  for (const auto& [ours, base] : pairs) {
    const auto a = reporter.times().find(ours);
    const auto b = reporter.times().find(base);
    if (a == reporter.times().end() || b == reporter.times().end() || a->second <= 0) continue;
    std::printf("%-48s %-40s %.2fx\n", ours.c_str(), base.c_str(), b->second / a->second);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
