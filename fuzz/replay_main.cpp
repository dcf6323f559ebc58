// SPDX-License-Identifier: MIT
// Runs a fuzz target's input function on each file named on the command
// line, so an input found by the fuzzer replays with any compiler. libFuzzer
// interrupts its targets with a timer signal for its timeout; the replay does
// the same, densely and several rounds over, so a target whose harness fails
// on an interrupted system call fails here too. "--mutants N" first replays,
// once each, N mutants of every file made by the target's own mutator, so
// that the mutator and what it makes are checked in every build.
#include <signal.h>
#include <sys/time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                                                     std::size_t max_size, unsigned seed);

namespace {

constexpr int kRounds = 20;

// A no-op handler without SA_RESTART: slow system calls then fail with EINTR.
void InterruptEveryFewMicroseconds() {
  struct sigaction action {};
  action.sa_handler = [](int) {};
  sigaction(SIGALRM, &action, nullptr);
  const itimerval every{{0, 20}, {0, 20}};
  setitimer(ITIMER_REAL, &every, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  InterruptEveryFewMicroseconds();
  int first = 1, mutants = 0;
  if (argc > 2 && std::strcmp(argv[1], "--mutants") == 0) {
    mutants = std::atoi(argv[2]);
    first = 3;
    if (!LLVMFuzzerCustomMutator) {
      std::fprintf(stderr, "this target has no mutator of its own\n");
      return 1;
    }
  }
  for (int i = first; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (int m = 0; m < mutants; ++m) {
      std::vector<std::uint8_t> mutant = bytes;
      mutant.resize(LLVMFuzzerCustomMutator(mutant.data(), mutant.size(), mutant.size(), static_cast<unsigned>(m)));
      LLVMFuzzerTestOneInput(mutant.data(), mutant.size());
    }
    for (int round = 0; round < (mutants ? 1 : kRounds); ++round) LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    std::printf("%s: ok\n", argv[i]);
  }
  return 0;
}
