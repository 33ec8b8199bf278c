// Lookups of palette indices 64 at a time with the processor's byte permutes (x86's AVX-512
// VBMI), where it has them: a table of 256 bytes is four vectors, from which two permutes
// and a blend pick the entries of 64 indices. A palette is held as three such tables (blue,
// green and red components).
#pragma once

#include <cstdint>

// Whether this processor has them.
bool WideColourLookUpWorks();

// count indices, at least 64, looked up in colours (0x00RRGGBB), at out. Only where
// WideColourLookUpWorks says so.
void WideLookUpColours(const uint8_t* indices, const uint32_t* colours, int count, uint32_t* out);

// Of count indices (any count), where the first and one past the last that marks (256
// bytes, 0: not marked) marks lie, at first and last; false where none is. Only where
// WideColourLookUpWorks says so.
bool WideFindMarked(const uint8_t* indices, int count, const uint8_t* marks, int* first, int* last);
