// Runs a fuzz target's input function on each file named on the command
// line, so an input found by the fuzzer replays with any compiler. libFuzzer
// interrupts its targets with a timer signal for its timeout; the replay does
// the same, densely and several rounds over, so a target whose harness fails
// on an interrupted system call fails here too.
#include <signal.h>
#include <sys/time.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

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
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    for (int round = 0; round < kRounds; ++round) LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    std::printf("%s: ok\n", argv[i]);
  }
  return 0;
}
