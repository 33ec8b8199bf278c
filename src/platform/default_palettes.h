// The colours the video BIOS loads into the DAC at a mode set.
#pragma once

#include <cstdint>

// Mode 13h: the 16 CGA colours, 16 greys, then nine 24-hue wheels (three saturations at
// three intensities), and 8 black entries. 768 components.
void FillDefault256Palette(uint8_t* components);

// Text modes: the 64 EGA colours (6-bit rgbRGB index), 192 components.
void FillDefault64Palette(uint8_t* components);
