#include "host/sharp_scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 4x3 picture of distinct colours.
std::vector<uint32_t> Source() {
  std::vector<uint32_t> s(12);
  for (uint32_t i = 0; i < 12; ++i) s[i] = 0x102030u * (i + 1) & 0xFFFFFF;
  return s;
}

std::vector<uint32_t> Scaled(int width, int height, bool nearest, int pitch = 0) {
  if (pitch == 0) pitch = width;
  SharpScaler scaler;
  scaler.Configure(4, 3, width, height, nearest);
  std::vector<uint32_t> out(static_cast<size_t>(pitch) * height, 0xDEADBEEF);
  scaler.Scale(Source().data(), out.data(), pitch);
  return out;
}

TEST(SharpScaler, WholeMultiplesAreBlocksOfTheSourcePixels) {
  const std::vector<uint32_t> source = Source();
  for (const bool nearest : {true, false}) {
    const std::vector<uint32_t> out = Scaled(12, 6, nearest);  // 3x across, 2x down
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 12; ++x) EXPECT_EQ(out[y * 12 + x], source[(y / 2) * 4 + x / 3]) << x << "," << y << " " << nearest;
    }
  }
}

TEST(SharpScaler, FractionalScalesBlendOnlyNeighboursAtTheirEdges) {
  const std::vector<uint32_t> source = Source();
  const std::vector<uint32_t> out = Scaled(6, 5, false, 8);  // 1.5x across, 1.67x down, pitch wider than a row
  int exact = 0;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      const uint32_t p = out[y * 8 + x];
      bool fromSource = false;
      for (uint32_t s : source) fromSource |= p == s;
      exact += fromSource;
      // Every channel lies within the range of the source pixels around that spot.
      const int sx = x * 4 / 6;
      const int sy = y * 3 / 5;
      for (int shift : {0, 8, 16}) {
        int low = 255;
        int high = 0;
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) {
            const uint32_t s = source[std::min(sy + dy, 2) * 4 + std::min(sx + dx, 3)];
            low = std::min<int>(low, s >> shift & 0xFF);
            high = std::max<int>(high, s >> shift & 0xFF);
          }
        }
        EXPECT_GE(static_cast<int>(p >> shift & 0xFF), low) << x << "," << y;
        EXPECT_LE(static_cast<int>(p >> shift & 0xFF), high) << x << "," << y;
      }
    }
    EXPECT_EQ(out[y * 8 + 6], 0xDEADBEEFu) << "nothing past the row";
  }
  EXPECT_GE(exact, 6) << "the inside of each source pixel stays its own colour";
}

}  // namespace
