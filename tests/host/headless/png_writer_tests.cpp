/*
 * Checks the PNG writer by writing small made-up pictures to a scratch directory and decoding them
 * again. Pixels, palette, pixel aspect and scaling are compared with the input, and the DAC's
 * six-bit widening is first pinned by a table so that later tests can use it for their expected
 * colours. The directory's listing is checked as well, so that neither a success nor a failure
 * leaves a stray file. Each test has its own directory and no state is shared between them.
 */
#include "host/headless/png_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "png_file_support.h"
#include "scratch_dir.h"

namespace {

TEST(PngWriterTest, SixBitComponentsWidenByRepeatingTheirTopBits) {
  // The pairs follow v << 2 | v >> 4: 47 gives 188 + 2 = 190, and 63 gives 252 + 3 = 255, so full
  // brightness reaches full white.
  const std::pair<uint8_t, uint8_t> cases[] = {{0, 0}, {1, 4}, {15, 60}, {16, 65}, {32, 130}, {47, 190}, {62, 251}, {63, 255}};
  for (const auto& [six, eight] : cases) EXPECT_EQ(DacTo8Bit(six), eight) << int(six);
  for (uint8_t v = 0; v < 64; ++v) {
    // Shifting back must return the six-bit value, so no two of the 64 levels merge.
    EXPECT_EQ(DacTo8Bit(v) >> 2, v);
    // Zero has no level below it; v - 1 would wrap to 255, outside the DAC's range.
    if (v > 0) {
      EXPECT_GT(DacTo8Bit(v), DacTo8Bit(static_cast<uint8_t>(v - 1)));
    }
  }
}

TEST(PngWriterTest, WritesIndexedPixelsAndTheDacPalette) {
  ScratchDir dir;
  const struct {
    int width;
    int height;
  } sizes[] = {{320, 200}, {7, 3}, {1, 1}, {720, 400}};
  for (const auto& size : sizes) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size.width) * size.height);
    // The i / 5 term keeps the bytes from simply repeating every 256 pixels, so rows that are
    // shifted or swapped show up. The cast wraps the sum to a byte.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 5);
    uint8_t dac[768];
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 11 + i / 3) & 63);
    // The same name in each pass, so from the second size on the writer also replaces a larger or
    // smaller picture.
    const std::string path = dir.Path("shot.png");
    std::string error;
    ASSERT_TRUE(WritePalettePng(path, size.width, size.height, pixels.data(), dac, &error)) << error;

    const DecodedPng png = ReadPng(path);
    ASSERT_TRUE(png.ok) << size.width;
    EXPECT_EQ(png.width, static_cast<png_uint_32>(size.width));
    EXPECT_EQ(png.height, static_cast<png_uint_32>(size.height));
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
    // Fatal, since the loop below indexes all 256 entries.
    ASSERT_EQ(png.palette.size(), 256u);
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(png.palette[i].red, DacTo8Bit(dac[i * 3])) << i;
      EXPECT_EQ(png.palette[i].green, DacTo8Bit(dac[i * 3 + 1])) << i;
      EXPECT_EQ(png.palette[i].blue, DacTo8Bit(dac[i * 3 + 2])) << i;
    }
    EXPECT_EQ(png.pixels, pixels);
    // Nothing but the picture may remain, which also rules out a temporary file left beside it.
    EXPECT_EQ(dir.Names(), std::set<std::string>{"shot.png"});
  }
}

// Each mode's picture fills a 4:3 screen: 320x200 has pixels taller than wide, 320x480 wider.
TEST(PngWriterTest, PixelAspectShowsEveryModeAtFourThree) {
  ScratchDir dir;
  const struct {
    int width;
    int height;
    uint32_t x;
    uint32_t y;
  } cases[] = {{320, 200, 5, 6}, {320, 240, 1, 1}, {320, 480, 2, 1}, {720, 400, 20, 27}, {640, 480, 1, 1}, {7, 3, 4, 7}};
  const uint8_t dac[768] = {};
  for (const auto& c : cases) {
    // The aspect is 4 * height to 3 * width in lowest terms: 320x200 gives 800:960, so 5:6, and
    // 7x3 gives 12:21, so 4:7.
    const PixelAspect aspect = PixelAspectAtFourThree(c.width, c.height);
    EXPECT_EQ(aspect.x, c.x) << c.width << "x" << c.height;
    EXPECT_EQ(aspect.y, c.y) << c.width << "x" << c.height;
    // Cross-multiplied, so the 4:3 shape is tested exactly in integers.
    EXPECT_EQ(static_cast<uint64_t>(c.width) * aspect.x * 3, static_cast<uint64_t>(c.height) * aspect.y * 4);
    const std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height);
    // Scaling repeats pixels equally both ways, so the aspect written must stay the same at 3 as
    // at 1.
    for (const int scale : {1, 3}) {
      std::string error;
      ASSERT_TRUE(WritePalettePng(dir.Path("a.png"), c.width, c.height, pixels.data(), dac, &error, scale)) << error;
      const DecodedPng png = ReadPng(dir.Path("a.png"));
      ASSERT_TRUE(png.ok && png.hasPhys) << c.width << "x" << c.height;
      EXPECT_EQ(png.physX, c.x) << c.width << "x" << c.height << " at " << scale;
      EXPECT_EQ(png.physY, c.y) << c.width << "x" << c.height << " at " << scale;
      // With an unknown unit the two numbers are only a ratio, not a print density.
      EXPECT_EQ(png.physUnit, PNG_RESOLUTION_UNKNOWN);
    }
  }
}

TEST(PngWriterTest, ScaleRepeatsEveryPixelAcrossAndDown) {
  ScratchDir dir;
  constexpr int kWidth = 7;
  constexpr int kHeight = 3;
  uint8_t pixels[kWidth * kHeight];
  // As 37 is odd, the 21 values all differ, so a pixel taken from the wrong place can't match by
  // chance.
  for (int i = 0; i < kWidth * kHeight; ++i) pixels[i] = static_cast<uint8_t>(i * 37 + 1);
  uint8_t dac[768];
  for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 5) & 63);
  for (const int scale : {1, 2, 5, 8}) {
    std::string error;
    ASSERT_TRUE(WritePalettePng(dir.Path("big.png"), kWidth, kHeight, pixels, dac, &error, scale)) << error;
    const DecodedPng png = ReadPng(dir.Path("big.png"));
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, static_cast<png_uint_32>(kWidth * scale));
    ASSERT_EQ(png.height, static_cast<png_uint_32>(kHeight * scale));
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(png.palette.size(), 256u);
    EXPECT_EQ(png.palette[9].green, DacTo8Bit(dac[28]));
    for (png_uint_32 y = 0; y < png.height; ++y) {
      for (png_uint_32 x = 0; x < png.width; ++x) {
        // Integer division maps each block back to its source: at scale 5, pixel (34, 14) comes
        // from column 6 of row 2, which is index 20.
        ASSERT_EQ(png.pixels[y * png.width + x], pixels[(y / scale) * kWidth + x / scale]) << x << "," << y << " at " << scale;
      }
    }
  }
}

TEST(PngWriterTest, ReplacesAnExistingFile) {
  ScratchDir dir;
  dir.Write("shot.png", "not a picture");
  const uint8_t pixels[4] = {0, 1, 2, 255};
  uint8_t dac[768] = {};
  // Only the last entry's red is set, so pixel value 255 and the end of the palette are both
  // tested.
  dac[255 * 3] = 63;
  std::string error;
  ASSERT_TRUE(WritePalettePng(dir.Path("shot.png"), 2, 2, pixels, dac, &error)) << error;
  const DecodedPng png = ReadPng(dir.Path("shot.png"));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.pixels, std::vector<uint8_t>(pixels, pixels + 4));
  EXPECT_EQ(png.palette[255].red, 255);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"shot.png"});
}

TEST(PngWriterTest, FailsWithoutLeavingAFile) {
  ScratchDir dir;
  // A directory in the target's place makes the write fail although its parent exists.
  std::filesystem::create_directory(dir.Path("sub"));
  const uint8_t pixels[4] = {};
  const uint8_t dac[768] = {};
  const struct {
    std::string path;
    int width;
    int height;
    int scale;
  } cases[] = {
      {dir.Path("missing/shot.png"), 2, 2, 1},
      {dir.Path("sub"), 2, 2, 1},
      {dir.Path("empty.png"), 0, 2, 1},
      {dir.Path("empty.png"), 2, -1, 1},
      {dir.Path("empty.png"), 2, 2, 0},
  };
  // The first two cases fail on the path, the others on a zero or negative size or a zero scale;
  // each must name the path in its error.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(WritePalettePng(c.path, c.width, c.height, pixels, dac, &error, c.scale)) << c.path;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
  }
  // Listed after all the cases, so a partial or temporary file from any of them would show.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"sub"});
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("sub")));
}

}  // namespace
