/*
 * Changes spins by key, limits them, and advances an angle by its spin, all on the caller's
 * variables with no state kept here.
 */
#include "rotation/spin.h"

namespace {

void Change(int16_t& spin, int16_t by) { spin = static_cast<int16_t>(spin + by); }

}  // namespace

void ChangeSpin(uint8_t key, int16_t& spinX, int16_t& spinY, int16_t& spinZ) {
  switch (key) {
    case '1': Change(spinY, 2); break;
    case '2': Change(spinY, -2); break;
    case '3': Change(spinZ, 2); break;
    case '4': Change(spinZ, -2); break;
    case '5': Change(spinX, 2); break;
    case '6': Change(spinX, -2); break;
    default: break;
  }
}

// limit must not be negative.
int16_t ClampedSpin(int16_t spin, int16_t limit) { return spin > limit ? limit : spin < -limit ? static_cast<int16_t>(-limit) : spin; }

int16_t TurnedAngle(int16_t angle, int16_t spin, int16_t last) {
  angle = static_cast<int16_t>(angle + spin);
  // One turn suffices for small spins: 1 - 3 = -2 becomes 358.
  if (angle < 0) angle = static_cast<int16_t>(angle + 360);
  // With last 359, 358 + 5 = 363 becomes 3.
  if (angle > last) angle = static_cast<int16_t>(angle - 360);
  return angle;
}
