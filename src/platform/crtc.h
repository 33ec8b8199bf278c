// VGA CRT controller, ports 0x3D4 (index) and 0x3D5 (data), registers 0x00-0x18.
//   0x00-0x05 horizontal total, display end, blanking and retrace (in characters)
//   0x06, 0x07 vertical total and the overflow bits 8 (and 9) of the vertical values
//   0x09 maximum scan line: bits 0-4 lines per row - 1, bit 5 blank start bit 9,
//        bit 6 line compare bit 9, bit 7 double scan
//   0x0A, 0x0B cursor start and end line (0x0A bit 5 hides the cursor)
//   0x0C, 0x0D start address, latched at the start of vertical retrace
//   0x0E, 0x0F cursor location
//   0x10-0x12 vertical retrace start, retrace end (bits 0-3; bit 7 write-protects 0-7),
//        vertical display end
//   0x13 offset: half the row pitch in address units
//   0x14 underline location: bit 6 doubleword addressing
//   0x15, 0x16 vertical blanking start and end
//   0x17 mode control: bit 6 byte (set) or word addressing, bit 5 word-mode wrap bit
//   0x18 line compare bits 0-7 (bit 8 in 0x07 bit 4, bit 9 in 0x09 bit 6)
// While 0x11 bit 7 is set, writes to 0x00-0x07 are ignored, except Overflow bit 4.
#pragma once

#include <cstdint>

struct CrtcState {
  uint8_t index = 0;
  uint8_t regs[0x19] = {};
};
extern CrtcState Crtc;

void CrtcWriteIndex(uint8_t value);
void CrtcWriteData(uint8_t value);
uint8_t CrtcReadData();

inline uint16_t CrtcStartAddress() { return static_cast<uint16_t>(Crtc.regs[0x0C] << 8 | Crtc.regs[0x0D]); }
inline uint16_t CrtcCursorLocation() { return static_cast<uint16_t>(Crtc.regs[0x0E] << 8 | Crtc.regs[0x0F]); }
inline unsigned CrtcLineCompare() {
  return Crtc.regs[0x18] | (Crtc.regs[0x07] & 0x10) << 4 | (Crtc.regs[0x09] & 0x40) << 3;
}
