/*
 * Keeps the attribute registers behind one write port that alternates between index and data, and
 * combines them into DAC indices.
 */
#include "platform/attribute_controller.h"

#include "platform/renderer.h"

AttributeControllerState AttributeController;

void AttributeWrite(uint8_t value) {
  AttributeControllerState& ac = AttributeController;
  // Runs before anything changes, so it sees the old registers.
  RendererCatchUp();
  if (ac.expectIndex) {
    ac.index = value & 0x3F;
  } else if ((ac.index & 0x1F) <= 0x14) {
    ac.regs[ac.index & 0x1F] = value;
  }
  // Flips even when the data was dropped for an index above 0x14.
  ac.expectIndex = !ac.expectIndex;
}

uint8_t AttributeReadIndex() { return AttributeController.index; }

uint8_t AttributeReadData() {
  const unsigned i = AttributeController.index & 0x1F;
  return i <= 0x14 ? AttributeController.regs[i] : 0xFF;
}

uint8_t AttributeTextColourIndex(unsigned colour) {
  const uint8_t palette = AttributeController.regs[colour & 0x0F];
  const uint8_t select = AttributeController.regs[0x14];
  const bool selectHighNibble = (AttributeController.regs[0x10] & 0x80) != 0;
  // Palette 0x3A with select 0x05 gives 0x7A, or 0x5A when mode bit 7 is set.
  const unsigned bits45 = selectHighNibble ? (select & 0x03) << 4 : (palette & 0x30);
  return static_cast<uint8_t>((select & 0x0C) << 4 | bits45 | (palette & 0x0F));
}
