/*
 * Holds the palette behind the DAC ports, each entry both as 6-bit components and as ready-made
 * 32-bit colour. Port writes gather in a pending triple, and both they and bulk loads go through
 * StoreEntry, which keeps the two forms in step.
 */
#include "platform/dac.h"

#include "platform/renderer.h"
#include "platform/vga_activity.h"

DacState Dac;

namespace {

void StoreEntry(unsigned entry, const uint8_t* rgb) {
  VgaActivityDac(entry, rgb);
  for (unsigned c = 0; c < 3; ++c) Dac.colours[entry * 3 + c] = rgb[c] & 0x3F;
  const uint8_t* v = &Dac.colours[entry * 3];
  // A component of 0x2A widens to 0xA8 | 0x02 = 0xAA.
  Dac.rgb[entry] = static_cast<uint32_t>(DacComponentTo8Bit(v[0])) << 16 |
                   static_cast<uint32_t>(DacComponentTo8Bit(v[1])) << 8 | DacComponentTo8Bit(v[2]);
}

}  // namespace

void DacSetWriteIndex(uint8_t index) {
  Dac.writeIndex = index;
  Dac.writeComponent = 0;
  Dac.lastWasRead = false;
}

void DacSetReadIndex(uint8_t index) {
  Dac.readIndex = index;
  Dac.readComponent = 0;
  Dac.lastWasRead = true;
}

void DacWriteData(uint8_t value) {
  Dac.pending[Dac.writeComponent++] = value;
  if (Dac.writeComponent < 3) return;
  // Must precede StoreEntry, while the old colours are still in place.
  RendererColoursChanging();
  StoreEntry(Dac.writeIndex, Dac.pending);
  Dac.writeComponent = 0;
  // The 8-bit index wraps from 255 to 0.
  ++Dac.writeIndex;
}

uint8_t DacReadData() {
  const uint8_t value = Dac.colours[Dac.readIndex * 3 + Dac.readComponent];
  if (++Dac.readComponent == 3) {
    Dac.readComponent = 0;
    ++Dac.readIndex;
  }
  return value;
}

uint8_t DacReadState() { return Dac.lastWasRead ? 0x03 : 0x00; }

void DacLoad(unsigned first, unsigned count, const uint8_t* components) {
  RendererColoursChanging();
  for (unsigned i = 0; i < count; ++i) StoreEntry((first + i) & 0xFF, components + 3 * i);
}
