// The window's scale at --scale 2: a 320x200 mode's double-scanned raster with its border
// (328x414) to 656x497, every row new, looked up in one palette.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/indexed_picture.h"
#include "host/sharp_scaler.h"

namespace {

void BM_ScaleWholeFrame(benchmark::State& state) {
  IndexedPicture picture;
  picture.width = 328;
  picture.height = 414;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(static_cast<uint8_t>(x * 7 + y / 2 * 13));
  }
  for (unsigned i = 0; i < 256; ++i) picture.palettes.push_back(i * 0x010203u & 0xFFFFFF);
  picture.rowPalettes.assign(414, 0);
  SharpScaler scaler;
  scaler.Configure(328, 414, 656, 497, state.range(0) != 0);
  std::vector<uint32_t> out(656 * 497);
  for (auto _ : state) {
    scaler.Scale(picture.View(), nullptr, out.data(), 656);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ScaleWholeFrame)->Arg(0)->Arg(1)->ArgName("nearest")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
