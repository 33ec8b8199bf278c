// A clip's frame durations in a format's ticks (hundredths for GIF, milliseconds for WebP
// and APNG). Each picture's end is the show's time rounded to a tick, so the clip's clock
// is never off by more than half a tick however long it runs. A picture that would last
// less than the format's shortest duration gives way to the next one, which then starts in
// its place: players clamp briefer delays to a tenth of a second.
#pragma once

#include <cstdint>

class ClipTimeline {
 public:
  ClipTimeline(uint32_t ticksPerSecond, uint32_t shortestTicks) : perSecond(ticksPerSecond), shortest(shortestTicks) {}

  // The clip's first picture is shown from timeNs on.
  void Start(uint64_t timeNs);
  // A new picture from timeNs on: the ticks the picture before it is shown for, or 0 when
  // that one would be too brief and the new one takes its place.
  uint32_t Next(uint64_t timeNs);
  // The clip ends at timeNs: the ticks from the last picture's start to there (maybe fewer
  // than the shortest duration; the caller gives them to the picture before).
  uint32_t End(uint64_t timeNs) const { return static_cast<uint32_t>(TicksAt(timeNs) - shownTicks); }
  uint32_t Shortest() const { return shortest; }

 private:
  uint64_t TicksAt(uint64_t timeNs) const;

  uint32_t perSecond;
  uint32_t shortest;
  uint64_t startNs = 0;
  uint64_t shownTicks = 0;  // where the pictures handed out so far end
};
