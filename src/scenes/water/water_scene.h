// The water scene's run: its tables, its palette, the drifting window, the spin and the
// rocking, counted by frames.
#pragma once

#include <cstdint>

#include "video/palette.h"

// Entries 1-200 (entry 0 unused): four periods of a swing of 50 degrees about 180.
extern int16_t RockTable[201];
extern int16_t RockIndex;
// The stored height-field palette made into blue troughs, green slopes and red-to-violet
// text colours 240-255; the closing fade lowers it in place.
extern Palette WaterPalette;
// What each frame adds to WindowRow and WindowColumn: 0 at program start, never reset.
extern int16_t WindowRowStep;
extern int16_t WindowColumnStep;
// Degrees a frame added to SpinAngle.
extern int16_t SpinStep;
// Frames of the run, from 1.
extern int16_t FrameCount;
