#include <gtest/gtest.h>

#include <set>

#include "platform/dos_clock.h"
#include "platform/machine.h"
#include "platform/pc.h"

namespace {

uint32_t Cs(const DosTime& t) { return ((t.hour * 60u + t.minute) * 60u + t.second) * 100u + t.hundredths; }

TEST(DosClock, HundredthsAdvanceInTimerTicksOfFiveOrSix) {
  DosClockReset(12 * 360000);
  std::set<uint32_t> steps;
  uint32_t last = Cs(DosTimeAt(0));
  EXPECT_GE(last, 12u * 360000u);  // the first tick at or after the time of power-on
  EXPECT_LT(last, 12u * 360000u + 6);
  for (uint64_t ns = 0; ns < 10'000'000'000ull; ns += 1'000'000) {
    const uint32_t now = Cs(DosTimeAt(ns));
    if (now != last) steps.insert(now - last);
    last = now;
  }
  EXPECT_EQ(steps, (std::set<uint32_t>{5, 6}));
  EXPECT_NEAR(last - 12.0 * 360000, 1000, 6);  // ten seconds later
}

TEST(DosClock, RollsOverAtMidnight) {
  DosClockReset(23 * 360000 + 59 * 6000 + 59 * 100 + 90);
  const DosTime before = DosTimeAt(0);
  EXPECT_EQ(before.hour, 23);
  EXPECT_EQ(before.second, 59);
  const DosTime after = DosTimeAt(200'000'000);
  EXPECT_EQ(Cs(after) / 100, 0u);
}

int callsOffTheClock = 0;

// Asked many times a tick, across midnight, the time is the time of day at each call.
TEST(DosClock, EachCallGetsTheTimeOfDayAtItsMoment) {
  callsOffTheClock = 0;
  MachineConfig config;
  config.startTimeOfDayCs = 23 * 360000 + 59 * 6000 + 59 * 100 + 50;
  RunProgram(config, [] {
    for (int i = 0; i < 300000; ++i) {
      const uint64_t at = MachineNowNs();
      if (Cs(DosGetTime()) != Cs(DosTimeAt(at))) ++callsOffTheClock;
    }
  });
  EXPECT_EQ(callsOffTheClock, 0);
  EXPECT_LT(Cs(DosTimeAt(MachineNowNs())), 6000u);  // past midnight
}

}  // namespace
