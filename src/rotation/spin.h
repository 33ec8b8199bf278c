// The spin commands of the turning scenes and the turning of an angle by its spin; each
// scene keeps its own limits and the keys only it knows.
#pragma once

#include <cstdint>

// '1' and '2' add 2 to and take 2 from spinY, '3' and '4' spinZ, '5' and '6' spinX; any
// other key changes nothing.
void ChangeSpin(uint8_t key, int16_t& spinX, int16_t& spinY, int16_t& spinZ);
// spin held within -limit to limit.
int16_t ClampedSpin(int16_t spin, int16_t limit);
// angle + spin, brought back by one turn of 360 into 0 to last.
int16_t TurnedAngle(int16_t angle, int16_t spin, int16_t last);
