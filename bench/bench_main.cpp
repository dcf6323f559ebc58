// SPDX-License-Identifier: MIT
// The benchmark program: Google Benchmark's console output, then the ratio
// of each compared benchmark to its yardstick.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "bench/ratios.h"

namespace {

std::vector<std::pair<std::string, std::string>>& Comparisons() {
  static std::vector<std::pair<std::string, std::string>> comparisons;
  return comparisons;
}

// Keeps each benchmark's seconds per iteration: its median over repetitions
// where there are several, else its one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.iterations == 0 || run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string name = run.run_name.str();
      (median ? medians_ : seconds_)[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
  }

  void PrintRatios() const {
    bool header = false;
    for (const auto& [name, yardstick] : Comparisons()) {
      const double* a = Seconds(name);
      const double* b = Seconds(yardstick);
      if (!a || !b) continue;
      if (!header) std::printf("\n%-44s %-28s %8s\n", "benchmark", "against", "ratio");
      header = true;
      std::printf("%-44s %-28s %7.2fx\n", name.c_str(), yardstick.c_str(), *a / *b);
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
  std::map<std::string, double> medians_, seconds_;
};

}  // namespace

bool CompareWith(const std::string& name, const std::string& yardstick) {
  Comparisons().emplace_back(name, yardstick);
  return true;
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
