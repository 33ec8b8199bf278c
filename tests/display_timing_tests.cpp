/*
 * Flips between two pages in 320x200 mode on a recording host and checks that consecutive recorded
 * frames lie 14,268 microseconds apart, give or take one.
 */
#include <gtest/gtest.h>

#include "machine_test_support.h"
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
    // A pair that spans a mode change has no fixed spacing, so both frames must be 320x200.
    if (host.frames[i].mode != "320x200" || host.frames[i - 1].mode != "320x200") continue;
    const int64_t us = static_cast<int64_t>(host.frames[i].timeNs / 1000) - static_cast<int64_t>(host.frames[i - 1].timeNs / 1000);
    EXPECT_NEAR(us, 14268, 1) << "frame " << i;
    ++checked;
  }
  EXPECT_GE(checked, 6);
}

}  // namespace
