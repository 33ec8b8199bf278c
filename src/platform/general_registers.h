// VGA general registers.
//   0x3C2 write / 0x3CC read, Miscellaneous Output: bit 0 colour I/O addresses (3Dx),
//     bits 2-3 dot clock (0: 25.175 MHz, 1: 28.322 MHz), bits 6-7 sync polarities.
//   0x3DA read, Input Status #1: bit 0 set while the display is not in its active area,
//     bit 3 set during vertical retrace. Reading it also resets the attribute flip-flop.
#pragma once

#include <cstdint>

#include "platform/attribute_controller.h"
#include "platform/display_timing.h"
#include "platform/virtual_time.h"

struct GeneralRegistersState {
  uint8_t miscOutput = 0;
};
extern GeneralRegistersState GeneralRegisters;

void MiscOutputWrite(uint8_t value);
uint8_t MiscOutputRead();
// Input Status #1 (port 0x3DA): also resets the attribute controller's flip-flop.
inline uint8_t InputStatusRead() {
  AttributeResetFlipFlop();
  return TimingStatus(VirtualNowNs);
}

// Dot clock selected by Miscellaneous Output, in Hz.
uint64_t MiscDotClockHz();
