// The video's pictures, scaled and converted straight from the palette indices, against the
// straightforward way: each pixel's RGB (with the CRT look, as its row shows it by the look's
// model) through the sharp scale, then BT.601's formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "host/common/sharp_scaler.h"
#include "host/video/yuv_scaler.h"

#include "crt_reference.h"

namespace {

// Limited-range BT.601 of 8-bit RGB.
double LumaOf(double r, double g, double b) { return 16 + 219 * (0.299 * r + 0.587 * g + 0.114 * b) / 255; }
double BlueOf(double r, double g, double b) { return 128 + 224 * (-0.168736 * r - 0.331264 * g + 0.5 * b) / 255; }
double RedOf(double r, double g, double b) { return 128 + 224 * (0.5 * r - 0.418688 * g - 0.081312 * b) / 255; }

// Pseudo-random pictures: runs of equal indices, rows in pairs of equal indices, as
// double-scanned lines are, and three DAC states, one of them changed in mid-frame between
// the two lines of a pair.
IndexedPicture Picture(int width, int height, uint32_t seed) {
  IndexedPicture p;
  p.width = width;
  p.height = height;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t above = static_cast<size_t>(y - 1) * width + x;
      const bool run = x > 0 && next() % 4 != 0;  // runs of one colour, as flat shading makes
      p.pixels.push_back(y % 2 == 1 ? p.pixels[above]
                         : run      ? p.pixels.back()
                                    : static_cast<uint8_t>(next() % 7 == 0 ? 255 : next() & 0x3F));
    }
  }
  for (int palette = 0; palette < 3; ++palette) {
    for (int c = 0; c < 256; ++c) p.palettes.push_back(c == 255 ? 0xFFFFFF * (palette % 2) : next() & 0xFFFFFF);
  }
  const int change = height / 2 | 1;
  for (int y = 0; y < height; ++y) p.rowPalettes.push_back(y < height / 3 ? 0 : y < change ? 1 : 2);
  return p;
}

struct Case {
  int sourceWidth, sourceHeight;
  PictureRect place;
  int width, height;
  PictureLook look = PictureLook::Sharp;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.sourceWidth << "x" << c.sourceHeight << " at " << c.place.x << "," << c.place.y << " " << c.place.width
       << "x" << c.place.height << " in " << c.width << "x" << c.height << (c.look == PictureLook::Crt ? " crt" : "");
}

class YuvScalerMatches : public testing::TestWithParam<Case> {};

TEST_P(YuvScalerMatches, RgbThroughTheScaleWithinOneCodeValue) {
  const Case c = GetParam();
  const IndexedPicture picture = Picture(c.sourceWidth, c.sourceHeight, 12345);
  const PictureView view = picture.View();
  // The reference: each pixel's RGB through the scale's taps in real numbers (black around
  // the place), then the formulas.
  const std::vector<SharpScaler::Tap> columns = SharpScaler::Taps(c.sourceWidth, c.place.width, false);
  const std::vector<SharpScaler::Tap> rows = SharpScaler::Taps(c.sourceHeight, c.place.height, false);
  CrtLook crt;
  crt.Configure(c.sourceHeight, c.place.height);
  const auto rgbAt = [&](int x, int row) {
    std::array<double, 3> rgb = {0, 0, 0};
    if (x < c.place.x || x >= c.place.x + c.place.width || row < c.place.y || row >= c.place.y + c.place.height)
      return rgb;
    const SharpScaler::Tap across = columns[static_cast<size_t>(x - c.place.x)];
    const SharpScaler::Tap down = rows[static_cast<size_t>(row - c.place.y)];
    for (const int dy : {0, 1}) {
      for (const int dx : {0, 1}) {
        const double weight =
            (dy == 0 ? 256.0 - down.weight : down.weight) * (dx == 0 ? 256.0 - across.weight : across.weight) / 65536;
        const int sx = std::min(across.index + dx, c.sourceWidth - 1),
                  sy = std::min(down.index + dy, c.sourceHeight - 1);
        const uint32_t indexed = view.RowColours(sy)[view.Row(sy)[sx]];
        const uint32_t colour =
            c.look == PictureLook::Crt ? Darkened(indexed, crt.RowShare(row - c.place.y)) : indexed;
        for (int k = 0; k < 3; ++k)
          rgb[static_cast<size_t>(k)] += weight * static_cast<double>(colour >> (16 - 8 * k) & 0xFF);
      }
    }
    return rgb;
  };

  const int chromaWidth = (c.width + 1) / 2;
  const int chromaHeight = (c.height + 1) / 2;
  std::vector<uint8_t> y(static_cast<size_t>(c.width) * c.height);
  std::vector<uint8_t> u(static_cast<size_t>(chromaWidth) * chromaHeight);
  std::vector<uint8_t> v(u.size());
  YuvScaler scaler;
  scaler.Configure(c.sourceWidth, c.sourceHeight, c.place, c.width, c.height, c.look);
  // Another picture first, so that nothing kept from it may show in the next; then the
  // picture in two bands, the way the video makes them.
  scaler.Scale(Picture(c.sourceWidth, c.sourceHeight, 99), y.data(), u.data(), v.data(), 0, c.height);
  const int split = c.height / 3 & ~1;
  scaler.Scale(picture, y.data(), u.data(), v.data(), split, c.height);
  scaler.Scale(picture, y.data(), u.data(), v.data(), 0, split);

  for (int row = 0; row < c.height; ++row) {
    for (int x = 0; x < c.width; ++x) {
      const std::array<double, 3> rgb = rgbAt(x, row);
      const double expected = LumaOf(rgb[0], rgb[1], rgb[2]);
      ASSERT_LE(std::abs(y[static_cast<size_t>(row) * c.width + x] - static_cast<int>(std::lround(expected))), 1)
          << "Y at " << x << "," << row;
    }
  }
  // Each chroma sample: the mean of its 2x2 block, the last row or column doubled where the
  // size is odd.
  for (int row = 0; row < chromaHeight; ++row) {
    for (int x = 0; x < chromaWidth; ++x) {
      double r = 0, g = 0, b = 0;
      for (const int dy : {0, 1}) {
        for (const int dx : {0, 1}) {
          const std::array<double, 3> rgb =
              rgbAt(std::min(2 * x + dx, c.width - 1), std::min(2 * row + dy, c.height - 1));
          r += rgb[0] / 4;
          g += rgb[1] / 4;
          b += rgb[2] / 4;
        }
      }
      const size_t at = static_cast<size_t>(row) * chromaWidth + x;
      ASSERT_LE(std::abs(u[at] - static_cast<int>(std::lround(BlueOf(r, g, b)))), 1) << "U at " << x << "," << row;
      ASSERT_LE(std::abs(v[at] - static_cast<int>(std::lround(RedOf(r, g, b)))), 1) << "V at " << x << "," << row;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, YuvScalerMatches,
    testing::Values(Case{328, 414, {4, 0, 951, 720}, 960, 720},   // the 320x200 modes' raster in the video
                    Case{328, 494, {80, 0, 800, 720}, 960, 720},  // 320x240, pillarboxed
                    Case{37, 29, {3, 5, 95, 66}, 101, 77},        // odd sizes and an odd offset
                    Case{328, 414, {4, 0, 951, 720}, 960, 720, PictureLook::Crt},
                    Case{37, 29, {3, 5, 95, 66}, 101, 77, PictureLook::Crt}));

}  // namespace
