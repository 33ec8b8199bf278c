// The wall clock the window paces the show by: monotonic nanoseconds, and sleeping until one.
#pragma once

#include <cstdint>

uint64_t WallNs();
// Sleeps until WallNs() reaches wallNs, through any signal that wakes it early.
void SleepUntil(uint64_t wallNs);
