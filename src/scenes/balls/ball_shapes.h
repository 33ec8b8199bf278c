// The ball object's model: the balls' positions, the shapes they glide into and the glide.
// Coordinates: x is the depth axis (greater is nearer the viewer), y grows to the right and
// z downward on the screen. Shapes are written in small integers and stored as
// (-128 x, 128 y, 128 z), so one shape step is one pixel at depth 0.
#pragma once

#include <cstdint>

#include "rotation/rotation.h"

constexpr int kBallLimit = 92;

// The balls in use, 92 after the precompute.
extern int BallCount;
// Per ball 1-92 (entry 0 unused): where it is, the shape point it moves toward, and its
// colour variant 1-4 (grey, red, green, blue).
extern Point3 BallPoints[kBallLimit + 1];
extern Point3 BallTarget[kBallLimit + 1];
extern uint8_t BallColour[kBallLimit + 1];
// The three rings in shape coordinates, converted only when they become the target.
extern Point3 RingShape[kBallLimit + 1];
// The last morph frame's step per ball and coordinate.
extern Point3 BallDelta[kBallLimit + 1];
// A morph under way (false at program start), the morph frames still to come (50 at program
// start and after every completed morph), and the shape the next '+' builds, 1-3 (1 at
// program start). The scene runs once and never resets them.
extern bool MorphActive;
extern int16_t MorphStepsLeft;
extern int16_t ShapeSelector;

// The next shape into BallTarget: cube outline, monogram, rings. Past the rings the target
// stays as it is and the next call builds the cube outline again.
void BuildTargetShape();
// One morph frame: each coordinate covers the rest of its way divided by the steps left; with
// none left the balls take the target exactly and the morph ends.
void MorphStep();
