/*
 * Checks a picture scaler against a 4x3 indexed picture whose pixels have known colours. Indexed
 * gives the scaler its input, and Source gives the same colours as plain values to compare with.
 * Scaled sets up a new scaler for each call, so no state carries over between cases. The test of
 * changed rows instead keeps one scaler and one output buffer over three calls.
 */
#include "host/sharp_scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The factor is 16 times an odd number, so the 256 indices keep 256 different colours even after
// the mask cuts the product to 24 bits.
uint32_t Colour(unsigned index) { return 0x102030u * (index + 1) & 0xFFFFFF; }

// A 4x3 picture of distinct colours: index i is pixel i, in one palette of Colour(i).
IndexedPicture Indexed() {
  IndexedPicture p;
  p.width = 4;
  p.height = 3;
  for (uint8_t i = 0; i < 12; ++i) p.pixels.push_back(i);
  for (unsigned i = 0; i < 256; ++i) p.palettes.push_back(Colour(i));
  p.rowPalettes.assign(3, 0);
  return p;
}

// The same picture's colours, row after row.
std::vector<uint32_t> Source() {
  std::vector<uint32_t> s(12);
  for (uint32_t i = 0; i < 12; ++i) s[i] = Colour(i);
  return s;
}

// A pitch of 0 means rows packed at the output width. The buffer starts as 0xDEADBEEF, which no
// 24-bit colour equals, so a pixel left unwritten can be told apart.
std::vector<uint32_t> Scaled(const IndexedPicture& picture, int width, int height, bool nearest, int pitch = 0) {
  if (pitch == 0) pitch = width;
  SharpScaler scaler;
  scaler.Configure(picture.width, picture.height, width, height, nearest);
  std::vector<uint32_t> out(static_cast<size_t>(pitch) * height, 0xDEADBEEF);
  scaler.Scale(picture.View(), nullptr, out.data(), pitch);
  return out;
}

std::vector<uint32_t> Scaled(int width, int height, bool nearest, int pitch = 0) {
  return Scaled(Indexed(), width, height, nearest, pitch);
}

TEST(SharpScaler, WholeMultiplesAreBlocksOfTheSourcePixels) {
  const std::vector<uint32_t> source = Source();
  for (const bool nearest : {true, false}) {
    const std::vector<uint32_t> out = Scaled(12, 6, nearest);  // 3x across, 2x down
    for (int y = 0; y < 6; ++y) {
      // Output pixel (7, 3) must come from source column 7 / 3 = 2 and row 3 / 2 = 1, which is
      // index 6.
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
            // The last row and column have no neighbour beyond them, so both are clamped: x = 5
            // gives sx = 20 / 6 = 3, and sx + 1 is held at 3.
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

TEST(SharpScaler, OnlyRowsThatChangedAreScaledAgain) {
  SharpScaler scaler;
  scaler.Configure(4, 3, 8, 6, false);
  IndexedPicture picture = Indexed();
  std::vector<uint32_t> out(48, 0);
  EXPECT_EQ(scaler.Scale(picture.View(), nullptr, out.data(), 8).last, 6);
  picture.pixels[4 * 1 + 2] = 200;  // one pixel of the middle row
  // Refilling the buffer lets the next call show which rows it wrote.
  std::fill(out.begin(), out.end(), 0xDEADBEEF);
  const std::vector<bool> middle{false, true, false};
  const SharpScaler::Rows rows = scaler.Scale(picture.View(), &middle, out.data(), 8);
  // At 2x down, source row 1 covers output rows 2 and 3; last is one past the end.
  EXPECT_EQ(rows.first, 2);
  EXPECT_EQ(rows.last, 4);
  EXPECT_EQ(out[0], 0xDEADBEEFu) << "unchanged rows are left alone";
  EXPECT_EQ(out[6 * 8 - 1], 0xDEADBEEFu);
  EXPECT_EQ(out[2 * 8 + 4], Colour(200));
  const std::vector<bool> none(3, false);
  EXPECT_EQ(scaler.Scale(picture.View(), &none, out.data(), 8).last, 0);
}

TEST(SharpScaler, EachRowIsShownInItsOwnColours) {
  // Rows 0 and 1 hold the same indices (a double-scanned line) but row 1 was scanned after a
  // DAC change; row 2 repeats row 1 in its colours.
  IndexedPicture picture;
  picture.width = 4;
  picture.height = 3;
  picture.pixels = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
  for (unsigned i = 0; i < 256; ++i) picture.palettes.push_back(Colour(i));
  // The second palette holds the complements of the first and follows it directly, so its colour i
  // sits at 256 + i.
  for (unsigned i = 0; i < 256; ++i) picture.palettes.push_back(Colour(i) ^ 0xFFFFFF);
  picture.rowPalettes = {0, 1, 1};
  for (const bool nearest : {true, false}) {
    const std::vector<uint32_t> out = Scaled(picture, 8, 6, nearest);
    for (int y = 0; y < 6; ++y) {
      // Output rows 0 and 1 show source row 0, the other four show rows 1 and 2. Reusing row 0's
      // result for row 1 because their indices match would fail here.
      const uint32_t flip = y < 2 ? 0 : 0xFFFFFF;
      for (int x = 0; x < 8; ++x) EXPECT_EQ(out[y * 8 + x], Colour(1 + x / 2) ^ flip) << x << "," << y << " " << nearest;
    }
  }
}

}  // namespace
