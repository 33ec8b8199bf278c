// VGA attribute controller, port 0x3C0 (index and data through one flip-flop, which a
// read of Input Status #1 resets to "index") and 0x3C1 (data read).
//   index bit 5 (palette address source): clear while the palette is being loaded,
//   which blanks the display to the overscan colour.
//   0x00-0x0F palette: 4-bit text colour -> 6-bit DAC index
//   0x10 mode control: bit 0 graphics, bit 2 line graphics (9th dot repeats C0h-DFh),
//        bit 3 blink, bit 6 256-colour, bit 7 colour select bits 4-5 source
//   0x11 overscan colour: the DAC index of the border
//   0x14 colour select: DAC index bits 6-7 (and 4-5)
// In 256-colour mode the pixel byte is the DAC index (the BIOS palette is the identity).
#pragma once

#include <cstdint>

struct AttributeControllerState {
  bool expectIndex = true;
  uint8_t index = 0x20;
  uint8_t regs[0x15] = {};
};
extern AttributeControllerState AttributeController;

void AttributeWrite(uint8_t value);
uint8_t AttributeReadIndex();
uint8_t AttributeReadData();
inline void AttributeResetFlipFlop() { AttributeController.expectIndex = true; }

inline bool AttributeDisplayEnabled() { return (AttributeController.index & 0x20) != 0; }
inline bool AttributeGraphics() { return (AttributeController.regs[0x10] & 0x01) != 0; }
inline bool AttributeLineGraphics() { return (AttributeController.regs[0x10] & 0x04) != 0; }
inline bool AttributeBlink() { return (AttributeController.regs[0x10] & 0x08) != 0; }
inline bool Attribute256Colour() { return (AttributeController.regs[0x10] & 0x40) != 0; }
inline uint8_t AttributeOverscan() { return AttributeController.regs[0x11]; }

// The DAC index of a 4-bit text colour.
uint8_t AttributeTextColourIndex(unsigned colour);
