#include "host/headless/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "scratch_dir.h"

namespace {

struct DecodedPng {
  bool ok = false;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  std::vector<png_color> palette;
  std::vector<uint8_t> pixels;
};

// Reads rows into storage sized before setjmp, so libpng's longjmp skips no destructor.
bool DecodeRows(std::FILE* file, DecodedPng* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_get_IHDR(png, info, &out->width, &out->height, &out->bitDepth, &out->colorType, nullptr, nullptr, nullptr);
  png_colorp palette = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &palette, &count) != 0) out->palette.assign(palette, palette + count);
  out->pixels.resize(static_cast<size_t>(out->width) * out->height);
  for (png_uint_32 y = 0; y < out->height; ++y) {
    png_read_row(png, out->pixels.data() + static_cast<size_t>(y) * out->width, nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

DecodedPng ReadPng(const std::string& path) {
  DecodedPng decoded;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return decoded;
  decoded.ok = DecodeRows(file, &decoded);
  std::fclose(file);
  return decoded;
}

TEST(PngWriterTest, SixBitComponentsWidenByRepeatingTheirTopBits) {
  const std::pair<uint8_t, uint8_t> cases[] = {{0, 0}, {1, 4}, {15, 60}, {16, 65}, {32, 130}, {47, 190}, {62, 251}, {63, 255}};
  for (const auto& [six, eight] : cases) EXPECT_EQ(DacTo8Bit(six), eight) << int(six);
  for (uint8_t v = 0; v < 64; ++v) {
    EXPECT_EQ(DacTo8Bit(v) >> 2, v);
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
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 5);
    uint8_t dac[768];
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 11 + i / 3) & 63);
    const std::string path = dir.Path("shot.png");
    std::string error;
    ASSERT_TRUE(WritePalettePng(path, size.width, size.height, pixels.data(), dac, &error)) << error;

    const DecodedPng png = ReadPng(path);
    ASSERT_TRUE(png.ok) << size.width;
    EXPECT_EQ(png.width, static_cast<png_uint_32>(size.width));
    EXPECT_EQ(png.height, static_cast<png_uint_32>(size.height));
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(png.palette.size(), 256u);
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(png.palette[i].red, DacTo8Bit(dac[i * 3])) << i;
      EXPECT_EQ(png.palette[i].green, DacTo8Bit(dac[i * 3 + 1])) << i;
      EXPECT_EQ(png.palette[i].blue, DacTo8Bit(dac[i * 3 + 2])) << i;
    }
    EXPECT_EQ(png.pixels, pixels);
    EXPECT_EQ(dir.Names(), std::set<std::string>{"shot.png"});
  }
}

TEST(PngWriterTest, ReplacesAnExistingFile) {
  ScratchDir dir;
  dir.Write("shot.png", "not a picture");
  const uint8_t pixels[4] = {0, 1, 2, 255};
  uint8_t dac[768] = {};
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
  std::filesystem::create_directory(dir.Path("sub"));
  const uint8_t pixels[4] = {};
  const uint8_t dac[768] = {};
  const struct {
    std::string path;
    int width;
    int height;
  } cases[] = {
      {dir.Path("missing/shot.png"), 2, 2},
      {dir.Path("sub"), 2, 2},
      {dir.Path("empty.png"), 0, 2},
      {dir.Path("empty.png"), 2, -1},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(WritePalettePng(c.path, c.width, c.height, pixels, dac, &error)) << c.path;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
  }
  EXPECT_EQ(dir.Names(), std::set<std::string>{"sub"});
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("sub")));
}

}  // namespace
