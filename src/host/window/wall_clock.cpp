/*
 * Virtual moments become wall times by their distance from a stored pair of bases, on the same
 * monotonic clock the sleep uses.
 */
#include "host/window/wall_clock.h"

#include <time.h>

#include <cerrno>

uint64_t WallNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t WallPacer::WallFor(uint64_t virtualNs) {
  const uint64_t now = WallNs();
  // From bases of 0, virtual 100 ms asked for at wall 400 ms is past 350, so both bases move and
  // 400 is returned.
  if (!based || now > wallBase + (virtualNs - virtualBase) + kStallNs) {
    based = true;
    wallBase = now;
    virtualBase = virtualNs;
  }
  return wallBase + (virtualNs - virtualBase);
}

void SleepUntil(uint64_t wallNs) {
  const timespec ts{static_cast<time_t>(wallNs / 1'000'000'000u), static_cast<long>(wallNs % 1'000'000'000u)};
  // The deadline is absolute, so sleeping again after a signal adds no delay.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}
