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

// Where the polygon edge from (x0, y0) to (xe, ye) crosses row: x = (xe - x0)(row - y0) div
// (ye - y0) + x0, differences and quotient in 16 bits. False, and x untouched, for an edge
// wholly above or below the row or a horizontal one; an end on the row counts.
inline bool EdgeCrossing(int16_t x0, int16_t y0, int16_t xe, int16_t ye, int16_t row, int16_t* x) {
  if ((y0 < row && ye < row) || (y0 > row && ye > row) || y0 == ye) return false;
  const int32_t product = int32_t{static_cast<int16_t>(xe - x0)} * static_cast<int16_t>(row - y0);
  *x = static_cast<int16_t>(static_cast<int16_t>(product / static_cast<int16_t>(ye - y0)) + x0);
  return true;
}
