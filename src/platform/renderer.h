// The catch-up scanline renderer. Before any change that affects the picture, every line
// the beam has finished since the last catch-up is drawn from the state as it was, so
// mid-frame changes show as they would on the hardware and no line is drawn twice. At the
// start of vertical retrace the frame is complete and goes to the host.
#pragma once

#include <cstdint>

#include "platform/frame.h"
#include "platform/virtual_time.h"

extern uint64_t RendererLineEndNs;  // when the next undrawn line is finished

// Power-on; pixels and rgb say what the host needs drawn.
void RendererReset(bool pixels, bool rgb);
void RendererRenderTo(uint64_t ns);
void RendererPictureChanging();
// Called just before a change that may affect the picture.
inline void RendererCatchUp() {
  if (VirtualNowNs >= RendererLineEndNs) RendererRenderTo(VirtualNowNs);
  RendererPictureChanging();
}
// After the timing was re-anchored: line (in the new numbering) is the one being scanned.
void RendererRetimed(uint64_t line);
// At the start of vertical retrace: the finished frame, then the start address is latched
// for the next one. The frame's buffers stay valid until the next call.
void RendererFinishFrame(Frame& frame);
