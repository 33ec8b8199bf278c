#include "host/window/window_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPoison = 0xDEADBEEF;

uint32_t Colour(unsigned index) { return 0x102030u * (index + 1) & 0xFFFFFF; }

// A 4x3 raster as the renderer hands it over: index i at pixel i, one palette, and of each
// line the frame it last changed in, the frame before, and the pixels the last change touched.
struct Raster {
  int width = 4;
  int height = 3;
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> palettes;
  std::vector<uint16_t> linePalettes;
  std::vector<uint64_t> changedIn;
  std::vector<uint64_t> changedBefore;
  std::vector<Frame::Columns> changedColumns;

  Raster() {
    for (uint8_t i = 0; i < 12; ++i) pixels.push_back(i);
    for (unsigned i = 0; i < 256; ++i) palettes.push_back(Colour(i));
    linePalettes.assign(3, 0);
    changedIn.assign(3, 0);
    changedBefore.assign(3, 0);
    changedColumns.assign(3, Frame::Columns{0, 4});
  }
  // A 4:3 raster: the given line, then lines of index 1.
  explicit Raster(const std::vector<uint8_t>& line) : Raster() {
    width = static_cast<int>(line.size());
    height = width * 3 / 4;
    pixels = line;
    pixels.resize(static_cast<size_t>(width * height), 1);
    const auto lines = static_cast<size_t>(height);
    linePalettes.assign(lines, 0);
    changedIn.assign(lines, 0);
    changedBefore.assign(lines, 0);
    changedColumns.assign(lines, Frame::Columns{0, static_cast<uint16_t>(width)});
  }

  // Pixel x of line y takes index in frame number.
  void Change(int y, int x, uint8_t index, uint64_t number) {
    const auto line = static_cast<size_t>(y);
    pixels[line * static_cast<size_t>(width) + static_cast<size_t>(x)] = index;
    const Frame::Columns touched{static_cast<uint16_t>(x), static_cast<uint16_t>(x + 1)};
    if (changedIn[line] == number) {
      changedColumns[line] = changedColumns[line].With(touched);
      return;
    }
    changedBefore[line] = changedIn[line];
    changedIn[line] = number;
    changedColumns[line] = touched;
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
    f.lineChangedBefore = changedBefore.data();
    f.lineChangedColumns = changedColumns.data();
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
  // Whether the canvas shows raster's colours in area and is untouched elsewhere.
  void ExpectArea(const Raster& raster, const PictureRect& area) const {
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        const uint8_t index = raster.pixels[static_cast<size_t>(y / 2 * 4 + x / 2)];
        const bool inside = x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
        const uint32_t expected = inside ? raster.palettes[256 * raster.linePalettes[y / 2] + index] : kPoison;
        EXPECT_EQ(pixels[static_cast<size_t>(y * 8 + x)], expected) << x << "," << y;
      }
    }
  }
};

void ExpectRect(const PictureRect& got, const PictureRect& want) {
  EXPECT_EQ(got.height, want.height);
  if (want.height == 0) return;
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(got.width, want.width);
}

TEST(WindowPainter, PaintsWhatChangedSinceItLastPainted) {
  WindowPainter painter(false);
  Raster raster;
  TwiceCanvas out;
  // Paints frame number on a poisoned canvas: area is what must be painted, and all.
  const auto paint = [&](uint64_t number, bool everything, const PictureRect& area) {
    SCOPED_TRACE(testing::Message() << "frame " << number);
    out.Poison();
    ExpectRect(painter.Paint(raster.FrameNumber(number), out.canvas, everything), area);
    out.ExpectArea(raster, area);
  };
  paint(0, false, {0, 0, 8, 6});
  paint(1, false, {});

  raster.Change(1, 2, 200, 2);  // one pixel of the middle line
  paint(2, false, {4, 2, 2, 2});
  // Frame 3 is not painted; what changed in it is painted with frame 4.
  raster.Change(2, 0, 201, 3);
  paint(4, false, {0, 4, 2, 2});

  // The same indices in other colours: only the pixels that show a changed colour.
  raster.palettes[250] = 0x123456;  // an index no pixel holds
  paint(5, false, {});
  raster.palettes[1] = 0x00FF00;  // the top line's second pixel
  paint(6, false, {2, 0, 2, 2});
  // A second palette for the last line, holding the same colours: nothing to paint.
  raster.palettes.insert(raster.palettes.end(), raster.palettes.begin(), raster.palettes.end());
  raster.linePalettes[2] = 1;
  paint(7, false, {});

  // A line that takes up a new index after its colours were compared: the new index's
  // colour change shows.
  raster.Change(0, 3, 240, 8);
  paint(8, false, {6, 0, 2, 2});
  raster.palettes[240] = 0x0000FF;
  paint(9, false, {6, 0, 2, 2});

  // Two changes to a line in one frame: from the first pixel to the last. In two frames,
  // both after the last paint: the whole line.
  raster.Change(1, 0, 50, 10);
  raster.Change(1, 1, 51, 10);
  paint(10, false, {0, 2, 4, 2});
  raster.Change(0, 0, 52, 11);
  raster.Change(0, 1, 53, 12);
  paint(12, false, {0, 0, 8, 2});
  // A line's index change and a colour change elsewhere in it, together.
  raster.Change(1, 3, 54, 13);
  raster.palettes[50] = 0xFF0000;
  paint(13, false, {0, 2, 8, 2});

  paint(14, true, {0, 0, 8, 6});
}

TEST(WindowPainter, AColourChangeIsPaintedFromTheFirstPixelShowingItToTheLast) {
  // Wider than a few pixels: a long run on either side that does not show it; and lines
  // longer than 64 pixels, with the pixels that show it either side of a multiple of 64.
  struct Case {
    int width, first, last;
  };
  for (const auto& [width, first, last] : {Case{40, 3, 17}, Case{40, 0, 39}, Case{40, 9, 9}, Case{40, 31, 32},
                                           Case{200, 63, 64}, Case{200, 0, 199}, Case{200, 64, 127}, Case{200, 5, 130},
                                           Case{200, 190, 190}}) {
    std::vector<uint8_t> line(static_cast<size_t>(width), 1);
    line[static_cast<size_t>(first)] = 7;
    line[static_cast<size_t>(last)] = 7;
    Raster raster(line);
    WindowPainter painter(false);
    std::vector<uint32_t> pixels(static_cast<size_t>(2 * width * raster.height * 2), kPoison);
    const Canvas canvas{pixels.data(), 2 * width, 2 * raster.height, 2 * width};
    painter.Paint(raster.FrameNumber(0), canvas, false);
    raster.palettes[7] = 0x00FF00;
    const PictureRect area = painter.Paint(raster.FrameNumber(1), canvas, false);
    EXPECT_EQ(area.x, 2 * first) << first << "-" << last;
    EXPECT_EQ(area.width, 2 * (last + 1 - first)) << first << "-" << last;
    EXPECT_EQ(area.height, 2);
    EXPECT_EQ(pixels[static_cast<size_t>(2 * last)], 0x00FF00u);
  }
}

TEST(WindowPainter, ANewBorderColourPaintsTheBorderAloneAndNotThePictureBetween) {
  // One line with the border's index 0 either side of the picture, pixels 2-5.
  Raster raster({0, 0, 5, 6, 7, 8, 0, 0});
  const auto frame = [&raster](uint64_t number) {
    Frame f = raster.FrameNumber(number);
    f.activeX = 2;
    f.activeWidth = 4;
    return f;
  };
  // The picture 4:3 with its border, as wide: each pixel two canvas pixels wide, one high.
  WindowPainter painter(false);
  std::vector<uint32_t> pixels(16 * 6, kPoison);
  const Canvas canvas{pixels.data(), 16, 6, 16};
  painter.Paint(frame(0), canvas, false);
  // Which canvas pixels of the top line were painted again.
  const auto painted = [&pixels] {
    std::string columns;
    for (int x = 0; x < 16; ++x) columns += pixels[static_cast<size_t>(x)] == kPoison ? '.' : '#';
    EXPECT_EQ(std::count(pixels.begin() + 16, pixels.end(), kPoison), 16 * 5) << "the lines below are painted too";
    std::fill(pixels.begin(), pixels.end(), kPoison);
    return columns;
  };
  std::fill(pixels.begin(), pixels.end(), kPoison);
  raster.palettes[0] = 0x00FF00;
  const PictureRect area = painter.Paint(frame(1), canvas, false);
  EXPECT_EQ(painted(), "####........####");
  EXPECT_EQ(area.width, 16);
  EXPECT_EQ(area.height, 1);
  // With a pixel of the picture changed in the same frame as well.
  raster.palettes[0] = 0x0000FF;
  raster.Change(0, 3, 9, 2);
  painter.Paint(frame(2), canvas, false);
  EXPECT_EQ(painted(), "####..##....####");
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
  raster.changedBefore.resize(2);
  raster.changedColumns.resize(2);
  const PictureRect drawn = painter.Paint(raster.FrameNumber(1), out.canvas, false);
  EXPECT_EQ(drawn.height, 6) << "the whole canvas, border cleared";
  for (uint32_t p : out.pixels) EXPECT_NE(p, kPoison);
}

TEST(WindowPainter, WithoutACanvasItPaintsTheRasterOneToOne) {
  WindowPainter painter(false);
  Raster raster;
  ExpectRect(painter.Paint(raster.FrameNumber(0), Canvas{}, false), {0, 0, 4, 3});
  raster.Change(1, 0, 77, 1);
  ExpectRect(painter.Paint(raster.FrameNumber(1), Canvas{}, false), {0, 1, 4, 1});
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(painter.Native()[i], Colour(raster.pixels[i])) << i;
}

}  // namespace
