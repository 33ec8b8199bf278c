// The window's scale at --scale 2: a 320x200 mode's double-scanned raster with its border
// (328x414) to 656x497, every row new, looked up in one palette. Warm: frames back to back.
// Cold: as the window runs it, each frame right after a 14 ms sleep (the window's pace of
// 70 frames a second), when caches and clocks have gone idle; only the scaling is timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "host/common/indexed_picture.h"
#include "host/common/sharp_scaler.h"

namespace {

constexpr int kWidth = 328;
constexpr int kHeight = 414;
constexpr int kCanvasWidth = 656;
constexpr int kCanvasHeight = 497;

IndexedPicture DoubleScanned() {
  IndexedPicture picture;
  picture.width = kWidth;
  picture.height = kHeight;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(static_cast<uint8_t>(x * 7 + y / 2 * 13));
  }
  for (unsigned i = 0; i < 256; ++i) picture.palettes.push_back(i * 0x010203u & 0xFFFFFF);
  picture.rowPalettes.assign(kHeight, 0);
  return picture;
}

void BM_ScaleWholeFrame(benchmark::State& state) {
  const IndexedPicture picture = DoubleScanned();
  SharpScaler scaler;
  scaler.Configure(kWidth, kHeight, kCanvasWidth, kCanvasHeight, state.range(0) != 0);
  std::vector<uint32_t> out(kCanvasWidth * kCanvasHeight);
  for (auto _ : state) {
    scaler.Scale(picture.View(), nullptr, out.data(), kCanvasWidth);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ScaleWholeFrame)->Arg(0)->Arg(1)->ArgName("nearest")->Unit(benchmark::kMicrosecond);

void BM_ScaleWholeFrameAfterSleep(benchmark::State& state) {
  const IndexedPicture picture = DoubleScanned();
  SharpScaler scaler;
  scaler.Configure(kWidth, kHeight, kCanvasWidth, kCanvasHeight, state.range(0) != 0);
  std::vector<uint32_t> out(kCanvasWidth * kCanvasHeight);
  std::vector<double> seconds;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(14));
    const auto start = std::chrono::steady_clock::now();
    scaler.Scale(picture.View(), nullptr, out.data(), kCanvasWidth);
    benchmark::DoNotOptimize(out.data());
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.SetIterationTime(seconds.back());
  }
  // The mean counts the frames another process delayed; the median is the usual frame.
  std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
  state.counters["median_us"] = seconds[seconds.size() / 2] * 1e6;
}
BENCHMARK(BM_ScaleWholeFrameAfterSleep)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("nearest")
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
