#include "video/centi_clock.h"

namespace {

uint16_t Mark = 0;

}  // namespace

uint16_t FoldCentiClock(const DosTime& time) {
  uint16_t v = static_cast<uint16_t>(time.hour * 60 + time.minute);
  v = static_cast<uint16_t>(v * 60 + time.second);
  return static_cast<uint16_t>(v * 100 + time.hundredths);
}

uint16_t CentiClock() { return FoldCentiClock(DosGetTime()); }

void ClockMark() { Mark = CentiClock(); }

uint16_t ElapsedSinceMark() { return static_cast<uint16_t>(CentiClock() - Mark); }

void WaitSinceMark(uint16_t n) {
  while (ElapsedSinceMark() < n) {
  }
  // The new mark is when the wait ended, not mark + n, so a late frame is not caught up.
  ClockMark();
}
