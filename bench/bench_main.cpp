// SPDX-License-Identifier: MIT
// The benchmark program: Google Benchmark's console output, then the ratio
// of each compared benchmark to its yardstick.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// Keeps each benchmark's seconds per iteration: its median over repetitions
// where there are several (else its one run), its fastest run, and its
// coefficient of variation. The console shows only the summaries of a
// repeated benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) shown.push_back(run);
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    for (const Run& run : runs) {
      if (run.iterations == 0 || run.error_occurred) continue;
      const std::string name = run.run_name.str();
      const double seconds = run.real_accumulated_time / run.iterations;
      if (run.run_type != Run::RT_Aggregate) {
        const auto [best, first] = fastest_.emplace(name, seconds);
        if (!first) best->second = std::min(best->second, seconds);
      } else if (run.aggregate_name == "median") {
        medians_[name] = seconds;
      } else if (run.aggregate_name == "cv") {
        variations_[name] = run.real_accumulated_time;
      }
    }
  }

  // Two ratios: of the medians, and of the fastest runs, which other work
  // on the machine can only slow down. The spread is the two coefficients of
  // variation combined: how far a ratio may move between runs at this load.
  void PrintRatios() const {
    bool header = false;
    for (const auto& [name, yardstick] : Comparisons()) {
      const double* a = Find(medians_, name);
      const double* b = Find(medians_, yardstick);
      const double* best_a = Find(fastest_, name);
      const double* best_b = Find(fastest_, yardstick);
      if (!best_a || !best_b) continue;
      if (!header) std::printf("\n%-44s %-28s %8s %8s %8s\n", "benchmark", "against", "median", "fastest", "spread");
      header = true;
      std::printf("%-44s %-28s ", name.c_str(), yardstick.c_str());
      if (a && b) std::printf("%7.2fx ", *a / *b);
      else std::printf("%8s ", "");
      std::printf("%7.2fx", *best_a / *best_b);
      const double* cv_a = Find(variations_, name);
      const double* cv_b = Find(variations_, yardstick);
      if (cv_a && cv_b) std::printf(" %6.1f %%", 100 * std::hypot(*cv_a, *cv_b));
      std::printf("\n");
    }
  }

 private:
  static const double* Find(const std::map<std::string, double>& table, const std::string& name) {
    const auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
  }
  std::map<std::string, double> medians_, fastest_, variations_;
};

// Unless told otherwise, every benchmark runs five times, the runs of all
// benchmarks shuffled together, so that a change in the machine's load
// falls on a benchmark and its yardstick alike, and the ratios are of medians.
std::vector<char*> WithDefaultRepetitions(int argc, char** argv) {
  static char repetitions[] = "--benchmark_repetitions=5";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  bool told = false;
  for (int i = 1; i < argc; ++i) told = told || std::string_view(argv[i]).starts_with("--benchmark_repetitions");
  if (!told) args.insert(args.begin() + 1, {repetitions, interleaving});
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
