#include "platform/dos_clock.h"

#include "platform/virtual_time.h"
#include "platform/wide_math.h"

namespace {

constexpr uint64_t kPitHz = 1193182;
constexpr uint64_t kTicksPerDay = 0x1800B0;
// DOS converts ticks with the PIT rate rounded to 1,193,180 Hz: 65536 / 1193180 s per tick.
constexpr uint64_t kDosTickCsNumerator = 6553600;
constexpr uint64_t kDosTickCsDenominator = 1193180;

uint64_t startTicks = 0;

}  // namespace

void DosClockReset(uint32_t timeOfDayCs) {
  // The first tick count whose DOS time is not before the given time.
  startTicks = (timeOfDayCs * kDosTickCsDenominator + kDosTickCsNumerator - 1) / kDosTickCsNumerator;
}

uint32_t BiosTicksAt(uint64_t ns) {
  const uint64_t elapsed = MulDivFloor(ns, kPitHz, 65536ull * 1000000000ull);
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
  const DosTime t = DosTimeAt(VirtualNowNs);
  Charge(Profile->dosCallNs);
  return t;
}
