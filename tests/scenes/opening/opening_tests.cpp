// The opening scene's pieces on small fixtures: the palette morph frame by frame, the roll
// of the lettering bands one row per frame, and the stripe wipe's rectangles in both pages.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "machine_test_support.h"
#include "platform/pc.h"
#include "platform/video_memory.h"
#include "scenes/opening/opening.h"
#include "scenes/opening/opening_steps.h"
#include "video/palette.h"
#include "video/video_modes.h"
#include "video_test_support.h"

namespace {

using Planes = std::vector<uint8_t>;  // the four planes of 64 KiB, one after the other

Planes SnapshotPlanes() { return PlanesOneAfterAnother(); }

// The video memory at every start of vertical retrace.
class PlaneRecorder : public RecordingHost {
 public:
  void OnFrame(const Frame& frame) override {
    RecordingHost::OnFrame(frame);
    snapshots.push_back(SnapshotPlanes());
  }
  std::vector<Planes> snapshots;
};

uint8_t GraphicsWriteMode() {
  PortOut(0x3CE, 0x05);
  return PortIn(0x3CF) & 0x03;
}

// A component pair of the morph and the component after steps 1, 2, 30 and 31.
struct MorphCase {
  uint8_t from;
  uint8_t to;
  std::array<uint8_t, 4> after;
};
constexpr MorphCase kMorphCases[] = {
    {0, 63, {2, 4, 60, 62}},   // 63 away: one short after 31 steps
    {63, 0, {61, 59, 3, 1}},   //
    {1, 63, {3, 5, 61, 63}},   // 62 away: lands in the last step
    {62, 0, {60, 58, 2, 0}},   //
    {5, 0, {3, 1, 0, 0}},      // odd distance: the last step covers 1
    {0, 6, {2, 4, 6, 6}},      //
    {10, 11, {11, 11, 11, 11}},  // within 1: onto the target at once
    {11, 10, {10, 10, 10, 10}},  //
    {20, 20, {20, 20, 20, 20}},  //
    {40, 63, {42, 44, 63, 63}},  //
};
constexpr int kMorphCaseCount = sizeof kMorphCases / sizeof kMorphCases[0];

Palette MorphFrom() {
  Palette p{};
  for (int i = 0; i < kMorphCaseCount; ++i) p[static_cast<size_t>(i)] = kMorphCases[i].from;
  return p;
}
Palette MorphTo() {
  Palette p{};
  for (int i = 0; i < kMorphCaseCount; ++i) p[static_cast<size_t>(i)] = kMorphCases[i].to;
  return p;
}

Palette MorphResult;

void MorphProgram() {
  SetMode320x200();
  MorphResult = MorphFrom();
  SetPalette(MorphResult);
  MorphPaletteBy2(MorphResult, MorphTo());
  WaitRetrace();
  WaitRetrace();
}

TEST(OpeningPalette, MorphMovesTwoPerRetraceForThirtyOneRetraces) {
  const RecordingHost host = RunRecorded(MorphProgram);
  const Palette from = MorphFrom();
  size_t first = 0;  // the frame that shows the start palette
  while (first < host.frames.size() && std::memcmp(host.frames[first].dac.data(), from.data(), 768) != 0) ++first;
  ASSERT_LT(first + 32, host.frames.size());
  const int steps[4] = {1, 2, 30, 31};
  for (int s = 0; s < 4; ++s) {
    const std::vector<uint8_t>& dac = host.frames[first + static_cast<size_t>(steps[s])].dac;
    for (int i = 0; i < kMorphCaseCount; ++i) {
      EXPECT_EQ(dac[static_cast<size_t>(i)], kMorphCases[i].after[s])
          << "from " << int(kMorphCases[i].from) << " to " << int(kMorphCases[i].to) << ", step " << steps[s];
    }
  }
  // Every step is its own retrace: no two consecutive frames of the morph show the same colours.
  for (size_t f = first + 1; f <= first + 31; ++f) EXPECT_NE(host.frames[f].dac, host.frames[f - 1].dac) << "step " << f - first;
  EXPECT_EQ(host.frames[first + 32].dac, host.frames[first + 31].dac);
  for (int i = 0; i < kMorphCaseCount; ++i) EXPECT_EQ(MorphResult[static_cast<size_t>(i)], kMorphCases[i].after[3]) << i;
}

// Every plane byte different from its neighbours in the row, in the plane and in the rows around.
uint8_t RollPattern(int plane, unsigned offset) { return static_cast<uint8_t>(offset * 7 + offset / 80 * 13 + plane * 61); }

uint8_t RollWriteModeAfter = 0xFF;

void RollProgram() {
  SetMode320x200();
  for (int p = 0; p < 4; ++p) {
    for (unsigned o = 0; o < 65536; ++o) VideoPlaneByte(p, o) = RollPattern(p, o);
  }
  OpeningRoll();
  RollWriteModeAfter = GraphicsWriteMode();
  WaitRetrace();
  WaitRetrace();
}

// Where the content of row y comes from after k frames of the roll.
unsigned RolledFrom(unsigned y, unsigned k) {
  if (y <= 48) return y <= k ? 0 : y - k;
  if (y >= 150 && y <= 198) return y + k >= 198 ? 198 : y + k;
  return y;
}

TEST(OpeningRoll, BandsMoveOneRowPerFrameTowardTheImageInAllFourPlanes) {
  PlaneRecorder host;
  host.pixels = false;
  RunOnMachine(host, RollProgram);
  EXPECT_EQ(RollWriteModeAfter, 0);
  auto rolled = [](const Planes& p, unsigned k) {
    for (int plane = 0; plane < 4; ++plane) {
      for (unsigned o = 0; o < 65536; ++o) {
        const unsigned y = o / 80;
        const unsigned source = y < 200 ? RolledFrom(y, k) * 80 + o % 80 : o;
        if (p[plane * 65536 + o] != RollPattern(plane, source)) return false;
      }
    }
    return true;
  };
  size_t first = 0;  // the first frame after one step of the roll
  while (first < host.snapshots.size() && !rolled(host.snapshots[first], 1)) ++first;
  ASSERT_LT(first + 48, host.snapshots.size()) << "the first step is row 0 to 47 down by one, 151 to 198 up by one";
  ASSERT_GT(first, 0u);
  EXPECT_TRUE(rolled(host.snapshots[first - 1], 0));
  // Moving a band from its near end would smear one row over the whole band in one frame.
  for (unsigned k = 2; k <= 49; ++k) EXPECT_TRUE(rolled(host.snapshots[first + k - 1], k)) << "frame " << k;
}

std::vector<Planes> WipeSnapshots;
uint16_t WipeDrawPageAfter = 0;

void WipeProgram() {
  SetMode320x200();
  FillPlanes(9);
  for (unsigned p = 0; p < 4; ++p) FillPlane(p, 1, 32768);  // both pages and the gap after the first
  WipeSnapshots.clear();
  for (int16_t x = 315; x >= 0; x = static_cast<int16_t>(x - 5)) {
    OpeningWipe(x);
    WipeSnapshots.push_back(SnapshotPlanes());
  }
  WipeDrawPageAfter = DrawPageOffset;
}

TEST(OpeningWipe, UpperHalfBandsFromTheRightLowerFromTheLeftFivePixelsAFrameInBothPages) {
  RunRecorded(WipeProgram);
  ASSERT_EQ(WipeSnapshots.size(), 64u);
  EXPECT_EQ(WipeDrawPageAfter, 16384);
  for (unsigned k = 1; k <= 64; ++k) {
    const Planes& p = WipeSnapshots[k - 1];
    unsigned wrong = 0;
    for (unsigned plane = 0; plane < 4; ++plane) {
      for (unsigned o = 0; o < 65536; ++o) {
        uint8_t expected = o < 32768 ? 1 : 9;
        for (const unsigned page : {0u, 16384u}) {
          if (o < page || o >= page + 16000) continue;
          const unsigned y = (o - page) / 80;
          const unsigned x = (o - page) % 80 * 4 + plane;
          const bool wiped = y % 40 < 20 ? x >= 320 - 5 * k : x < 5 * k;
          expected = wiped ? 0 : 1;
        }
        wrong += p[plane * 65536 + o] != expected;
      }
    }
    EXPECT_EQ(wrong, 0u) << "after wipe frame " << k;
  }
}

}  // namespace
