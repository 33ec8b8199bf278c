#include "host/sharp_scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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

std::vector<uint32_t> Scaled(const IndexedPicture& picture, int width, int height, bool nearest, int pitch = 0) {
  if (pitch == 0) pitch = width;
  SharpScaler scaler;
  scaler.Configure(picture.width, picture.height, width, height, nearest);
  std::vector<uint32_t> out(static_cast<size_t>(pitch) * height, 0xDEADBEEF);
  scaler.Scale(picture, nullptr, out.data(), pitch);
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

// A frame whose raster and colours are the picture's own buffers.
Frame FrameOf(const IndexedPicture& p) {
  Frame f;
  f.rasterWidth = p.width;
  f.rasterHeight = p.height;
  f.rasterStride = p.width;
  f.raster = p.pixels.data();
  f.palettes = p.palettes.data();
  f.paletteCount = static_cast<int>(p.palettes.size() / 256);
  f.linePalettes = p.rowPalettes.data();
  return f;
}

TEST(SharpScaler, OnlyRowsThatChangedAreScaledAgain) {
  SharpScaler scaler;
  scaler.Configure(4, 3, 8, 6, false);
  IndexedPicture kept;
  std::vector<bool> changed;
  kept.Update(FrameOf(Indexed()), &changed);
  EXPECT_EQ(changed, std::vector<bool>(3, true)) << "a first picture is new everywhere";
  std::vector<uint32_t> out(48, 0);
  EXPECT_EQ(scaler.Scale(kept, &changed, out.data(), 8).last, 6);

  IndexedPicture after = Indexed();
  after.pixels[4 * 1 + 2] = 200;  // one pixel of the middle row
  kept.Update(FrameOf(after), &changed);
  EXPECT_EQ(changed, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(kept.pixels, after.pixels);
  std::fill(out.begin(), out.end(), 0xDEADBEEF);
  const SharpScaler::Rows rows = scaler.Scale(kept, &changed, out.data(), 8);
  EXPECT_EQ(rows.first, 2);
  EXPECT_EQ(rows.last, 4);
  EXPECT_EQ(out[0], 0xDEADBEEFu) << "unchanged rows are left alone";
  EXPECT_EQ(out[2 * 8 + 4], Colour(200));
  kept.Update(FrameOf(after), &changed);
  EXPECT_EQ(changed, std::vector<bool>(3, false));
  std::vector<uint32_t> same(48, 0);
  EXPECT_EQ(scaler.Scale(kept, &changed, same.data(), 8).last, 0);

  // The same indices in other colours: the rows that use the new palette change, even when
  // the new palette holds the old colours under another number.
  IndexedPicture recoloured = after;
  recoloured.palettes.insert(recoloured.palettes.end(), after.palettes.begin(), after.palettes.end());
  recoloured.rowPalettes = {1, 1, 1};
  kept.Update(FrameOf(recoloured), &changed);
  EXPECT_EQ(changed, std::vector<bool>(3, false)) << "the same colours";
  recoloured.palettes[256 + 8] = 0x0000FF;  // index 8, in the last row
  kept.Update(FrameOf(recoloured), &changed);
  EXPECT_EQ(changed, (std::vector<bool>{false, false, true}));
  std::fill(out.begin(), out.end(), 0xDEADBEEF);
  const SharpScaler::Rows recolouredRows = scaler.Scale(kept, &changed, out.data(), 8);
  EXPECT_EQ(recolouredRows.first, 4);
  EXPECT_EQ(recolouredRows.last, 6);
  EXPECT_EQ(out[4 * 8], 0x0000FFu);

  IndexedPicture wider = Indexed();
  wider.width = 3;
  wider.height = 4;
  wider.rowPalettes.assign(4, 0);
  kept.Update(FrameOf(wider), &changed);
  EXPECT_EQ(changed, std::vector<bool>(4, true)) << "a new size is new everywhere";
}

TEST(SharpScaler, EachRowIsShownInItsOwnColours) {
  // Rows 0 and 1 hold the same indices (a double-scanned line) but row 1 was scanned after a
  // DAC change; row 2 repeats row 1 in its colours.
  IndexedPicture picture;
  picture.width = 4;
  picture.height = 3;
  picture.pixels = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
  for (unsigned i = 0; i < 256; ++i) picture.palettes.push_back(Colour(i));
  for (unsigned i = 0; i < 256; ++i) picture.palettes.push_back(Colour(i) ^ 0xFFFFFF);
  picture.rowPalettes = {0, 1, 1};
  for (const bool nearest : {true, false}) {
    const std::vector<uint32_t> out = Scaled(picture, 8, 6, nearest);
    for (int y = 0; y < 6; ++y) {
      const uint32_t flip = y < 2 ? 0 : 0xFFFFFF;
      for (int x = 0; x < 8; ++x) EXPECT_EQ(out[y * 8 + x], Colour(1 + x / 2) ^ flip) << x << "," << y << " " << nearest;
    }
  }
}

}  // namespace
