// The time of day in hundredths of a second, folded to 16 bits, and one shared mark.
// All differences are taken modulo 65,536, so the fold's wrap does not disturb a wait.
#pragma once

#include <cstdint>

#include "platform/pc.h"

// ((hour * 60 + minute) * 60 + second) * 100 + hundredths, modulo 65,536.
uint16_t FoldCentiClock(const DosTime& time);
// The fold of the DOS time of day now; it advances only at timer ticks, 18.2 a second.
uint16_t CentiClock();

void ClockMark();
// Returns once at least n hundredths have passed since the mark, then marks again.
void WaitSinceMark(uint16_t n);
uint16_t ElapsedSinceMark();
