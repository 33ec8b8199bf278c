// Palette lookup 64 indices at a time with the processor's byte permutes (x86's AVX-512
// VBMI), where it has them: the palette held as three planes of 256 bytes (blue, green,
// red), from each of which two permutes and a blend pick 64 components.
#pragma once

#include <cstdint>

// Whether this processor has them.
bool WideColourLookUpWorks();

// count indices, at least 64, looked up in colours (0x00RRGGBB), at out. Only where
// WideColourLookUpWorks says so.
void WideLookUpColours(const uint8_t* indices, const uint32_t* colours, int count, uint32_t* out);
