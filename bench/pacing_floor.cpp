// Wakes at a steady rate and does nothing else, as a paced program does between its frames or
// its ticks: what waking alone costs of a core on this machine, a floor under the window's
// figures and the DOS emulator's alike.
// Usage: pacing_floor HZ SECONDS   (prints the share of one core, 0 to 1)
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

uint64_t Now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(t.tv_nsec);
}

timespec At(uint64_t ns) {
  return timespec{static_cast<time_t>(ns / 1'000'000'000u), static_cast<long>(ns % 1'000'000'000u)};
}

}  // namespace

int main(int argc, char** argv) {
  const double hz = argc == 3 ? std::atof(argv[1]) : 0;
  const double seconds = argc == 3 ? std::atof(argv[2]) : 0;
  if (!(hz > 0 && hz <= 100'000 && seconds > 0 && seconds <= 3600)) {
    std::fprintf(stderr, "usage: pacing_floor HZ SECONDS (at most 100000 Hz and 3600 s)\n");
    return 2;
  }
  const auto periodNs = static_cast<uint64_t>(std::llround(1e9 / hz));
  const auto wakes = static_cast<uint64_t>(std::llround(seconds * hz));
  const uint64_t cpuStart = Now(CLOCK_PROCESS_CPUTIME_ID);
  const uint64_t wallStart = Now(CLOCK_MONOTONIC);
  for (uint64_t n = 1; n <= wakes; ++n) {
    const timespec next = At(wallStart + n * periodNs);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
    }
  }
  const double cpu = static_cast<double>(Now(CLOCK_PROCESS_CPUTIME_ID) - cpuStart);
  const double wall = static_cast<double>(Now(CLOCK_MONOTONIC) - wallStart);
  std::printf("%.5f\n", cpu / wall);
  return 0;
}
