// The catch-up scanline renderer. Before any change that affects the picture, every line
// the beam has finished since the last catch-up is drawn from the state as it was, so
// mid-frame changes show as they would on the hardware and no line is drawn twice. At the
// start of vertical retrace the frame is complete and goes to the host.
#pragma once

#include <cstdint>

#include "platform/frame.h"
#include "platform/virtual_time.h"

extern uint64_t RendererLineEndNs;  // when the next undrawn line is finished; never while nothing is drawn

// What the catch-up test needs on every video memory write, kept where it inlines.
struct RendererChangeState {
  bool reuse = false;       // the buffers hold this frame's lines so far
  uint32_t shownLow = UINT32_MAX;   // plane offsets the buffered lines were drawn from (low > high: none)
  uint32_t shownHigh = 0;
  uint32_t writtenLow = UINT32_MAX; // plane offsets written during this frame
  uint32_t writtenHigh = 0;
};
extern RendererChangeState RendererChange;

// Power-on; pixels and colours say what the host needs drawn.
void RendererReset(bool pixels, bool colours);
void RendererRenderTo(uint64_t ns);
void RendererPictureChanging();
// No finished line waits to be drawn.
inline bool RendererCaughtUp() { return VirtualNowNs < RendererLineEndNs; }
// Called just before a change that may affect the picture.
inline void RendererCatchUp() {
  if (!RendererCaughtUp()) RendererRenderTo(VirtualNowNs);
  RendererPictureChanging();
}
// Called first thing for a write to video memory, before its planes are worked out.
inline void RendererWriteComing() {
  if (!RendererCaughtUp()) RendererRenderTo(VirtualNowNs);
}
// Called just before a write to video memory at plane offsets low to high: only a write
// inside what the frame shows makes the frame a new picture.
inline void RendererMemoryRangeChanging(uint32_t low, uint32_t high) {
  RendererChangeState& c = RendererChange;
  if (low < c.writtenLow) c.writtenLow = low;
  if (high > c.writtenHigh) c.writtenHigh = high;
  if (c.reuse && high >= c.shownLow && low <= c.shownHigh) c.reuse = false;
}
// Called just before a DAC change: the indices stay, the colours change.
void RendererColoursChanging();
// After the timing was re-anchored: line (in the new numbering) is the one being scanned.
void RendererRetimed(uint64_t line);
// At the start of vertical retrace: the finished frame, with its image or without, then the
// start address is latched for the next one. The frame's buffers stay valid until the next call.
void RendererFinishFrame(Frame& frame, bool image);
