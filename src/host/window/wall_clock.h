// The wall clock the window paces the show by: monotonic nanoseconds, and sleeping until one.
#pragma once

#include <cstdint>

uint64_t WallNs();
// Sleeps until WallNs() reaches wallNs, through any signal that wakes it early.
void SleepUntil(uint64_t wallNs);

// Where each moment of virtual time falls on the wall clock: as far on from the first one as
// it is in virtual time, until the show falls more than a stall behind (or Restart is called);
// it then goes on in real time from where it is.
class WallPacer {
 public:
  uint64_t WallFor(uint64_t virtualNs);
  void Restart() { based = false; }

 private:
  static constexpr uint64_t kStallNs = 250'000'000;
  bool based = false;
  uint64_t wallBase = 0;
  uint64_t virtualBase = 0;
};
