/*
 * Adds, limits and wraps spins and angles in 16 bits.
 */
#include "rotation/spin.h"

void AddSpin(int16_t& spin, int16_t change) { spin = static_cast<int16_t>(spin + change); }

int16_t ClampedSpin(int16_t spin, int16_t limit) { return spin > limit ? limit : spin < -limit ? static_cast<int16_t>(-limit) : spin; }

int16_t TurnedAngle(int16_t angle, int16_t spin, int16_t last) {
  angle = static_cast<int16_t>(angle + spin);
  // One correction suffices only for spins under a full turn; with last 359, 3 - 5 gives 358.
  if (angle < 0) angle = static_cast<int16_t>(angle + 360);
  if (angle > last) angle = static_cast<int16_t>(angle - 360);
  return angle;
}
