// VGA graphics controller, ports 0x3CE (index) and 0x3CF (data), and the four latches.
//   4 Read Map Select: bits 0-1, the plane a CPU read returns in read mode 0.
//   5 Graphics Mode: bits 0-1 write mode (0 and 1 modelled), bit 3 read mode (0 modelled),
//     bit 4 odd/even, bit 6 256-colour shift.
//   6 Miscellaneous: bits 2-3 memory map (A000 128K, A000 64K, B000 32K, B800 32K).
// Set/Reset (0, 1), Colour Compare (2, 7), Data Rotate (3) and Bit Mask (8) keep the
// values the BIOS gives them, which make write mode 0 a plain store of the CPU byte.
#pragma once

#include <cstdint>

struct GraphicsControllerState {
  uint8_t index = 0;
  uint8_t regs[9] = {};
  uint32_t latches = 0;  // plane p in bits 8p-8p+7
};
extern GraphicsControllerState GraphicsController;

void GraphicsControllerWriteIndex(uint8_t value);
void GraphicsControllerWriteData(uint8_t value);
uint8_t GraphicsControllerReadData();

inline unsigned GraphicsWriteMode() { return GraphicsController.regs[5] & 0x03; }
inline unsigned GraphicsReadMap() { return GraphicsController.regs[4] & 0x03; }
inline unsigned GraphicsMemoryMap() { return (GraphicsController.regs[6] >> 2) & 0x03; }
