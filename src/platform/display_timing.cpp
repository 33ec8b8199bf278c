/*
 * Converts between virtual time and beam position by counting dots from an anchor, a time and a
 * dot number that belong together. Derive turns register bits into frame geometry, and each new
 * geometry gets a new anchor, because old dot counts have no meaning under it. The line, retrace
 * and status queries then work from that shared pair.
 */
#include "platform/display_timing.h"

#include "platform/crtc.h"
#include "platform/general_registers.h"
#include "platform/renderer.h"
#include "platform/sequencer.h"
#include "platform/vga_activity.h"
#include "platform/virtual_time.h"
#include "platform/wide_math.h"

DisplayTiming Timing;
StatusSpan TimingStatusSpan;

namespace {

constexpr uint64_t kNsPerSecond = 1000000000;

uint64_t anchorNs = 0;
uint64_t anchorDot = 0;


// Both conversions take 64-bit arithmetic while the product fits, as it does for the
// first several minutes after an anchor.
uint64_t DotAt(uint64_t ns) {
  uint64_t product;
  if (!__builtin_mul_overflow(ns - anchorNs, Timing.dotClockHz, &product)) return anchorDot + product / kNsPerSecond;
  return anchorDot + MulDivFloor(ns - anchorNs, Timing.dotClockHz, kNsPerSecond);
}

// The first time at which the beam has reached dot (dot >= anchorDot).
uint64_t DotTimeNs(uint64_t dot) {
  uint64_t product;
  if (!__builtin_mul_overflow(dot - anchorDot, kNsPerSecond, &product)) {
    const uint64_t clock = Timing.dotClockHz;
    // Rounds up so that DotAt of the result has reached the dot. At 25,175,000 Hz dot 1 falls at
    // 39.7 ns: 39 ns still gives dot 0, 40 ns gives dot 1.
    return anchorNs + product / clock + (product % clock != 0);
  }
  return anchorNs + MulDivCeil(dot - anchorDot, kNsPerSecond, Timing.dotClockHz);
}

// Counters compare only their low bits for the end values: the first later position whose
// low bits match.
unsigned EndAfter(unsigned start, unsigned target, unsigned mask) {
  // With start 80, target 34 and mask 0x3F, (34 - 80 - 1) & 63 is 17, so the end is 98, whose low
  // six bits are 34. If the low bits already match at start, the result lies a full mask + 1
  // later, never at start itself.
  return start + (((target - start - 1) & mask) + 1);
}

DisplayTiming Derive() {
  const uint8_t* r = Crtc.regs;
  const unsigned ov = r[0x07];
  DisplayTiming t;
  t.dotClockHz = MiscDotClockHz() / (SequencerHalfDotClock() ? 2 : 1);
  t.charDots = SequencerCharacterDots();
  t.hTotal = r[0x00] + 5u;
  t.hDisplay = r[0x01] + 1u;
  const unsigned hbs = r[0x02];
  const unsigned hbeTarget = (r[0x03] & 0x1Fu) | (r[0x05] & 0x80u) >> 2;
  t.hBlankStart = (hbs + 1) % t.hTotal;
  t.hBlankEnd = (EndAfter(hbs, hbeTarget, 0x3F) + 1) % t.hTotal;
  // 0xBF in register 0x06 with overflow bit 0 set gives 0x1BF + 2 = 449 lines. The added constant
  // also keeps the modulos by vTotal below from dividing by zero.
  t.vTotal = (r[0x06] | (ov & 0x01u) << 8 | (ov & 0x20u) << 4) + 2;
  t.vDisplay = (r[0x12] | (ov & 0x02u) << 7 | (ov & 0x40u) << 3) + 1;
  const unsigned vrs = r[0x10] | (ov & 0x04u) << 6 | (ov & 0x80u) << 2;
  t.vRetraceStart = vrs % t.vTotal;
  t.vRetraceLines = EndAfter(vrs, r[0x11] & 0x0Fu, 0x0F) - vrs;
  const unsigned vbs = r[0x15] | (ov & 0x08u) << 5 | (r[0x09] & 0x20u) << 4;
  t.vBlankStart = (vbs + 1) % t.vTotal;
  t.vBlankEnd = (EndAfter(vbs, r[0x16] & 0x7Fu, 0x7F) + 1) % t.vTotal;
  t.lineDots = static_cast<uint64_t>(t.hTotal) * t.charDots;
  t.frameDots = t.lineDots * t.vTotal;
  return t;
}

void Anchor(uint64_t ns, uint64_t dot) {
  anchorNs = ns;
  anchorDot = dot;
  // The empty span (from 1 until 0) matches no time, so the next status read is worked out under
  // the new timing.
  TimingStatusSpan = StatusSpan{};
  VgaActivityRetimed();
}

}  // namespace

void TimingReset(uint64_t nowNs) {
  Timing = Derive();
  Anchor(nowNs, Timing.vRetraceStart * Timing.lineDots);
}

void TimingRegistersChanged() {
  const uint64_t now = VirtualNowNs;
  // The position has to be split into line and dot with the old geometry, before Derive replaces
  // it.
  const uint64_t inFrame = DotAt(now) % Timing.frameDots;
  uint64_t line = inFrame / Timing.lineDots;
  uint64_t dot = inFrame % Timing.lineDots;
  Timing = Derive();
  // A smaller frame or line may no longer contain the old position; that coordinate then restarts
  // at 0.
  if (line >= Timing.vTotal) line = 0;
  if (dot >= Timing.lineDots) dot = 0;
  Anchor(now, line * Timing.lineDots + dot);
  // The new anchor lies within the first frame, so line numbers have dropped back and the renderer
  // is given the current one.
  RendererRetimed(TimingLineAt(now));
  ScheduleNextRetrace();
}

uint64_t TimingLineAt(uint64_t ns) { return DotAt(ns) / Timing.lineDots; }

uint64_t TimingLineStartNs(uint64_t line) {
  const uint64_t dot = line * Timing.lineDots;
  // Times before the anchor cannot be computed, as the unsigned subtraction in DotTimeNs would
  // wrap, so such a line is given the anchor's time.
  return dot <= anchorDot ? anchorNs : DotTimeNs(dot);
}

uint64_t TimingNextRetraceNs(uint64_t ns) {
  const uint64_t dot = DotAt(ns);
  const uint64_t frameStart = dot - dot % Timing.frameDots;
  uint64_t retrace = frameStart + Timing.vRetraceStart * Timing.lineDots;
  // A beam exactly on the retrace start gets the next frame's retrace, so the result is a later
  // one.
  if (retrace <= dot) retrace += Timing.frameDots;
  return DotTimeNs(retrace);
}

uint8_t TimingStatusAt(uint64_t ns) {
  const uint64_t dot = DotAt(ns);
  const uint64_t inFrame = dot % Timing.frameDots;
  const unsigned line = static_cast<unsigned>(inFrame / Timing.lineDots);
  const uint64_t dotInLine = inFrame % Timing.lineDots;
  const uint64_t lineStartDot = dot - dotInLine;
  const bool retrace = (line + Timing.vTotal - Timing.vRetraceStart) % Timing.vTotal < Timing.vRetraceLines;
  const uint64_t displayEndDot = static_cast<uint64_t>(Timing.hDisplay) * Timing.charDots;
  const bool activeLine = line < Timing.vDisplay;
  const bool active = activeLine && dotInLine < displayEndDot;
  // The status holds until display end on an active line, else until the next line.
  const uint64_t changeDot = active ? lineStartDot + displayEndDot : lineStartDot + Timing.lineDots;
  const uint8_t status = static_cast<uint8_t>((active ? 0x00 : 0x01) | (retrace ? 0x08 : 0x00));
  if (ShortcutsAllowed) TimingStatusSpan = StatusSpan{ns, DotTimeNs(changeDot), status};
  return status;
}

namespace {

// The vertical retrace bit changes only at the retrace's first and last lines.
uint64_t RetraceBitChangeDot(uint64_t dot) {
  const uint64_t frameStart = dot - dot % Timing.frameDots;
  const uint64_t start = frameStart + Timing.vRetraceStart * Timing.lineDots;
  const uint64_t end = start + Timing.vRetraceLines * Timing.lineDots;
  const uint64_t nextFrame = frameStart + Timing.frameDots;
  if (end > nextFrame && dot < end - Timing.frameDots) return end - Timing.frameDots;  // last frame's, wrapped
  if (dot < start) return start;
  if (dot < end) return end;
  return start + Timing.frameDots;
}

}  // namespace

uint64_t TimingStatusHoldsUntil(uint64_t ns, uint8_t mask) {
  // When bit 3 is wanted without bit 0, display end and line changes do not matter, so the answer
  // can lie many lines ahead instead of at the next span end.
  if ((mask & 0x09) == 0x08) return DotTimeNs(RetraceBitChangeDot(DotAt(ns)));
  const StatusSpan& s = TimingStatusSpan;
  if (!(ns >= s.fromNs && ns < s.untilNs)) TimingStatusAt(ns);
  return s.untilNs;
}
