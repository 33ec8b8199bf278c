// VGA DAC: 256 colours of three 6-bit components.
//   0x3C7 write: read index (the next 0x3C9 read starts at red of that entry); read: state
//   0x3C8 write: write index; read: the write index
//   0x3C9 data: three accesses per entry, red, green, blue, then the index moves on.
// The DAC keeps the low 6 bits of each component written; an entry changes when its blue
// component arrives.
#pragma once

#include <cstdint>

struct DacState {
  uint8_t colours[768] = {};
  uint32_t rgb[256] = {};  // the same colours as 0x00RRGGBB with 8-bit components
  uint8_t writeIndex = 0;
  uint8_t readIndex = 0;
  uint8_t writeComponent = 0;
  uint8_t readComponent = 0;
  uint8_t pending[3] = {};
  bool lastWasRead = false;
};
extern DacState Dac;

void DacSetWriteIndex(uint8_t index);
void DacSetReadIndex(uint8_t index);
void DacWriteData(uint8_t value);
uint8_t DacReadData();
uint8_t DacReadState();
// Loads whole entries at once, as the BIOS does at a mode set.
void DacLoad(unsigned first, unsigned count, const uint8_t* components);

// 6-bit component to 8 bits, full scale to full scale.
inline uint8_t DacComponentTo8Bit(uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }
