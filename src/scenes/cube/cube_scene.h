// The cube scene's run: its turning state, its counters and its command characters.
#pragma once

#include <cstdint>

// The outer cube's angles in degrees, 0-359, and what each frame adds to them, -7-7.
extern int16_t CubeAngleX;
extern int16_t CubeAngleY;
extern int16_t CubeAngleZ;
extern int16_t CubeSpinX;
extern int16_t CubeSpinY;
extern int16_t CubeSpinZ;
// Fade-in frames still to come (64 at program start) and frames still to come (300 at
// program start, 64 again after Esc); the scene runs once and never resets them.
extern int16_t CubeFadeInCount;
extern int16_t CubeEndCount;

// Vertices 1-8 of CubeVertices from the master copy.
void ResetOuterCube();
// The picture of an inner solid on outer face 1-6, right after that face's ShadeFace and fill.
void PaintFace(int face);
// A frame's command: '1'-'6' change a spin by 2, '*' stops all three; then the spins are
// clamped and added to the angles.
void ApplyCubeCommand(uint8_t key);
