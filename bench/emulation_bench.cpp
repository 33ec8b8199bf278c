// Headless emulation speed: virtual seconds per wall second while the show busy-waits on
// the status register to flip pages, with and without the frames' pixels drawn.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/machine.h"
#include "video/video_modes.h"

namespace {

constexpr int kFrames = 700;  // ten seconds of 70 Hz display

void FlipPages() {
  SetMode320x200();
  for (int i = 0; i < kFrames; ++i) ShowPage(static_cast<uint16_t>(i % 2 ? 16000 : 0));
}

class BenchHost : public MachineHost {
 public:
  explicit BenchHost(bool drawPixels) : pixels(drawPixels) {}
  void OnFrame(const Frame& frame) override { benchmark::DoNotOptimize(frame.image); }
  bool WantsPixels() const override { return pixels; }
  bool pixels;
};

void BM_PageFlipBusyWait(benchmark::State& state) {
  BenchHost host(state.range(0) != 0);
  MachineConfig config;
  config.host = &host;
  double virtualSeconds = 0;
  double wallSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    VideoStartup();
    RunProgram(config, FlipPages);
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    virtualSeconds += static_cast<double>(MachineNowNs()) / 1e9;
  }
  state.counters["virtual_s_per_wall_s"] = virtualSeconds / wallSeconds;
}
BENCHMARK(BM_PageFlipBusyWait)->Arg(0)->Arg(1)->ArgName("pixels")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
