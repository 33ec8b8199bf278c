// The 256-entry DAC colour table: loading and reading it, greyscale, and the fades.
// Fades that take a Palette by value work on their own copy; those taking a reference
// change the caller's palette. Ranges first-last are inclusive and empty when first > last.
#pragma once

#include <array>
#include <cstdint>

// Red, green, blue per entry, 0-63, entries 0-255 in order.
using Palette = std::array<uint8_t, 768>;

// Waits for the start of a vertical retrace, then loads the whole table.
void SetPalette(const Palette& palette);
void SetPaletteNoWait(const Palette& palette);
void GetPalette(Palette& palette);
void BlackPalette();
void WhitePalette();
// Every entry becomes its rounded 30/59/11 grey; the DAC is not touched.
void Greyscale(Palette& palette);
// Each non-zero component of count entries from firstEntry goes down by 1; the DAC is not touched.
void DarkenEntries(uint16_t count, uint8_t* firstEntry);

// Multi-step fades, one retrace-synchronised load per step.
void FadeOut(Palette palette);                                           // 64 steps to black
void FadeIn(const Palette& target);                                      // 63 steps up from the DAC
void FadeInRange(const Palette& target, uint8_t first, uint8_t last);    // 63 steps up from the DAC
void FadeToWhiteRange(Palette palette, uint8_t first, uint8_t last);     // 64 steps up to 63
void FadeDownRange(const Palette& target, uint8_t first, uint8_t last);  // 64 steps down from the DAC
void FadeRangeToward(Palette& palette, const Palette& target, uint8_t first, uint8_t last);  // 63 steps

// Single steps, for scenes that go on animating while they fade.
void FadeOutStep(Palette& palette);
void FadeOutStepNoWait(Palette& palette);
void FadeInStepNoWait(const Palette& target);
void StepPaletteToward(Palette& palette, const Palette& target);
