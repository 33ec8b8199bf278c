// The turning of the scenes' spins: each scene keeps its own command table and limits, and
// turns its angles by its spins the same way.
#pragma once

#include <cstdint>

// spin + change in 16 bits, as each scene's command table changes its spins.
void AddSpin(int16_t& spin, int16_t change);
// spin held within -limit to limit.
int16_t ClampedSpin(int16_t spin, int16_t limit);
// angle + spin, brought back by one turn of 360 into 0 to last.
int16_t TurnedAngle(int16_t angle, int16_t spin, int16_t last);
