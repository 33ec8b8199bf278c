// Display timing from the CRTC, sequencer and Miscellaneous Output registers: where the
// beam is at any virtual time, and so the Input Status bits and the retrace moments.
// Positions are counted in dots from an anchor; a register change re-anchors so that the
// beam goes on from where it was.
#pragma once

#include <cstdint>

struct DisplayTiming {
  uint64_t dotClockHz = 25175000;
  unsigned charDots = 8;
  unsigned hTotal = 100;       // characters per line
  unsigned hDisplay = 80;      // characters of active display
  unsigned hBlankStart = 81;   // first blanked character (blanking lags the counter by one)
  unsigned hBlankEnd = 99;     // first character shown again, modulo hTotal
  unsigned vTotal = 449;       // lines per frame
  unsigned vDisplay = 400;     // lines of active display
  unsigned vBlankStart = 407;  // first blanked line (lagging by one like the horizontal)
  unsigned vBlankEnd = 442;    // first line shown again, modulo vTotal
  unsigned vRetraceStart = 412;
  unsigned vRetraceLines = 2;
  uint64_t lineDots = 800;
  uint64_t frameDots = 800 * 449;
};
extern DisplayTiming Timing;

// Power-on: the beam at the start of vertical retrace at time nowNs.
void TimingReset(uint64_t nowNs);
// Re-derives the timing from the registers, keeping the beam where it is.
void TimingRegistersChanged();

// Lines are numbered from the anchor; a re-anchor renumbers them (see RendererRetimed).
uint64_t TimingLineAt(uint64_t ns);
uint64_t TimingLineStartNs(uint64_t line);
inline unsigned TimingFrameLine(uint64_t line) { return static_cast<unsigned>(line % Timing.vTotal); }
// Start of the first vertical retrace after the beam's position at ns.
uint64_t TimingNextRetraceNs(uint64_t ns);

// Input Status is constant between beam events, and a busy-wait reads it thousands of times
// in a row: the value and the span it holds for.
struct StatusSpan {
  uint64_t fromNs = 1;
  uint64_t untilNs = 0;
  uint8_t value = 0;
};
extern StatusSpan TimingStatusSpan;

// Input Status #1 bits 0 and 3 at ns, worked out afresh.
uint8_t TimingStatusAt(uint64_t ns);
// The first moment after ns at which Input Status #1 & mask may read otherwise than at ns.
uint64_t TimingStatusHoldsUntil(uint64_t ns, uint8_t mask);
// Input Status #1 bits 0 and 3 at ns.
inline uint8_t TimingStatus(uint64_t ns) {
  const StatusSpan& s = TimingStatusSpan;
  if (ns >= s.fromNs && ns < s.untilNs) return s.value;
  return TimingStatusAt(ns);
}
