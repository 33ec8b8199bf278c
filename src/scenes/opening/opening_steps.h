// The opening scene's drawing steps, each on its own for the tests.
#pragma once

#include <cstdint>

// 49 frames, each after a retrace: rows 0-47 of page 0 move down a row and rows 151-198 up
// a row, through the latches in write mode 1; rows 0 and 198 keep their content. Ends in write mode 0.
void OpeningRoll();
// 50 frames, each after a retrace: two rows of colour 1, rows 49 and 149 first, rows 0 and
// 198 last; row 199 is left alone.
void OpeningGrowth();
// One frame of the stripe wipe at position x, in both pages: colour 0 in columns x to x + 4
// of the upper half of each 40-row band and in columns 315 - x to 319 - x of the lower half.
void OpeningWipe(int16_t x);
