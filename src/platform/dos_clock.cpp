#include "platform/dos_clock.h"

#include "platform/virtual_time.h"
#include "platform/wide_math.h"

namespace {

constexpr uint64_t kPitHz = 1193182;
// A tick is 65,536 PIT periods: ticks = ns * kPitHz / kTickNsTimesPitHz.
constexpr uint64_t kTickNsTimesPitHz = 65536ull * 1000000000ull;
constexpr uint64_t kTicksPerDay = 0x1800B0;
// DOS converts ticks with the PIT rate rounded to 1,193,180 Hz: 65536 / 1193180 s per tick.
constexpr uint64_t kDosTickCsNumerator = 6553600;
constexpr uint64_t kDosTickCsDenominator = 1193180;

uint64_t startTicks = 0;

// The time of day holds from one tick to the next, and a wait on the clock asks for it
// thousands of times in between.
struct TimeSpan {
  uint64_t fromNs = 1;
  uint64_t untilNs = 0;
  DosTime time;
};
TimeSpan span;

DosTime TimeNow() {
  const uint64_t now = VirtualNowNs;
  if (now >= span.fromNs && now < span.untilNs) return span.time;
  const DosTime time = DosTimeAt(now);
  if (ShortcutsAllowed) {
    const uint64_t nextTick = MulDivFloor(now, kPitHz, kTickNsTimesPitHz) + 1;
    span = TimeSpan{now, MulDivCeil(nextTick, kTickNsTimesPitHz, kPitHz), time};
  }
  return time;
}

}  // namespace

void DosClockReset(uint32_t timeOfDayCs) {
  // The first tick count whose DOS time is not before the given time.
  span = TimeSpan{};
  startTicks = (timeOfDayCs * kDosTickCsDenominator + kDosTickCsNumerator - 1) / kDosTickCsNumerator;
}

uint32_t BiosTicksAt(uint64_t ns) {
  const uint64_t elapsed = MulDivFloor(ns, kPitHz, kTickNsTimesPitHz);
  return static_cast<uint32_t>((startTicks + elapsed) % kTicksPerDay);
}

DosTime DosTimeAt(uint64_t ns) {
  const uint64_t cs = BiosTicksAt(ns) * kDosTickCsNumerator / kDosTickCsDenominator;
  DosTime t;
  t.hour = static_cast<uint8_t>(cs / 360000);
  t.minute = static_cast<uint8_t>(cs / 6000 % 60);
  t.second = static_cast<uint8_t>(cs / 100 % 60);
  t.hundredths = static_cast<uint8_t>(cs % 100);
  return t;
}

DosTime DosGetTime() {
  PlatformEnter();
  const DosTime t = TimeNow();
  Charge(Profile->dosCallNs);
  return t;
}
