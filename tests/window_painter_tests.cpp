#include "host/window_painter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t kPoison = 0xDEADBEEF;

uint32_t Colour(unsigned index) { return 0x102030u * (index + 1) & 0xFFFFFF; }

// A 4x3 raster as the renderer hands it over: index i at pixel i, one palette, and the
// frame each line last changed in.
struct Raster {
  int width = 4;
  int height = 3;
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> palettes;
  std::vector<uint16_t> linePalettes;
  std::vector<uint64_t> changedIn;

  Raster() {
    for (uint8_t i = 0; i < 12; ++i) pixels.push_back(i);
    for (unsigned i = 0; i < 256; ++i) palettes.push_back(Colour(i));
    linePalettes.assign(3, 0);
    changedIn.assign(3, 0);
  }

  Frame FrameNumber(uint64_t number) const {
    Frame f;
    f.number = number;
    f.rasterWidth = width;
    f.rasterHeight = height;
    f.rasterStride = width;
    f.raster = pixels.data();
    f.palettes = palettes.data();
    f.paletteCount = static_cast<int>(palettes.size() / 256);
    f.linePalettes = linePalettes.data();
    f.lineChangedIn = changedIn.data();
    f.activeWidth = width;
    f.activeHeight = height;
    return f;
  }
};

// An 8x6 canvas: the raster twice its size, each pixel a 2x2 block.
struct TwiceCanvas {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(48, kPoison);
  Canvas canvas{pixels.data(), 8, 6, 8};
  void Poison() { std::fill(pixels.begin(), pixels.end(), kPoison); }
  // Whether canvas rows [first, last) show raster's colours and the others are untouched.
  void ExpectRows(const Raster& raster, int first, int last) const {
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        const uint8_t index = raster.pixels[static_cast<size_t>(y / 2 * 4 + x / 2)];
        const uint32_t expected = y >= first && y < last ? raster.palettes[256 * raster.linePalettes[y / 2] + index] : kPoison;
        EXPECT_EQ(pixels[static_cast<size_t>(y * 8 + x)], expected) << x << "," << y;
      }
    }
  }
};

// The rows drawn, [first, last); none when first == last.
void ExpectDrawn(const PictureRect& drawn, int first, int last) {
  EXPECT_EQ(drawn.height, last - first);
  if (first != last) {
    EXPECT_EQ(drawn.y, first);
  }
}

TEST(WindowPainter, PaintsWhatChangedSinceItLastPainted) {
  WindowPainter painter(false);
  Raster raster;
  TwiceCanvas out;
  ExpectDrawn(painter.Paint(raster.FrameNumber(0), out.canvas, false), 0, 6);
  out.ExpectRows(raster, 0, 6);

  out.Poison();
  ExpectDrawn(painter.Paint(raster.FrameNumber(1), out.canvas, false), 0, 0);
  out.ExpectRows(raster, 0, 0);

  raster.pixels[4 + 2] = 200;  // the middle line, in frame 2
  raster.changedIn[1] = 2;
  ExpectDrawn(painter.Paint(raster.FrameNumber(2), out.canvas, false), 2, 4);
  out.ExpectRows(raster, 2, 4);

  // Frame 3 is not painted; what changed in it is painted with frame 4.
  out.Poison();
  raster.pixels[8] = 201;
  raster.changedIn[2] = 3;
  ExpectDrawn(painter.Paint(raster.FrameNumber(4), out.canvas, false), 4, 6);
  out.ExpectRows(raster, 4, 6);

  // The same indices in other colours: only the lines that show a changed colour.
  out.Poison();
  raster.palettes[250] = 0x123456;  // an index no pixel holds
  ExpectDrawn(painter.Paint(raster.FrameNumber(5), out.canvas, false), 0, 0);
  raster.palettes[1] = 0x00FF00;  // the top line's second pixel
  ExpectDrawn(painter.Paint(raster.FrameNumber(6), out.canvas, false), 0, 2);
  out.ExpectRows(raster, 0, 2);
  // A second palette for the last line, holding the same colours: nothing to paint.
  out.Poison();
  raster.palettes.insert(raster.palettes.end(), raster.palettes.begin(), raster.palettes.end());
  raster.linePalettes[2] = 1;
  ExpectDrawn(painter.Paint(raster.FrameNumber(7), out.canvas, false), 0, 0);
  out.ExpectRows(raster, 0, 0);

  // A line that takes up a new index after its colours were compared: the new index's
  // colour change shows.
  out.Poison();
  raster.pixels[3] = 240;
  raster.changedIn[0] = 8;
  ExpectDrawn(painter.Paint(raster.FrameNumber(8), out.canvas, false), 0, 2);
  raster.palettes[240] = 0x0000FF;
  ExpectDrawn(painter.Paint(raster.FrameNumber(9), out.canvas, false), 0, 2);
  out.ExpectRows(raster, 0, 2);

  ExpectDrawn(painter.Paint(raster.FrameNumber(10), out.canvas, true), 0, 6);
  out.ExpectRows(raster, 0, 6);
}

TEST(WindowPainter, ANewRasterSizeIsPaintedWhole) {
  WindowPainter painter(false);
  Raster raster;
  TwiceCanvas out;
  painter.Paint(raster.FrameNumber(0), out.canvas, false);
  out.Poison();
  raster.height = 2;  // the same stamps: only the size says it is new
  raster.linePalettes.resize(2);
  raster.changedIn.resize(2);
  const PictureRect drawn = painter.Paint(raster.FrameNumber(1), out.canvas, false);
  EXPECT_EQ(drawn.height, 6) << "the whole canvas, border cleared";
  for (uint32_t p : out.pixels) EXPECT_NE(p, kPoison);
}

TEST(WindowPainter, WithoutACanvasItPaintsTheRasterOneToOne) {
  WindowPainter painter(false);
  Raster raster;
  ExpectDrawn(painter.Paint(raster.FrameNumber(0), Canvas{}, false), 0, 3);
  raster.pixels[4] = 77;
  raster.changedIn[1] = 1;
  ExpectDrawn(painter.Paint(raster.FrameNumber(1), Canvas{}, false), 1, 2);
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(painter.Native()[i], Colour(raster.pixels[i])) << i;
}

}  // namespace
