#include "host/common/crt_look.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "host/common/sharp_scaler.h"

namespace {

// A width x height picture in one palette, colour index 0 everywhere but where painted.
IndexedPicture Flat(int width, int height, uint32_t colour) {
  IndexedPicture p;
  p.width = width;
  p.height = height;
  p.pixels.assign(static_cast<size_t>(width) * height, 0);
  p.palettes.assign(256, 0);
  p.palettes[0] = colour;
  p.rowPalettes.assign(static_cast<size_t>(height), 0);
  return p;
}

std::vector<uint32_t> Crt(const PictureView& picture, int width, int height) {
  SharpScaler scaler;
  scaler.Configure(picture.width, picture.height, width, height, false, PictureLook::Crt);
  std::vector<uint32_t> out(static_cast<size_t>(width) * height);
  scaler.Scale(picture, nullptr, out.data(), width);
  return out;
}

// A pixel's green component in linear light.
double GreenLinear(uint32_t pixel) { return CrtLook::Linear(static_cast<uint8_t>(pixel >> 8)); }

constexpr uint32_t Grey(unsigned v) { return v << 16 | v << 8 | v; }

TEST(CrtLook, TheGapShareIsTheMeanOfTheProfileOverTheStretch) {
  const struct {
    double from, to;
  } stretches[] = {{0, 1}, {0, 0.5}, {0.25, 0.75}, {0.9, 1.1}, {3.2, 3.75}, {0.5, 0.5}, {7, 7}, {1.4, 3.9}};
  for (const auto& s : stretches) {
    // The mean of cos²(πx), added up in small steps.
    constexpr int kSteps = 100000;
    double sum = 0;
    for (int i = 0; i < kSteps; ++i) {
      const double x = s.from + (s.to - s.from) * (i + 0.5) / kSteps;
      sum += std::pow(std::cos(std::numbers::pi * x), 2);
    }
    EXPECT_NEAR(CrtLook::GapShare(s.from, s.to), sum / kSteps, 1e-6) << s.from << " to " << s.to;
  }
}

TEST(CrtLook, EachRowOfTwoLinesIsAsBrightAsTheBeamProfileWhereItLies) {
  for (const int rows : {20, 7, 9, 36}) {
    for (const unsigned grey : {40u, 128u, 200u, 255u}) {
      SCOPED_TRACE(testing::Message() << "2 lines to " << rows << " rows, grey " << grey);
      const IndexedPicture picture = Flat(3, 2, Grey(grey));
      const std::vector<uint32_t> out = Crt(picture.View(), 3, rows);
      const double linear = CrtLook::Linear(static_cast<uint8_t>(grey));
      std::vector<double> brightness;
      for (int y = 0; y < rows; ++y) {
        const double lines = 2.0 / rows;
        const double want = CrtLook::Brightness(linear, CrtLook::GapShare(y * lines, (y + 1) * lines));
        const uint32_t pixel = out[static_cast<size_t>(y) * 3];
        EXPECT_EQ(pixel, out[static_cast<size_t>(y) * 3 + 2]) << y << ": one brightness across a row";
        EXPECT_TRUE((pixel & 0xFF) == (pixel >> 8 & 0xFF) && (pixel & 0xFF) == (pixel >> 16)) << y << ": stays grey";
        // A row's profile to the nearest of the look's levels, and 8 bits.
        EXPECT_NEAR(GreenLinear(pixel), want, 0.02 * linear + 0.005) << y;
        brightness.push_back(GreenLinear(pixel));
      }
      if (rows != 20) continue;
      // Ten rows a line: the middle rows of each line (4, 5 and 14, 15) are the brightest,
      // its edge rows the darkest; a beam below full brightness is dimmer still there.
      for (const int y : {0, 9, 10, 19}) {
        for (const int middle : {4, 5, 14, 15}) EXPECT_GT(brightness[middle], brightness[y]) << y;
      }
      if (grey < 255) {
        EXPECT_GT(brightness[5], 1.6 * brightness[0]);
      }
      EXPECT_GT(brightness[0], 0.45 * linear) << "the picture stays readable";
    }
  }
}

TEST(CrtLook, ADoubleScannedRowShowsTwoBeamLines) {
  // Two rows of a 200-line mode: four raster lines, each a copy of the one above in pairs.
  IndexedPicture picture = Flat(2, 4, Grey(150));
  picture.pixels[4] = picture.pixels[5] = picture.pixels[6] = picture.pixels[7] = 1;
  picture.palettes[1] = 0x30A050;
  const std::vector<uint8_t> copies = {0, 1, 0, 1};
  PictureView view = picture.View();
  view.rowCopiesAbove = copies.data();
  const std::vector<uint32_t> out = Crt(view, 2, 40);
  // Ten rows a beam line: each line of a pair has the whole profile, dark at both its edges
  // (the same, to a level of the profile).
  const auto same = [&](int a, int b) {
    return std::abs(GreenLinear(out[static_cast<size_t>(a) * 2]) - GreenLinear(out[static_cast<size_t>(b) * 2])) < 0.01;
  };
  for (int y = 0; y < 10; ++y) {
    EXPECT_TRUE(same(y, y + 10)) << y;
    EXPECT_TRUE(same(y + 20, y + 30)) << y;
  }
  EXPECT_LT(GreenLinear(out[9 * 2]), 0.7 * GreenLinear(out[5 * 2]));
  EXPECT_LT(GreenLinear(out[10 * 2]), 0.7 * GreenLinear(out[14 * 2]));
}

TEST(CrtLook, EveryGreyKeepsItsMeanBrightness) {
  // Two lines on 20 rows, and a 200-line mode's raster in the window at --scale 3.
  const struct {
    int lines, rows;
  } sizes[] = {{2, 20}, {414, 745}};
  for (const auto& size : sizes) {
    for (unsigned grey = 0; grey < 256; ++grey) {
      const std::vector<uint32_t> out = Crt(Flat(1, size.lines, Grey(grey)).View(), 1, size.rows);
      double sum = 0;
      for (const uint32_t pixel : out) sum += GreenLinear(pixel);
      const double mean = sum / size.rows;
      const double linear = CrtLook::Linear(static_cast<uint8_t>(grey));
      // Only a beam near full brightness, which cannot be made brighter, loses some.
      EXPECT_GE(mean, 0.9 * linear - 0.002) << grey << " on " << size.rows << " rows";
      EXPECT_LE(mean, 1.02 * linear + 0.002) << grey << " on " << size.rows << " rows";
    }
  }
}

TEST(CrtLook, NewColoursInTheSamePlaceAreDarkenedAfresh) {
  IndexedPicture picture = Flat(4, 3, 0x804020);
  SharpScaler scaler;
  scaler.Configure(4, 3, 12, 17, false, PictureLook::Crt);
  std::vector<uint32_t> out(12 * 17);
  scaler.Scale(picture.View(), nullptr, out.data(), 12);
  picture.palettes[0] = 0x2040F0;  // a fade: the same palette, new colours
  scaler.Scale(picture.View(), nullptr, out.data(), 12);
  EXPECT_EQ(out, Crt(picture.View(), 12, 17));
}

}  // namespace
