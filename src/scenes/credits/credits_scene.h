// The credits scene's run: the cluster's turning state, the motion script and the
// command characters it feeds itself.
#pragma once

#include <cstdint>

// The cluster's angles in degrees, 0-359, and what each frame adds to them.
extern int16_t OrbitAngleX;
extern int16_t OrbitAngleY;
extern int16_t OrbitAngleZ;
extern int16_t OrbitSpinX;
extern int16_t OrbitSpinY;
extern int16_t OrbitSpinZ;
// 1-11 and its frame counter.
extern int16_t MotionState;
extern int16_t MotionTimer;
// The frame's key: a character code, 0 for none, 27 (Esc) ends the loop after the frame.
extern uint8_t CreditsKey;

// One frame of the motion script; may put a random command into CreditsKey.
void CreditsMotionStep();
// CreditsKey's effect on the spins: '1'-'6' change one by 2, '*' stops all three.
void ApplyCreditsCommand();
// The spins added to the angles, then every spin beyond 10 either way dropped to 0.
void TurnOrbitAngles();
