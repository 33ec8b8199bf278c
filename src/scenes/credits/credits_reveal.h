// The credits' text blocks, revealed only through the palette: each waits black, flashes
// between one bright colour and a dark version of it, then settles into its own ramp.
#pragma once

#include <cstdint>

#include "video/palette.h"

// The picture's colours with the small balls' grey ramp in 240-255.
extern Palette CreditsPalette;
// What the screen settles to: CreditsPalette with 130-240 black until a block's settling
// starts; the closing fade starts from it.
extern Palette RevealTarget;
// What the DAC holds while the blocks are revealed.
extern Palette RevealPalette;
// 1-18 (18 when every block is shown) and its frame counter.
extern int16_t RevealState;
extern int16_t RevealTimer;

// Entries first + 1 to last get the colour of CreditsPalette entry first; loads the DAC at once.
void FlashRange(Palette& palette, uint8_t first, uint8_t last);
// Entries first to last get CreditsPalette entry first with each component divided by 8;
// loads the DAC at once.
void DimRange(Palette& palette, uint8_t first, uint8_t last);
// Entries first to last get their own CreditsPalette colours; the DAC is not touched.
void RestoreRange(Palette& palette, uint8_t first, uint8_t last);
// One frame of the reveal.
void CreditsRevealStep();
