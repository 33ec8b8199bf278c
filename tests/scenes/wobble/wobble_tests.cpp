// The wobbling picture: its wave table and the column shifts of one frame, on the emulated VGA.
#include <gtest/gtest.h>

#include <cstdint>

#include "machine_test_support.h"
#include "platform/pc.h"
#include "scenes/wobble/wobble.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"
#include "video_test_support.h"

namespace {

constexpr uint16_t kSource = 32000;

// Every source pixel tells its row and its column apart, and none is colour 0.
uint8_t SourcePixel(unsigned x, unsigned y) { return static_cast<uint8_t>(1 + (y + 7 * x) % 251); }

uint8_t WriteModeAfter = 0;
unsigned FramesToRun = 1;

// The source page filled, the display page stained so that blanked rows show, then frames.
void WobbleFrames() {
  SetMode320x200();
  for (unsigned y = 0; y < 200; ++y) {
    for (unsigned x = 0; x < 320; ++x) VideoPlaneByte(x % 4, kSource + 80 * y + x / 4) = SourcePixel(x, y);
  }
  for (unsigned x = 0; x < 320; ++x) {
    for (unsigned y = 0; y < 200; ++y) VideoPlaneByte(x % 4, 80 * y + x / 4) = 0xEE;
  }
  PrepareWobble();
  for (unsigned i = 0; i < FramesToRun; ++i) WobbleFrame();
  WriteModeAfter = ReadIndexed(kGraphicsIndex, 0x05) & 0x03;
}

// What row y of a column shifted by d shows: a source pixel's row, or -1 for colour 0.
int ShownRow(int d, int y) {
  if (d > 0) return y <= 198 - d ? y + d : -1;
  const int e = -d;
  return y < e ? -1 : y - e;
}

void ExpectColumn(unsigned column, int d, const char* what) {
  for (unsigned p = 0; p < 4; ++p) {
    const unsigned x = 4 * column + p;
    for (int y = 0; y < 200; ++y) {
      const int row = ShownRow(d, y);
      const uint8_t expected = row < 0 ? 0 : SourcePixel(x, static_cast<unsigned>(row));
      ASSERT_EQ(PagePixel(0, x, static_cast<unsigned>(y)), expected) << what << " column " << column << " d " << d << " x " << x << " y " << y;
    }
  }
}

TEST(Wobble, WaveIsTwentyTimesTheSineOverEightyColumnsTwice) {
  WobblePhase = 33;
  PrepareWobble();
  EXPECT_EQ(WobblePhase, 0);
  const struct {
    int entry;
    int16_t value;
  } cases[] = {{0, 0}, {5, 8}, {10, 14}, {20, 20}, {40, 0}, {60, -20}, {79, -2}, {1, 2}};
  for (const auto& c : cases) EXPECT_EQ(WobbleWave[c.entry], c.value) << c.entry;
  for (int i = 0; i < 80; ++i) {
    EXPECT_EQ(WobbleWave[i + 80], WobbleWave[i]) << i;
    EXPECT_GE(WobbleWave[i], -20) << i;
    EXPECT_LE(WobbleWave[i], 20) << i;
    EXPECT_EQ(WobbleWave[(80 - i) % 80], -WobbleWave[i]) << i;  // an odd wave
  }
}

TEST(Wobble, FirstFrameShiftsEachColumnByItsWaveEntry) {
  FramesToRun = 1;
  RunRecorded(WobbleFrames);
  // The named edges: column 0 unshifted, 20 up by 20 rows, 60 down by 20.
  ExpectColumn(0, 0, "unshifted");
  EXPECT_EQ(PagePixel(0, 80, 0), SourcePixel(80, 20));
  EXPECT_EQ(PagePixel(0, 80, 178), SourcePixel(80, 198));
  EXPECT_EQ(PagePixel(0, 80, 179), 0);  // source row 199 is not shown: d + 1 rows of colour 0
  EXPECT_EQ(PagePixel(0, 243, 19), 0);
  EXPECT_EQ(PagePixel(0, 243, 20), SourcePixel(243, 0));
  EXPECT_EQ(PagePixel(0, 243, 199), SourcePixel(243, 179));
  for (unsigned c = 0; c < 80; ++c) ExpectColumn(c, WobbleWave[c], "first frame");
  EXPECT_EQ(WobblePhase, 1);
  EXPECT_EQ(WriteModeAfter, 1);  // column 79 moved down (d = -2): its copy came last
  for (unsigned y = 0; y < 200; ++y) {
    for (unsigned x = 0; x < 320; x += 13) ASSERT_EQ(PagePixel(kSource, x, y), SourcePixel(x, y)) << x << "," << y;
  }
}

TEST(Wobble, TheWaveMovesOneColumnLeftPerFrameAndWraps) {
  const struct {
    unsigned frames;
    uint16_t phaseAfter;
    uint8_t writeMode;  // 0 when the last column moved up
  } cases[] = {{2, 2, 1}, {41, 41, 0}, {80, 0, 1}, {83, 3, 0}};
  for (const auto& c : cases) {
    FramesToRun = c.frames;
    RunRecorded(WobbleFrames);
    EXPECT_EQ(WobblePhase, c.phaseAfter) << c.frames;
    EXPECT_EQ(WriteModeAfter, c.writeMode) << c.frames;
    // The last frame drew column k with the entry column k + 1 had the frame before.
    const unsigned phase = (c.frames - 1) % 80;
    for (unsigned col = 0; col < 80; ++col) ExpectColumn(col, WobbleWave[col + phase], "later frame");
  }
}

}  // namespace
