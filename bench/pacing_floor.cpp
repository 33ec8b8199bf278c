// Wakes at a steady rate and does nothing else, as a paced program does between its frames or
// its ticks: what waking alone costs of a core on this machine, a floor under the window's
// figures and the DOS emulator's alike. Given a canvas size, each wake also stores every pixel
// of a canvas that size once, a new colour each time: the least that a window whose whole
// picture changed must do, before it looks anything up or scales it. With "shown" as well, the
// canvas is the window's own on the X display (as the player keeps it there) and each wake
// waits for the server to have read the last one and then shows it whole: the least such a
// window costs, its showing included.
// Usage: pacing_floor HZ SECONDS [WIDTHxHEIGHT [shown]]   (prints the share of one core, 0 to 1)
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>
#include <vector>

#include "host/common/whole_factor_rows.h"
#include "host/window/window_painter.h"
#ifdef PACING_FLOOR_SHOWS
#include "host/window/x11_canvas.h"
#endif

namespace {

uint64_t Now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(t.tv_nsec);
}

timespec At(uint64_t ns) {
  return timespec{static_cast<time_t>(ns / 1'000'000'000u), static_cast<long>(ns % 1'000'000'000u)};
}

// "WIDTHxHEIGHT", each 1 to 8192, into width and height; false when malformed.
bool CanvasSize(const char* text, int* width, int* height) {
  char end = 0;
  if (std::sscanf(text, "%dx%d%c", width, height, &end) != 2) return false;
  return *width >= 1 && *width <= 8192 && *height >= 1 && *height <= 8192;
}

// Where the pixels are stored: a buffer of our own, or the window's canvas on the display.
class Target {
 public:
  virtual ~Target() = default;
  virtual Canvas Pixels() = 0;
  virtual void BeforeStoring() {}
  virtual void AfterStoring() {}
};

class OwnBuffer : public Target {
 public:
  OwnBuffer(int width, int height) : pixels(static_cast<size_t>(width) * static_cast<size_t>(height)), w(width), h(height) {}
  Canvas Pixels() override { return Canvas{pixels.data(), w, h, w}; }

 private:
  std::vector<uint32_t> pixels;
  int w;
  int h;
};

#ifdef PACING_FLOOR_SHOWS
class ShownCanvas : public Target {
 public:
  // Null canvas pixels where no window with a canvas of its own could be opened.
  ShownCanvas(int width, int height) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    window = SDL_CreateWindow("pacing_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
    if (window != nullptr) x11 = X11Canvas::Open(window);
    if (x11 != nullptr) canvas = x11->Fit();
  }
  ~ShownCanvas() override {
    x11.reset();
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  Canvas Pixels() override { return canvas; }
  void BeforeStoring() override { x11->WaitShown(100); }
  void AfterStoring() override { x11->Show(PictureRect{0, 0, canvas.width, canvas.height}); }

 private:
  SDL_Window* window = nullptr;
  std::unique_ptr<X11Canvas> x11;
  Canvas canvas;
};
#endif

// Row by row, as the player stores its rows (around the cache where a row allows).
void Store(const Canvas& canvas, std::vector<uint32_t>& row, uint32_t colour) {
  row.assign(static_cast<size_t>(canvas.width), colour);
  for (int y = 0; y < canvas.height; ++y) WidenRow(row.data(), canvas.width, 1, canvas.pixels + static_cast<ptrdiff_t>(y) * canvas.pitch);
  FinishRows();
  // The canvas may be read by no one here: the stores must still be made.
  asm volatile("" : : "r"(canvas.pixels) : "memory");
}

}  // namespace

int main(int argc, char** argv) {
  const double hz = argc >= 3 && argc <= 5 ? std::atof(argv[1]) : 0;
  const double seconds = argc >= 3 && argc <= 5 ? std::atof(argv[2]) : 0;
  int width = 0;
  int height = 0;
  const bool sized = argc < 4 || CanvasSize(argv[3], &width, &height);
  const bool shown = argc == 5 && std::string_view(argv[4]) == "shown";
  if (!(hz > 0 && hz <= 100'000 && seconds > 0 && seconds <= 3600) || !sized || (argc == 5 && !shown)) {
    std::fprintf(stderr, "usage: pacing_floor HZ SECONDS [WIDTHxHEIGHT [shown]] (at most 100000 Hz, 3600 s, 8192x8192)\n");
    return 2;
  }
  std::unique_ptr<Target> target;
  if (shown) {
#ifdef PACING_FLOOR_SHOWS
    target = std::make_unique<ShownCanvas>(width, height);
#endif
    if (target == nullptr || target->Pixels().pixels == nullptr) {
      std::fprintf(stderr, "pacing_floor: no window with a shared-memory canvas on this display\n");
      return 1;
    }
  } else if (width > 0) {
    target = std::make_unique<OwnBuffer>(width, height);
  }
  std::vector<uint32_t> row;
  const auto periodNs = static_cast<uint64_t>(std::llround(1e9 / hz));
  const auto wakes = static_cast<uint64_t>(std::llround(seconds * hz));
  const uint64_t cpuStart = Now(CLOCK_PROCESS_CPUTIME_ID);
  const uint64_t wallStart = Now(CLOCK_MONOTONIC);
  for (uint64_t n = 1; n <= wakes; ++n) {
    const timespec next = At(wallStart + n * periodNs);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
    }
    if (target == nullptr) continue;
    target->BeforeStoring();
    Store(target->Pixels(), row, static_cast<uint32_t>(n) & 0xFFFFFF);
    target->AfterStoring();
  }
  const double cpu = static_cast<double>(Now(CLOCK_PROCESS_CPUTIME_ID) - cpuStart);
  const double wall = static_cast<double>(Now(CLOCK_MONOTONIC) - wallStart);
  std::printf("%.5f\n", cpu / wall);
  return 0;
}
