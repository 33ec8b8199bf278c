// a * b / c without overflow, for time conversions between nanoseconds, dots and ticks.
#pragma once

#include <cstdint>

__extension__ using Uint128 = unsigned __int128;

// floor(a * b / c)
inline uint64_t MulDivFloor(uint64_t a, uint64_t b, uint64_t c) {
  return static_cast<uint64_t>(static_cast<Uint128>(a) * b / c);
}

// ceil(a * b / c)
inline uint64_t MulDivCeil(uint64_t a, uint64_t b, uint64_t c) {
  return static_cast<uint64_t>((static_cast<Uint128>(a) * b + c - 1) / c);
}
