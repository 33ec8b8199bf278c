// Rows enlarged across by a whole factor, each destination row written once from source rows
// looked up at the source width (0x00RRGGBB): a source row as it is, or the blend of two,
// blended at the source width and widened as it is stored. Rows go to a canvas that another
// process reads next: their whole cache lines are stored around the cache where the
// processor can, and FinishRows makes them visible before the canvas is handed over.
#pragma once

#include <cstdint>

// Writes width * factor pixels at out.
void WidenRow(const uint32_t* row, int width, int factor, uint32_t* out);
// upper mixed with weight (1-256) of lower, a component at a time, widened.
void WidenBlendedRows(const uint32_t* upper, const uint32_t* lower, uint32_t weight, int width, int factor,
                      uint32_t* out);
// After the last row of a picture, before another thread or process reads it.
void FinishRows();
