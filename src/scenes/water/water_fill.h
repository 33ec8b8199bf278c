// The water's polygon filler: rows through the four edges, with the clipping rules the
// surface is drawn by (runs starting left of column 11 dropped, runs cut at column 315,
// rows outside 11-180 never drawn).
#pragma once

#include <cstdint>

#include "scenes/water/water_mesh.h"

// Rows top to bottom - 1 of the polygon, and at least one row.
void FillQuad(uint8_t colour, const MeshScreenPoint* corners);
// Pixels left-right of one row, both included. Writes only the Map Mask data port, so the
// sequencer index must still select the Map Mask (the frame's page clear leaves it so).
void DrawSpan(uint16_t row, uint16_t left, uint16_t right, uint8_t colour);
