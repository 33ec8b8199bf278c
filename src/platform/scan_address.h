// How the CRTC's memory address counter becomes a plane offset: doubleword, word (with
// bit 13 or 15 carried into bit 0) or byte addressing, as CRTC 0x14 bit 6 and 0x17 bits 5-6 say.
#pragma once

#include <cstdint>

#include "platform/crtc.h"

struct Addressing {
  unsigned shift = 0;
  unsigned carryBit = 16;  // 16: nothing carried
};

inline Addressing LineAddressing() {
  if (Crtc.regs[0x14] & 0x40) return {2, 14};
  if (!(Crtc.regs[0x17] & 0x40)) return {1, (Crtc.regs[0x17] & 0x20) ? 15u : 13u};
  return {};
}

inline uint16_t ScanAddress(const Addressing& a, uint32_t counter) {
  const uint32_t carried = a.shift == 2 ? counter >> 14 & 3 : a.shift == 1 ? counter >> a.carryBit & 1 : 0;
  return static_cast<uint16_t>(counter << a.shift | carried);
}
