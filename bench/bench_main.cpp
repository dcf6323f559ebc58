// SPDX-License-Identifier: MIT
// The benchmark program: Google Benchmark's console output, then the ratio
// of each compared benchmark to its yardstick.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/ratios.h"

namespace {

std::vector<std::pair<std::string, std::string>>& Comparisons() {
  static std::vector<std::pair<std::string, std::string>> comparisons;
  return comparisons;
}

// Keeps each benchmark's seconds per iteration, its median over repetitions
// where there are several (else its one run), and its coefficient of
// variation over them.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.iterations == 0 || run.error_occurred) continue;
      const std::string name = run.run_name.str();
      if (run.run_type != Run::RT_Aggregate) seconds_[name] = run.real_accumulated_time / run.iterations;
      else if (run.aggregate_name == "median") medians_[name] = run.real_accumulated_time / run.iterations;
      else if (run.aggregate_name == "cv") variations_[name] = run.real_accumulated_time;
    }
  }

  // The spread is the two coefficients of variation combined: how far the
  // ratio may move between runs on this machine at this load.
  void PrintRatios() const {
    bool header = false;
    for (const auto& [name, yardstick] : Comparisons()) {
      const double* a = Seconds(name);
      const double* b = Seconds(yardstick);
      if (!a || !b) continue;
      if (!header) std::printf("\n%-44s %-28s %8s %8s\n", "benchmark", "against", "ratio", "spread");
      header = true;
      std::printf("%-44s %-28s %7.2fx", name.c_str(), yardstick.c_str(), *a / *b);
      const auto cv_a = variations_.find(name), cv_b = variations_.find(yardstick);
      if (cv_a != variations_.end() && cv_b != variations_.end())
        std::printf(" %6.1f %%", 100 * std::hypot(cv_a->second, cv_b->second));
      std::printf("\n");
    }
  }

 private:
  const double* Seconds(const std::string& name) const {
    for (const auto* table : {&medians_, &seconds_}) {
      const auto it = table->find(name);
      if (it != table->end()) return &it->second;
    }
    return nullptr;
  }
  std::map<std::string, double> medians_, seconds_, variations_;
};

// Unless told otherwise, every benchmark runs five times, the runs of all
// benchmarks shuffled together, so that a change in the machine's load
// falls on a benchmark and its yardstick alike, and the ratios are of medians.
std::vector<char*> WithDefaultRepetitions(int argc, char** argv) {
  static char repetitions[] = "--benchmark_repetitions=5";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  std::vector<char*> args(argv, argv + argc);
  bool told = false;
  for (int i = 1; i < argc; ++i) told = told || std::string_view(argv[i]).starts_with("--benchmark_repetitions");
  if (!told) args.insert(args.begin() + 1, {repetitions, interleaving, aggregates});
  args.push_back(nullptr);
  return args;
}

}  // namespace

bool CompareWith(const std::string& name, const std::string& yardstick) {
  Comparisons().emplace_back(name, yardstick);
  return true;
}

int main(int argc, char** argv) {
  std::vector<char*> args = WithDefaultRepetitions(argc, argv);
  int count = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
