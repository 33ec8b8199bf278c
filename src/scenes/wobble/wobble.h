// The wobbling picture scene: the built-in picture with every 4-pixel column shifted up or
// down by a sine wave that travels from right to left, faded in, held and faded out.
// It reads no keys.
#pragma once

#include <cstdint>

// round(20 sin(2 pi i / 80)) for i = 0-79, repeated for 80-159 so that column + phase needs no wrap.
extern int16_t WobbleWave[160];
// 0-79: how far the wave has travelled, one column per frame.
extern uint16_t WobblePhase;

void PrepareWobble();
void WobbleScene();
// One frame: every byte column of the display page at 0 from the source page at 32,000,
// shifted by its wave entry; then the phase moves on. Leaves the last column's write mode.
void WobbleFrame();
