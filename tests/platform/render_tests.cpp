// A program of the test's own, rendered headless: a 320x240 mode set, a pattern in all
// four planes, a page flip and a split line, checked pixel by pixel in the PNG shot.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/headless/png_writer.h"
#include "machine_test_support.h"
#include "platform/pc.h"
#include "scratch_dir.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"

namespace {

constexpr uint16_t kSecondPage = 19200;
constexpr int kSplitScanLine = 240;  // row 120 of the double-scanned rows

uint8_t PatternA(int x, int y) { return static_cast<uint8_t>((x + 3 * y) & 0x7F); }
uint8_t PatternB(int x, int y) { return static_cast<uint8_t>(0x80 | ((x ^ y) & 0x7F)); }

void DrawPattern(uint16_t page, uint8_t (*pattern)(int, int)) {
  for (uint8_t plane = 0; plane < 4; ++plane) {
    WriteIndexed(kSequencerIndex, 0x02, static_cast<uint8_t>(1 << plane));
    for (int y = 0; y < 240; ++y) {
      for (int x = plane; x < 320; x += 4) VideoWrite(static_cast<uint16_t>(page + 80 * y + x / 4), pattern(x, y));
    }
  }
}

void PatternProgram() {
  SetMode320x240();
  DrawPattern(0, PatternA);
  DrawPattern(kSecondPage, PatternB);
  PortOut(kDacWriteIndex, 0);
  for (int i = 0; i < 256; ++i) {
    PortOut(kDacData, static_cast<uint8_t>(i & 63));
    PortOut(kDacData, static_cast<uint8_t>((i >> 2) & 63));
    PortOut(kDacData, 63);
  }
  ShowPage(kSecondPage);
  SetSplitLine(kSplitScanLine);
  WaitRetrace();
  WaitRetrace();
}

struct Png {
  int width = 0;
  int height = 0;
  int colourType = -1;
  std::vector<uint8_t> pixels;
  std::vector<png_color> palette;
};

Png ReadPng(const std::string& path) {
  Png png;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return png;
  png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(read);
  png_init_io(read, f);
  png_read_info(read, info);
  png.width = static_cast<int>(png_get_image_width(read, info));
  png.height = static_cast<int>(png_get_image_height(read, info));
  png.colourType = png_get_color_type(read, info);
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(read, info, &colours, &count);
  png.palette.assign(colours, colours + count);
  png.pixels.resize(static_cast<size_t>(png.width) * png.height);
  for (int y = 0; y < png.height; ++y) png_read_row(read, &png.pixels[static_cast<size_t>(y) * png.width], nullptr);
  png_destroy_read_struct(&read, &info, nullptr);
  std::fclose(f);
  return png;
}

TEST(Render, PlanesPageFlipAndSplitLineReachThePng) {
  const RecordingHost host = RunRecorded(PatternProgram, true);
  ASSERT_FALSE(host.frames.empty());
  const RecordedFrame& frame = host.frames.back();
  ASSERT_EQ(frame.mode, "320x240");
  ScratchDir dir;
  const std::string path = dir.Path("frame.png");
  std::string error;
  ASSERT_TRUE(WritePalettePng(path, frame.imageWidth, frame.imageHeight, frame.image.data(), frame.dac.data(), &error)) << error;

  const Png png = ReadPng(path);
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 240);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(png.palette.size(), 256u);
  EXPECT_EQ(png.palette[5].red, DacTo8Bit(5));
  EXPECT_EQ(png.palette[255].blue, 255);
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Above the split the flipped-to page; below it memory from offset 0, the row after
      // the compare line showing row 0.
      const int split = kSplitScanLine / 2;
      const uint8_t expected = y <= split ? PatternB(x, y) : PatternA(x, y - split - 1);
      ASSERT_EQ(png.pixels[static_cast<size_t>(y) * 320 + x], expected) << x << "," << y;
    }
  }
}

TEST(Render, TextModeShowsTheCharactersInTheFont) {
  const RecordingHost host = RunRecorded([] {
    TextMemoryWrite(0, 0xDB);  // full block, bright white on blue
    TextMemoryWrite(1, 0x1F);
    WaitRetrace();
    WaitRetrace();
  }, true);
  const RecordedFrame& frame = host.frames.back();
  ASSERT_EQ(frame.mode, "720x400");
  ASSERT_EQ(frame.imageWidth, 720);
  // The block fills its 9-dot cell (C0h-DFh repeat the eighth column) in DAC 63 (attribute 15);
  // the next cell is a blank in grey on black.
  for (int x = 0; x < 9; ++x) EXPECT_EQ(frame.image[5 * 720 + x], 0x3F) << x;
  EXPECT_EQ(frame.image[5 * 720 + 9], 0);
}

std::vector<bool> unchangedFlags;

// Frames whose inputs did not change are kept, not drawn again; a change mid-frame shows
// from its line on, and in every frame after it.
class FlagHost : public RecordingHost {
 public:
  void OnFrame(const Frame& frame) override {
    RecordingHost::OnFrame(frame);
    unchangedFlags.push_back(frame.unchanged);
  }
};

TEST(Render, KeptFramesMatchDrawnOnes) {
  unchangedFlags.clear();
  FlagHost host;
  RunOnMachine(host, [] {
    SetMode320x200();
    for (int i = 0; i < 4; ++i) WaitRetrace();
    WriteIndexed(kSequencerIndex, 0x02, 0x01);
    VideoWrite(80 * 150, 9);  // pixel (0, 150), written during the frame's active display
    for (int i = 0; i < 4; ++i) WaitRetrace();
  });
  const size_t n = host.frames.size();
  ASSERT_GE(n, 8u);
  EXPECT_TRUE(unchangedFlags[n - 6]);  // the still screen before the write
  EXPECT_FALSE(unchangedFlags[n - 4] && unchangedFlags[n - 3]);
  EXPECT_TRUE(unchangedFlags[n - 1]);
  for (size_t i = n - 2; i < n; ++i) EXPECT_EQ(host.frames[i].image[150 * 320], 9) << i;
  EXPECT_EQ(host.frames[n - 6].image[150 * 320], 0);
}

// A host that wants the image of every period-th frame only.
class SometimesImageHost : public RecordingHost {
 public:
  explicit SometimesImageHost(uint64_t every) : period(every) {}
  bool WantsImage(const Frame& frame) const override { return frame.number % period == period - 1; }

 private:
  uint64_t period;
};

void ChangingRowsProgram();

// An image made after frames that made none shows that frame's picture, still or not.
TEST(Render, ImagesWantedNowAndThenAreThoseOfEveryFrame) {
  RecordingHost every;
  RunOnMachine(every, ChangingRowsProgram);
  for (const uint64_t period : {2u, 3u, 5u}) {
    SometimesImageHost sometimes(period);
    RunOnMachine(sometimes, ChangingRowsProgram);
    ASSERT_EQ(sometimes.frames.size(), every.frames.size());
    for (size_t i = 0; i < every.frames.size(); ++i) {
      if (i % period == period - 1) {
        EXPECT_EQ(sometimes.frames[i].image, every.frames[i].image) << "frame " << i << ", every " << period;
      } else {
        EXPECT_TRUE(sometimes.frames[i].image.empty()) << "frame " << i << ", every " << period;
      }
    }
  }
}

// For a host that wants colours: each frame's raster rows marked as changed in it, against
// the rows that differ from the frame before.
class ChangeMarkHost : public MachineHost {
 public:
  void OnFrame(const Frame& frame) override {
    const size_t width = static_cast<size_t>(frame.rasterWidth);
    std::vector<uint8_t> raster(width * static_cast<size_t>(frame.rasterHeight));
    for (int y = 0; y < frame.rasterHeight; ++y) {
      std::copy_n(frame.raster + static_cast<size_t>(y) * frame.rasterStride, width, &raster[y * width]);
      const bool marked = frame.lineChangedIn[y] == frame.number;
      if (raster.size() != last.size()) continue;  // another raster size: nothing to compare with
      const uint8_t* now = &raster[y * width];
      const uint8_t* before = &last[y * width];
      const bool differs = !std::equal(now, now + width, before);
      if (marked != differs) ++wrongMarks;
      if (marked) ++marks;
      if (!marked || !differs) continue;
      // Every pixel that differs lies among those said to have changed.
      const Frame::Columns columns = frame.lineChangedColumns[y];
      const auto differsAt = [&](size_t x) { return now[x] != before[x]; };
      for (size_t x = 0; x < width; ++x) {
        if (differsAt(x) && (x < columns.first || x >= columns.last)) ++wrongColumns;
      }
    }
    last = std::move(raster);
  }
  bool WantsColours() const override { return true; }
  std::vector<uint8_t> last;
  int marks = 0;
  int wrongMarks = 0;
  int wrongColumns = 0;
};

// A pixel written in mid-frame (both scan lines of its row change), a page flip, and a
// frame of the same page with one row rewritten as it was.
void ChangingRowsProgram() {
  SetMode320x200();
  WriteIndexed(kSequencerIndex, 0x02, 0x0F);
  for (uint16_t i = 0; i < 80; ++i) VideoWrite(static_cast<uint16_t>(16000 + 80 * 20 + i), 7);
  WaitRetrace();
  WaitRetrace();
  const uint64_t frameStart = MachineNowNs();
  while (MachineNowNs() - frameStart < 7'000'000) PortIn(kInputStatus);
  VideoWrite(80 * 150, 9);
  WaitRetrace();
  WaitRetrace();
  ShowPage(16000);
  WaitRetrace();
  WaitRetrace();
  for (uint16_t i = 0; i < 80; ++i) VideoWrite(static_cast<uint16_t>(16000 + 80 * 20 + i), 7);
  WaitRetrace();
  WaitRetrace();
}

// Every byte of the page rewritten a column at a time, top to bottom, all through several
// frames, as a picture that wobbles is: the writes land between the two scans of rows, and
// nearly every scan line is drawn in a catch-up of its own.
void ColumnsRewrittenProgram() {
  SetMode320x200();
  WriteIndexed(kSequencerIndex, 0x02, 0x0F);
  for (int pass = 0; pass < 8; ++pass) {
    for (uint16_t column = 0; column < 80; ++column) {
      for (uint16_t row = 0; row < 200; ++row) {
        VideoWrite(static_cast<uint16_t>(80 * row + column), static_cast<uint8_t>(row / 4 + column + 3 * pass));
      }
    }
  }
  WaitRetrace();
  WaitRetrace();
}

TEST(Render, LinesMarkedChangedAreTheLinesThatChanged) {
  for (void (*program)() : {ChangingRowsProgram, ColumnsRewrittenProgram}) {
    for (const bool shortcuts : {true, false}) {
      ChangeMarkHost host;
      MachineConfig config;
      config.host = &host;
      config.shortcuts = shortcuts;
      EXPECT_EQ(RunProgram(config, program), 0);
      EXPECT_EQ(host.wrongMarks, 0) << "shortcuts " << shortcuts;
      EXPECT_EQ(host.wrongColumns, 0) << "shortcuts " << shortcuts;
      // The pixel's two scan lines, and the rows that differ between the two pages.
      EXPECT_GE(host.marks, 2 + 2 * 2) << "shortcuts " << shortcuts;
    }
  }
}

// Every line said to copy the line above shows what it does, in the same colours; in mode
// 13h, the second scan of each row is such a copy (with shortcuts).
class CopyCheckingHost : public MachineHost {
 public:
  void OnFrame(const Frame& frame) override {
    for (int y = 1; y < frame.rasterHeight; ++y) {
      if (frame.lineCopiesAbove[y] == 0) continue;
      ++copies;
      const uint8_t* line = frame.raster + static_cast<size_t>(y) * frame.rasterStride;
      const bool same = std::equal(line, line + frame.rasterWidth, line - frame.rasterStride) &&
                        frame.linePalettes[y] == frame.linePalettes[y - 1];
      if (!same) ++wrong;
    }
    ++frames;
  }
  bool WantsColours() const override { return true; }
  int frames = 0;
  int copies = 0;
  int wrong = 0;
};

// A still picture whose colours change in mid-frame, at a different line each frame: the
// frames keep their lines, not drawn again, in new colours.
void ColoursChangingInMidFrameProgram() {
  SetMode320x200();
  WriteIndexed(kSequencerIndex, 0x02, 0x0F);
  for (uint16_t i = 0; i < 16000; ++i) VideoWrite(i, static_cast<uint8_t>(i / 80));
  for (int frame = 0; frame < 6; ++frame) {
    WaitRetrace();
    const uint64_t frameStart = MachineNowNs();
    while (MachineNowNs() - frameStart < static_cast<uint64_t>(3'000'000 + 1'000'000 * frame)) PortIn(kInputStatus);
    PortOut(kDacWriteIndex, 0);
    for (int c = 0; c < 3; ++c) PortOut(kDacData, static_cast<uint8_t>(10 * frame));
  }
  WaitRetrace();
}

TEST(Render, LinesSaidToCopyTheLineAboveDo) {
  // Also where the two scans of a row are drawn in different catch-ups, and the memory they
  // show changes between them in some rows; and where lines are kept from the frame before
  // but a colour change falls between the two scans of a row.
  for (void (*program)() : {ChangingRowsProgram, ColumnsRewrittenProgram, ColoursChangingInMidFrameProgram}) {
    CopyCheckingHost host;
    MachineConfig config;
    config.host = &host;
    EXPECT_EQ(RunProgram(config, program), 0);
    EXPECT_EQ(host.wrong, 0);
    EXPECT_GE(host.copies, host.frames * 100) << "the second scans of most rows";
  }
}

constexpr uint8_t kWideBlankStart = 0x54;    // mode 13h's horizontal blanking 4 characters later
constexpr uint8_t kNarrowBlankStart = 0x50;  // and where the mode has it
constexpr int kWideRaster = 344;             // the rasters' widths with each
constexpr int kNarrowRaster = 328;

constexpr uint16_t kAttributePort = 0x3C0;

void SetBorderIndex(uint8_t index) {
  PortIn(kInputStatus);          // the attribute controller's next write is an index
  PortOut(kAttributePort, 0x31);  // the overscan register, the palette left to the display
  PortOut(kAttributePort, index);
}

// Mode 13h with a wider right border, whose colour changes many times in each scan line of
// a frame, so that the two scans of many rows differ in it; then the mode's own width.
void BorderScansDifferingThenNarrowed() {
  SetMode320x200();
  WriteIndexed(kCrtcIndex, 0x11, 0x0E);  // registers 0-7 writable
  WriteIndexed(kCrtcIndex, 0x02, kWideBlankStart);
  WaitRetrace();
  WaitRetrace();
  const uint64_t frameStart = MachineNowNs();
  for (uint8_t index = 1; MachineNowNs() - frameStart < 13'000'000; index = static_cast<uint8_t>(index % 7 + 1)) {
    SetBorderIndex(index);
    const uint64_t changed = MachineNowNs();
    while (MachineNowNs() - changed < 10'000) PortIn(kInputStatus);
  }
  WaitRetrace();
  WriteIndexed(kCrtcIndex, 0x02, kNarrowBlankStart);
}

// The border widened again in mid-frame: the rows above were drawn at the mode's width, or
// kept so, and past it show what the frame with the changing border drew there.
void WidenInMidFrame() {
  const uint64_t frameStart = MachineNowNs();
  while (MachineNowNs() - frameStart < 7'000'000) PortIn(kInputStatus);
  WriteIndexed(kCrtcIndex, 0x02, kWideBlankStart);
  WaitRetrace();
  WaitRetrace();
}

// Top rows drawn narrow in the frame that widens.
void NarrowTopRowsProgram() {
  BorderScansDifferingThenNarrowed();
  WidenInMidFrame();
}

// Top rows kept from still frames at the narrow width, in the frame that widens.
void KeptNarrowTopRowsProgram() {
  BorderScansDifferingThenNarrowed();
  for (int i = 0; i < 4; ++i) WaitRetrace();
  WidenInMidFrame();
}

// Counts the rows that show the row above within the mode's own width but not past it.
class NarrowCopyHost : public CopyCheckingHost {
 public:
  void OnFrame(const Frame& frame) override {
    CopyCheckingHost::OnFrame(frame);
    if (frame.rasterWidth != kWideRaster) return;
    ++wideFrames;
    for (int y = 1; y < frame.rasterHeight; ++y) {
      const uint8_t* line = frame.raster + static_cast<size_t>(y) * frame.rasterStride;
      const uint8_t* above = line - frame.rasterStride;
      if (std::equal(line, line + kNarrowRaster, above) && !std::equal(line, line + kWideRaster, above)) ++narrowCopies;
    }
  }
  int wideFrames = 0;
  int narrowCopies = 0;
};

TEST(Render, ALineDrawnNarrowerThanTheRasterIsNoCopyPastItsWidth) {
  for (void (*program)() : {NarrowTopRowsProgram, KeptNarrowTopRowsProgram}) {
    NarrowCopyHost host;
    MachineConfig config;
    config.host = &host;
    EXPECT_EQ(RunProgram(config, program), 0);
    EXPECT_GE(host.wideFrames, 3);
    EXPECT_GT(host.narrowCopies, 10) << "rows alike within the mode's width only";
    EXPECT_EQ(host.wrong, 0);
    EXPECT_GT(host.copies, 0);
  }
}

// The text screen, then the same with its horizontal blanking shortened: a raster wider
// than any before, with the same characters in it.
void WidenedTextProgram() {
  for (uint16_t i = 0; i < 2000; ++i) {
    VideoWrite(static_cast<uint16_t>(2 * i), static_cast<uint8_t>('A' + i % 26));
    VideoWrite(static_cast<uint16_t>(2 * i + 1), static_cast<uint8_t>(1 + i % 15));
  }
  for (int i = 0; i < 3; ++i) WaitRetrace();
  // Into the picture: the rows above are drawn at the old width before the change.
  const uint64_t frameStart = MachineNowNs();
  while (MachineNowNs() - frameStart < 7'000'000) PortIn(kInputStatus);
  WriteIndexed(kCrtcIndex, 0x11, 0x0E);  // end vertical retrace, registers 0-7 writable
  WriteIndexed(kCrtcIndex, 0x02, 0x5A);  // horizontal blanking from character 90 on
  for (int i = 0; i < 4; ++i) WaitRetrace();
}

// Records frames, and checks that every raster row ends in its border: what the next row
// would write over if the rows lay too close together.
class BorderCheckingHost : public RecordingHost {
 public:
  void OnFrame(const Frame& frame) override {
    RecordingHost::OnFrame(frame);
    EXPECT_GE(frame.rasterStride, frame.rasterWidth);
    for (int y = frame.activeY; y < frame.activeY + frame.activeHeight; ++y) {
      const uint8_t* row = frame.raster + static_cast<size_t>(y) * frame.rasterStride;
      for (int x = frame.activeX + frame.activeWidth; x < frame.rasterWidth; ++x) {
        if (row[x] != 0) ++borderFaults;
      }
    }
  }
  int borderFaults = 0;
};

TEST(Render, AWiderRasterShowsTheSamePicture) {
  BorderCheckingHost host;
  host.pixels = true;
  RunOnMachine(host, WidenedTextProgram);
  const size_t n = host.frames.size();
  ASSERT_GE(n, 6u);
  const RecordedFrame& narrow = host.frames[n - 6];
  const RecordedFrame& wide = host.frames[n - 1];
  EXPECT_EQ(narrow.rasterWidth, 738);
  EXPECT_GT(wide.rasterWidth, narrow.rasterWidth);
  ASSERT_EQ(wide.imageWidth, 720);
  // The frame that widened holds rows drawn before, moved out to the wider rows.
  for (size_t i = n - 5; i < n; ++i) EXPECT_EQ(host.frames[i].image, narrow.image) << "frame " << i;
  EXPECT_NE(std::count(wide.image.begin(), wide.image.end(), 0), static_cast<long>(wide.image.size()));
  EXPECT_EQ(host.borderFaults, 0);
}

// The text screen, then mode 13h with a pattern, held: a raster far narrower than the one
// before, whose rows move together after a few frames.
void NarrowedRasterProgram() {
  for (uint16_t i = 0; i < 2000; ++i) VideoWrite(static_cast<uint16_t>(2 * i), static_cast<uint8_t>('A' + i % 26));
  for (int i = 0; i < 3; ++i) WaitRetrace();
  SetMode320x200();
  for (uint8_t plane = 0; plane < 4; ++plane) {
    WriteIndexed(kSequencerIndex, 0x02, static_cast<uint8_t>(1 << plane));
    for (int y = 0; y < 200; ++y) {
      for (int x = plane; x < 320; x += 4) VideoWrite(static_cast<uint16_t>(80 * y + x / 4), PatternA(x, y));
    }
  }
  for (int i = 0; i < 16; ++i) WaitRetrace();
}

// Records each frame's raster stride, and marks that disagree with the rows' pixels.
class StrideHost : public ChangeMarkHost {
 public:
  void OnFrame(const Frame& frame) override {
    ChangeMarkHost::OnFrame(frame);
    strides.push_back(frame.rasterStride);
    widths.push_back(frame.rasterWidth);
    images.emplace_back(frame.image, frame.image + static_cast<size_t>(frame.imageWidth) * frame.imageHeight);
  }
  std::vector<int> strides;
  std::vector<int> widths;
  std::vector<std::vector<uint8_t>> images;
};

TEST(Render, ANarrowerRasterHasItsRowsMovedTogetherAndShowsTheSame) {
  StrideHost host;
  MachineConfig config;
  config.host = &host;
  EXPECT_EQ(RunProgram(config, NarrowedRasterProgram), 0);
  const size_t n = host.strides.size();
  ASSERT_GE(n, 16u);
  EXPECT_GT(host.strides[2], 700) << "the text screen's";
  EXPECT_EQ(host.widths[n - 1], 328);
  EXPECT_EQ(host.strides[n - 1], 328) << "the rows moved together";
  EXPECT_GT(host.strides[n - 14], 328) << "not at once";
  // The picture is the pattern before and after the move, and no row is said to change.
  for (const size_t i : {n - 14, n - 1}) {
    ASSERT_EQ(host.images[i].size(), 320u * 200u);
    for (int y = 0; y < 200; y += 7) {
      for (int x = 0; x < 320; x += 3) ASSERT_EQ(host.images[i][static_cast<size_t>(y * 320 + x)], PatternA(x, y)) << i;
    }
  }
  EXPECT_EQ(host.wrongMarks, 0);
  EXPECT_EQ(host.wrongColumns, 0);
}

// Two changes to pixel row 50, in two frames, and two in one frame to row 60: each drawn
// during the vertical retrace, to show from the next frame on.
void TwoRowsChangingProgram() {
  SetMode320x200();
  for (int i = 0; i < 3; ++i) WaitRetrace();
  WriteIndexed(kSequencerIndex, 0x02, 0x0F);
  VideoWrite(50 * 80 + 25, 7);  // pixels 100-103
  WaitRetrace();
  WriteIndexed(kSequencerIndex, 0x02, 0x01);
  VideoWrite(60 * 80 + 2, 7);  // pixel 8
  VideoWrite(60 * 80 + 50, 7);  // pixel 200
  WaitRetrace();
  VideoWrite(50 * 80 + 75, 7);  // pixel 300
  for (int i = 0; i < 3; ++i) WaitRetrace();
}

// What the frames say of two raster lines' changes: per frame, for each line, the frame it
// last changed in, the one before, and the pixels.
class ChangeNotingHost : public RecordingHost {
 public:
  bool WantsColours() const override { return true; }
  void OnFrame(const Frame& frame) override {
    RecordingHost::OnFrame(frame);
    activeX = frame.activeX;
    for (int i = 0; i < 2; ++i) {
      const int line = frame.activeY + 2 * kRows[i];
      notes[i].push_back({frame.lineChangedIn[line], frame.lineChangedBefore[line], frame.lineChangedColumns[line]});
      // The second scan of a double-scanned row changes with the first.
      EXPECT_EQ(frame.lineChangedIn[line + 1], frame.lineChangedIn[line]);
    }
  }
  struct Note {
    uint64_t in = 0;
    uint64_t before = 0;
    Frame::Columns columns;
  };
  static constexpr int kRows[2] = {50, 60};
  std::vector<Note> notes[2];
  int activeX = 0;
};

TEST(Render, ChangedLinesSayWhenAndWhereTheyChanged) {
  ChangeNotingHost host;
  RunOnMachine(host, TwoRowsChangingProgram);
  const std::vector<ChangeNotingHost::Note>& row50 = host.notes[0];
  const std::vector<ChangeNotingHost::Note>& row60 = host.notes[1];
  const size_t n = row50.size();
  ASSERT_GE(n, 6u);
  // The last frames: row 50 changed in the frame before the last three, after a change two
  // frames before that; row 60 in the frame between.
  const uint64_t second = row50[n - 1].in;
  ASSERT_EQ(second, host.frames[n - 3].number);
  EXPECT_EQ(row50[n - 1].before, second - 2);
  const auto x = [&host](int pixel) { return static_cast<uint16_t>(host.activeX + pixel); };
  EXPECT_EQ(row50[n - 1].columns.first, x(300));
  EXPECT_EQ(row50[n - 1].columns.last, x(301));
  // Seen in its own frame, the first change of row 50.
  EXPECT_EQ(row50[n - 5].in, second - 2);
  EXPECT_EQ(row50[n - 5].columns.first, x(100));
  EXPECT_EQ(row50[n - 5].columns.last, x(104));
  // Two changes in one frame: the pixels from the first to the last.
  EXPECT_EQ(row60[n - 1].in, second - 1);
  EXPECT_LT(row60[n - 1].before, second - 2);
  EXPECT_EQ(row60[n - 1].columns.first, x(8));
  EXPECT_EQ(row60[n - 1].columns.last, x(201));
}

}  // namespace
