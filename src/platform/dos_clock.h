// The time of day as DOS reports it: the BIOS tick count (the PIT's 1,193,182 Hz divided
// by 65,536, about 18.2 ticks a second, back to 0 after 0x1800B0 ticks at midnight)
// converted to hours, minutes, seconds and hundredths.
#pragma once

#include <cstdint>

#include "platform/pc.h"

// Power-on at that time of day, in hundredths since midnight.
void DosClockReset(uint32_t timeOfDayCs);
uint32_t BiosTicksAt(uint64_t ns);
DosTime DosTimeAt(uint64_t ns);
