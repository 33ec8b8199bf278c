// VGA sequencer, ports 0x3C4 (index) and 0x3C5 (data).
//   0 Reset: bits 0-1 clear to stop the sequencer (synchronous / asynchronous reset).
//   1 Clocking Mode: bit 0 set for 8-dot characters (9 when clear), bit 3 halves the dot clock.
//   2 Map Mask: bits 0-3 enable CPU writes to planes 0-3.
//   3 Character Map Select: font bank in plane 2 (bank 0 only is modelled).
//   4 Memory Mode: bit 2 clear for odd/even addressing, bit 3 set for chain-4.
#pragma once

#include <cstdint>

#include "platform/video_memory.h"

struct SequencerState {
  uint8_t index = 0;
  uint8_t regs[5] = {};
};
extern SequencerState Sequencer;

inline void SequencerWriteIndex(uint8_t value) { Sequencer.index = value & 0x07; }
void SequencerWriteData(uint8_t value);
// Index 2 selected and the Map Mask written: it changes nothing on screen.
inline void SequencerWriteMapMask(uint8_t value) {
  Sequencer.index = 2;
  Sequencer.regs[2] = value;
  VideoMapMaskChanged(value & 0x0F);
}
uint8_t SequencerReadData();

inline uint8_t SequencerMapMask() { return Sequencer.regs[2] & 0x0F; }
inline bool SequencerChain4() { return (Sequencer.regs[4] & 0x08) != 0; }
inline bool SequencerOddEven() { return (Sequencer.regs[4] & 0x04) == 0; }
inline unsigned SequencerCharacterDots() { return (Sequencer.regs[1] & 0x01) ? 8 : 9; }
inline bool SequencerHalfDotClock() { return (Sequencer.regs[1] & 0x08) != 0; }
