// The ball-object scene's run: the picture's introduction, the frame loop with its commands
// and its border colours, and the closing fade.
#pragma once

#include <cstdint>

#include "video/palette.h"

// The scene's working palette: the picture in 128-255, the balls' ramps in 16-79.
extern Palette BallPalette;
// Frames still to come: 1000 at program start, 63 again after Esc; the scene runs once and
// never resets it.
extern int16_t BallFrameCount;

// A frame's command: '1'-'6' change a spin by 2, '*' stops all three, '+' starts a morph
// toward the next shape, '-' stops a morph where it is; then the spins are clamped to -5-5.
void ApplyBallCommand(uint8_t key);
