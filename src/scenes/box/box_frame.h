// The box overlay's run: its turning, the entry flash and the command characters.
#pragma once

#include <cstdint>

// The cube's angles in degrees, 0-359, and what each frame adds to them: 1, -3, 4 after
// PrepareBox, within 4-10 from the first frame on.
extern int16_t BoxAngleX;
extern int16_t BoxAngleY;
extern int16_t BoxAngleZ;
extern int16_t BoxSpinX;
extern int16_t BoxSpinY;
extern int16_t BoxSpinZ;
// Frames of the entry flash still to come: 63 at program start, never reset.
extern uint8_t BoxFadeCount;

// A frame's command: '1'-'6' change a spin by 2; then the spins are clamped into 4-10 and
// added to the angles.
void ApplyBoxCommand(uint8_t key);
