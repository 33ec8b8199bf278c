/*
 * Runs a page-flipping program on the emulated machine and checks its video timing twice: first
 * from the times of the recorded frames, then by asking the timing functions directly, which work
 * on the shared Timing state the run leaves behind.
 */
#include <gtest/gtest.h>

#include "machine_test_support.h"
#include "platform/display_timing.h"
#include "platform/pc.h"
#include "video/video_modes.h"

namespace {

void FlipPages() {
  SetMode320x200();
  for (int i = 0; i < 10; ++i) ShowPage(static_cast<uint16_t>(i % 2 ? 16000 : 0));
}

TEST(DisplayTiming, Mode320x200FramesAre14268MicrosecondsApart) {
  RecordingHost host;
  host.pixels = false;
  RunOnMachine(host, FlipPages);
  ASSERT_GE(host.frames.size(), 8u);
  int checked = 0;
  for (size_t i = 1; i < host.frames.size(); ++i) {
    // An interval counts only if both its ends are in the mode, which drops the frames around the
    // mode set.
    if (host.frames[i].mode != "320x200" || host.frames[i - 1].mode != "320x200") continue;
    // Each time is cut to whole microseconds before subtracting, so equal periods can differ by
    // one here.
    const int64_t us = static_cast<int64_t>(host.frames[i].timeNs / 1000) - static_cast<int64_t>(host.frames[i - 1].timeNs / 1000);
    EXPECT_NEAR(us, 14268, 1) << "frame " << i;
    ++checked;
  }
  EXPECT_GE(checked, 6);
}

// Nanoseconds times the dot clock outgrow 64 bits about eleven minutes after an anchor;
// line starts and the line at a time must agree on both sides of that moment.
TEST(DisplayTiming, LineTimesStayExactWhereTheirProductsOutgrow64Bits) {
  RecordingHost host;
  host.pixels = false;
  RunOnMachine(host, FlipPages);
  TimingReset(0);
  const uint64_t clock = Timing.dotClockHz;
  ASSERT_EQ(clock, 25175000u);
  const uint64_t shortestNs = Timing.lineDots * 1000000000u / clock;
  const uint64_t boundaryNs = UINT64_MAX / clock;
  // The 100 ms around the boundary hold about 3,147 lines of 31.8 microseconds.
  const uint64_t first = TimingLineAt(boundaryNs - 50000000);
  const uint64_t last = TimingLineAt(boundaryNs + 50000000);
  ASSERT_GT(last - first, 3000u);
  for (uint64_t line = first; line <= last; ++line) {
    const uint64_t start = TimingLineStartNs(line);
    ASSERT_EQ(TimingLineAt(start), line) << "line " << line;
    // A start is the line's first nanosecond; the one before still belongs to the previous line.
    ASSERT_EQ(TimingLineAt(start - 1), line - 1) << "line " << line;
    const uint64_t length = TimingLineStartNs(line + 1) - start;
    // With 800 dots a line lasts 31,777.56 ns, so whole-nanosecond starts lie 31,777 or 31,778
    // apart.
    ASSERT_TRUE(length == shortestNs || length == shortestNs + 1) << "line " << line << " lasts " << length;
  }
}

}  // namespace
