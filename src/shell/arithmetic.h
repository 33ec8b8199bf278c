// The integer arithmetic the show's formulas are written in.
#pragma once

#include <cstdint>

// Division truncating toward zero (as C++ does; named so the formulas read as written).
inline int32_t Div(int32_t a, int32_t b) { return a / b; }

// 2.14 fixed-point product: the 32-bit product shifted right arithmetically by 14,
// floored, its low 16 bits the result.
inline int16_t Mul14(int16_t v, int16_t k) {
  return static_cast<int16_t>((static_cast<int32_t>(v) * k) >> 14);
}

// The upper 16 bits of a signed 32-bit product: floor(p / 65536).
inline int16_t HighHalf(int32_t p) { return static_cast<int16_t>(p >> 16); }
