// Two 0x00RRGGBB colours mixed, weight (0-256) of the second: each component rounded down.
#pragma once

#include <cstdint>

inline uint32_t BlendColours(uint32_t a, uint32_t b, uint32_t weight) {
  if (weight == 0) return a;
  const uint32_t keep = 256 - weight;
  // Red and blue side by side: each sum stays within its 16 bits.
  const uint32_t redBlue = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8) & 0xFF00FF;
  const uint32_t green = (((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8) & 0x00FF00;
  return redBlue | green;
}
