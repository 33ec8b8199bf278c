// The centisecond clock on the emulated DOS time of day: the 16-bit fold, its wrap, the
// midnight jump, and waits that mark again when they end.
#include <gtest/gtest.h>

#include "machine_test_support.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "video/centi_clock.h"
#include "video/video_modes.h"

namespace {

// Hundredths since midnight, unfolded, for measuring the waits.
uint32_t TimeOfDayCs() {
  const DosTime t = DosGetTime();
  return ((t.hour * 60u + t.minute) * 60u + t.second) * 100u + t.hundredths;
}

// Runs program on a machine powered on at that time of day.
void RunAt(uint32_t startCs, void (*program)()) {
  RecordingHost host;
  host.pixels = false;
  VideoStartup();
  MachineConfig config;
  config.host = &host;
  config.startTimeOfDayCs = startCs;
  RunProgram(config, program);
}

// What the programs measure.
uint32_t Before = 0;
uint32_t After = 0;
uint16_t Wait = 0;
uint16_t ElapsedAfter = 0;
uint16_t ElapsedBefore = 0;

void MarkAndWait() {
  Before = TimeOfDayCs();
  ClockMark();
  WaitSinceMark(Wait);
  After = TimeOfDayCs();
  ElapsedAfter = ElapsedSinceMark();
}

TEST(CentiClock, FoldsTheTimeOfDayModulo65536) {
  struct Case {
    DosTime time;
    uint16_t folded;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, 0},          {{0, 10, 55, 35}, 65535},    {{0, 10, 55, 36}, 0},
      {{1, 2, 3, 4}, 44624},      {{12, 0, 0, 0}, 60160},      {{23, 59, 59, 99}, 54783},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FoldCentiClock(c.time), c.folded) << int(c.time.hour) << ":" << int(c.time.minute) << ":" << int(c.time.second);
  }
}

TEST(CentiClock, ReadsTheDosTimeOfDay) {
  RunAt(4325340, [] {  // 12:01:33.40
    Before = TimeOfDayCs();
    Wait = CentiClock();
  });
  EXPECT_EQ(Wait, Before % 65536);
}

TEST(CentiClock, WaitEndsAtTheFirstTickAtLeastNHundredthsAfterTheMark) {
  for (const uint16_t n : {uint16_t{1}, uint16_t{5}, uint16_t{6}, uint16_t{100}, uint16_t{150}}) {
    Wait = n;
    RunAt(12 * 360000, MarkAndWait);
    EXPECT_GE(After - Before, n) << n;
    EXPECT_LT(After - Before, n + 6u) << n << ": the time of day moves in ticks of 5 or 6 hundredths";
    EXPECT_EQ(ElapsedAfter, 0) << n << ": the wait ends by taking a new mark";
  }
}

TEST(CentiClock, WaitOfZeroReturnsAtOnceWithANewMark) {
  RunAt(12 * 360000, [] {
    ClockMark();
    for (int i = 0; i < 40; ++i) WaitRetrace();  // about 0.57 s
    ElapsedBefore = ElapsedSinceMark();
    Before = TimeOfDayCs();
    WaitSinceMark(0);
    After = TimeOfDayCs();
    ElapsedAfter = ElapsedSinceMark();
  });
  EXPECT_GE(ElapsedBefore, 50);
  EXPECT_EQ(After, Before);
  EXPECT_EQ(ElapsedAfter, 0);
}

TEST(CentiClock, TheFoldsWrapDoesNotDisturbAWait) {
  Wait = 100;
  RunAt(65 * 65536 + 65500, MarkAndWait);  // the fold is 65,500 at the mark
  EXPECT_GE(Before % 65536, 65490u);
  EXPECT_LT(After % 65536, 200u) << "the fold wrapped during the wait";
  EXPECT_GE(After - Before, 100u);
  EXPECT_LT(After - Before, 106u);
}

TEST(CentiClock, AtMidnightTheElapsedTimeJumpsBy10752) {
  struct Case {
    uint16_t n;
    uint32_t earliestAfterMidnight;  // hundredths after midnight at which the wait may end
    uint32_t latestAfterMidnight;
  };
  // Marked about one second before midnight: at midnight the elapsed time is about
  // 100 + 10,752, so a wait for 5,000 ends at the first tick after it, one for 12,000
  // about 1,148 hundredths later.
  const Case cases[] = {{5000, 0, 6}, {12000, 1148 - 6, 1148 + 12}};
  for (const Case& c : cases) {
    Wait = c.n;
    RunAt(8639900, MarkAndWait);  // 23:59:59.00
    ASSERT_GE(Before, 8639900u);
    ASSERT_LT(After, Before) << "the wait ended after midnight";
    const uint32_t waitedBefore = 8640000 - Before;
    EXPECT_GE(After + waitedBefore + 10752, c.n) << c.n;
    EXPECT_GE(After, c.earliestAfterMidnight) << c.n;
    EXPECT_LE(After, c.latestAfterMidnight) << c.n;
  }
}

TEST(CentiClock, ElapsedSinceMarkNeverDecreasesAndKeepsTheMark) {
  static uint16_t samples[300];
  RunAt(12 * 360000, [] {
    ClockMark();
    for (uint16_t& s : samples) {
      s = ElapsedSinceMark();
      WaitRetrace();
    }
  });
  unsigned increases = 0;
  for (unsigned i = 1; i < std::size(samples); ++i) {
    ASSERT_GE(samples[i], samples[i - 1]) << i;
    const unsigned step = samples[i] - samples[i - 1];
    EXPECT_TRUE(step == 0 || step == 5 || step == 6) << "step " << step << " at " << i;
    increases += step != 0;
  }
  EXPECT_GE(samples[std::size(samples) - 1], 400) << "300 frames of 14.3 ms from one mark";
  EXPECT_GT(increases, 70u);
}

TEST(CentiClock, SuccessiveWaitsDoNotCatchUpALateFrame) {
  RunAt(12 * 360000, [] {
    ClockMark();
    for (int i = 0; i < 20; ++i) WaitRetrace();  // a frame that took about 0.29 s
    Before = TimeOfDayCs();
    WaitSinceMark(10);  // already late: returns at once
    WaitSinceMark(10);  // a full 10 from the late mark
    After = TimeOfDayCs();
  });
  EXPECT_GE(After - Before, 10u);
  EXPECT_LT(After - Before, 16u);
}

}  // namespace
