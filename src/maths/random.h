// The program's one pseudo-random sequence: a 32-bit linear congruential generator that
// starts from seed 0 and is never reseeded, so a run without keys is always the same.
#pragma once

#include <cstdint>

extern uint32_t RandomSeed;

// Advances the seed, then returns (seed * n) div 2^32: 0 ... n - 1.
uint32_t RandomBelow(uint32_t n);
