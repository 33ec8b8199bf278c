// Four-cornered polygons filled row by row into the draw page: the rows a polygon spans,
// where a row crosses its edges, and one row's run written through the plane masks. Each
// filler clips by its own rules between these steps.
#pragma once

#include <algorithm>
#include <cstdint>

#include "maths/arithmetic.h"

// The corners' least and greatest y, compared unsigned: a top above the screen starts at
// row 0 and a bottom is cut at 200. Corner is any point with int16_t x and y.
template <typename Corner>
void QuadRows(const Corner* corners, uint16_t& top, uint16_t& bottom) {
  top = static_cast<uint16_t>(corners[0].y);
  bottom = top;
  for (int i = 1; i < 4; ++i) {
    top = std::min(top, static_cast<uint16_t>(corners[i].y));
    bottom = std::max(bottom, static_cast<uint16_t>(corners[i].y));
  }
  if (top > 32000) top = 0;
  if (bottom > 200) bottom = 200;
}

// The least and greatest x where row crosses the edges 4 -> 1, 1 -> 2, 2 -> 3, 3 -> 4;
// 320 and -1 where none does.
template <typename Corner>
void QuadRowCrossings(const Corner* corners, int16_t row, int16_t& left, int16_t& right) {
  left = 320;
  right = -1;
  for (int e = 0; e < 4; ++e) {
    const Corner& a = corners[(e + 3) % 4];
    const Corner& b = corners[e];
    int16_t x = 0;
    if (!EdgeCrossing(a.x, a.y, b.x, b.y, row, &x)) continue;
    left = std::min(left, x);
    right = std::max(right, x);
  }
}

// Pixels left-right of one row, both included: the two edge bytes masked, the whole bytes
// between them only while there are at most middleLimit. Writes only the Map Mask data
// port, so the sequencer index must still select the Map Mask.
void WriteRowSpan(uint16_t row, uint16_t left, uint16_t right, uint8_t colour, uint16_t middleLimit);
