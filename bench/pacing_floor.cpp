// Wakes at a steady rate and does nothing else, as a paced program does between its frames or
// its ticks: what waking alone costs of a core on this machine, a floor under the window's
// figures and the DOS emulator's alike. Given a canvas size, each wake also stores every pixel
// of a canvas that size once, a new colour each time: the least that a window whose whole
// picture changed must do, before it looks anything up or scales it.
// Usage: pacing_floor HZ SECONDS [WIDTHxHEIGHT]   (prints the share of one core, 0 to 1)
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

uint64_t Now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(t.tv_nsec);
}

timespec At(uint64_t ns) {
  return timespec{static_cast<time_t>(ns / 1'000'000'000u), static_cast<long>(ns % 1'000'000'000u)};
}

// "WIDTHxHEIGHT", each 1 to 8192; 0 pixels when absent, -1 when malformed.
long CanvasPixels(int argc, char** argv) {
  if (argc < 4) return 0;
  int width = 0;
  int height = 0;
  char end = 0;
  if (std::sscanf(argv[3], "%dx%d%c", &width, &height, &end) != 2) return -1;
  if (width < 1 || width > 8192 || height < 1 || height > 8192) return -1;
  return static_cast<long>(width) * height;
}

void Store(std::vector<uint32_t>& canvas, uint32_t colour) {
  for (uint32_t& pixel : canvas) pixel = colour;
  // The canvas is read by no one here: the stores must still be made.
  asm volatile("" : : "r"(canvas.data()) : "memory");
}

}  // namespace

int main(int argc, char** argv) {
  const double hz = argc == 3 || argc == 4 ? std::atof(argv[1]) : 0;
  const double seconds = argc == 3 || argc == 4 ? std::atof(argv[2]) : 0;
  const long pixels = CanvasPixels(argc, argv);
  if (!(hz > 0 && hz <= 100'000 && seconds > 0 && seconds <= 3600) || pixels < 0) {
    std::fprintf(stderr, "usage: pacing_floor HZ SECONDS [WIDTHxHEIGHT] (at most 100000 Hz, 3600 s, 8192x8192)\n");
    return 2;
  }
  std::vector<uint32_t> canvas(static_cast<size_t>(pixels), 0);
  const auto periodNs = static_cast<uint64_t>(std::llround(1e9 / hz));
  const auto wakes = static_cast<uint64_t>(std::llround(seconds * hz));
  const uint64_t cpuStart = Now(CLOCK_PROCESS_CPUTIME_ID);
  const uint64_t wallStart = Now(CLOCK_MONOTONIC);
  for (uint64_t n = 1; n <= wakes; ++n) {
    const timespec next = At(wallStart + n * periodNs);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
    }
    if (!canvas.empty()) Store(canvas, static_cast<uint32_t>(n) & 0xFFFFFF);
  }
  const double cpu = static_cast<double>(Now(CLOCK_PROCESS_CPUTIME_ID) - cpuStart);
  const double wall = static_cast<double>(Now(CLOCK_MONOTONIC) - wallStart);
  std::printf("%.5f\n", cpu / wall);
  return 0;
}
