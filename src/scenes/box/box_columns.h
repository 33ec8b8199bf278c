// The box's texture mapper: a polygon's edges scanned into one entry per screen column,
// each column then drawn as one vertical span stepping through the texture in 8.8 fixed
// point; optionally every edge point rides a sine wave travelling across the screen.
#pragma once

#include <cstdint>

// Where a polygon starts and ends in one column, with the texel at each end. A top row of
// 0 marks an empty half, so row 0 is never a span end.
struct EdgeEntry {
  uint16_t topRow;
  uint8_t topU;
  uint8_t topV;
  uint16_t bottomRow;
  uint8_t bottomU;
  uint8_t bottomV;
};
static_assert(sizeof(EdgeEntry) == 8);

extern EdgeEntry EdgeTable[320];
// Four periods of 160 columns, amplitude 20 rows, read at column + WavePhase.
extern int16_t WaveTable[640];
// Even, 320 down to 2; falling, it moves the wave 2 columns right per frame.
extern int16_t WavePhase;

// WaveTable, and WavePhase 320.
void PrepareWave();
void ClearEdgeTable();
// The columns from the left end up to, not including, the right end; none for a vertical edge.
void ScanEdge(int16_t xa, int16_t ya, int16_t xb, int16_t yb, uint8_t ua, uint8_t va, uint8_t ub, uint8_t vb);
// Every entry's smaller row on top; a column with one end only becomes empty.
void OrderEdges();
// Columns 100-219 of the table into the draw page, rows top to bottom - 2 of each span;
// spans of 2 rows or fewer are left out.
void DrawTexturedColumns(const uint8_t* texture);
