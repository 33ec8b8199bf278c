/*
 * Counts ticks from the clip's start rather than adding up rounded durations, so rounding errors
 * do not pile up.
 */
#include "host/video/clip_timeline.h"

void ClipTimeline::Start(uint64_t timeNs) {
  startNs = timeNs;
  shownTicks = 0;
}

uint64_t ClipTimeline::TicksAt(uint64_t timeNs) const {
  const uint64_t sinceNs = timeNs > startNs ? timeNs - startNs : 0;
  // Adding half the divisor rounds to the nearest tick: at 100 a second, 16,000,000 ns is 1.6
  // ticks and gives 2.
  return (sinceNs * perSecond + 500'000'000) / 1'000'000'000;
}

uint32_t ClipTimeline::Next(uint64_t timeNs) {
  const uint64_t end = TicksAt(timeNs);
  // shownTicks stays put here, so the next picture inherits the brief one's start.
  if (end < shownTicks + shortest) return 0;
  const uint32_t ticks = static_cast<uint32_t>(end - shownTicks);
  shownTicks = end;
  return ticks;
}
