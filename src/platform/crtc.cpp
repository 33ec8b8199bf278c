/*
 * Takes CRTC register writes through the index and data ports. The renderer catches up before a
 * register changes, and the timing is derived again only afterwards, from the stored value.
 */
#include "platform/crtc.h"

#include "platform/display_timing.h"
#include "platform/renderer.h"
#include "platform/vga_activity.h"

CrtcState Crtc;

namespace {

bool AffectsTiming(uint8_t index) {
  return index <= 0x07 || index == 0x09 || (index >= 0x10 && index <= 0x12) || index == 0x15 ||
         index == 0x16;
}

}  // namespace

void CrtcWriteIndex(uint8_t value) { Crtc.index = value & 0x1F; }

void CrtcWriteData(uint8_t value) {
  const uint8_t i = Crtc.index;
  if (i > 0x18) return;
  const bool writeProtected = (Crtc.regs[0x11] & 0x80) != 0;
  if (writeProtected && i <= 0x07) {
    if (i != 0x07) return;
    // With 0x1F stored, a protected write of 0x00 leaves 0x0F: only line compare bit 8 changes.
    value = static_cast<uint8_t>((Crtc.regs[0x07] & ~0x10) | (value & 0x10));
  }
  VgaActivityCrtc();
  if (i == 0x0C || i == 0x0D) {  // taken only at the next retrace start: nothing on screen changes now
    Crtc.regs[i] = value;
    return;
  }
  RendererCatchUp();
  Crtc.regs[i] = value;
  if (AffectsTiming(i)) TimingRegistersChanged();
}

uint8_t CrtcReadData() { return Crtc.index <= 0x18 ? Crtc.regs[Crtc.index] : 0xFF; }
