/*
 * Each draw advances one unsynchronised global seed.
 */
#include "maths/random.h"

uint32_t RandomSeed = 0;

uint32_t RandomBelow(uint32_t n) {
  RandomSeed = RandomSeed * 134775813u + 1u;
  // Widened to keep the product's high half; n = 0 yields 0.
  return static_cast<uint32_t>((static_cast<uint64_t>(RandomSeed) * n) >> 32);
}
