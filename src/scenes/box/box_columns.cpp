/*
 * Paints a textured convex polygon column by column, using EdgeTable as the only link between
 * scanning and drawing. For each polygon the table is cleared, every edge goes through ScanEdge,
 * OrderEdges puts the upper end first, and DrawTexturedColumns fills the spans. The order is
 * fixed, because a row of 0 is what tells an unused half from a filled one. PrepareWave must have
 * run before edges are scanned with the wave on.
 */
#include "scenes/box/box_columns.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "scenes/dots/dots.h"
#include "video/primitives.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"

EdgeEntry EdgeTable[320];
int16_t WaveTable[640];
int16_t WavePhase = 320;

namespace {

constexpr uint16_t kFirstColumn = 100;
constexpr uint16_t kEndColumn = 220;
constexpr uint16_t kRowBytes = 80;
constexpr int16_t kTextureRow = 64;

uint8_t UpperByte(uint16_t accumulator) { return static_cast<uint8_t>(accumulator >> 8); }

// The 8.8 step from a to b over n: the product formed in 16 bits, the division truncating.
int16_t Step(int a, int b, int16_t n) { return static_cast<int16_t>(static_cast<int16_t>(256 * (b - a)) / n); }

// A texel offset that moves by the whole part of an 8.8 step each row and carries the
// signed fraction, so after k rows it has moved by k * step / 256 truncated toward zero.
struct TexelStepper {
  int16_t whole;
  // Takes the sign of the step, -255 to 255: a step of -300 with unit 64 gives whole -64 and
  // fraction -44.
  int16_t fraction;
  int16_t carry;
  // Stays within -255 to 255 between calls. With fraction -44 the sixth call reaches -264, leaves
  // -8 and returns -128 instead of -64.
  int16_t sum = 0;

  TexelStepper(int16_t step, int16_t unit)
      : whole(static_cast<int16_t>(step / 256 * unit)), fraction(static_cast<int16_t>(step % 256)), carry(unit) {}

  int16_t Advance() {
    sum = static_cast<int16_t>(sum + fraction);
    if (sum >= 256) {
      sum = static_cast<int16_t>(sum - 256);
      return static_cast<int16_t>(whole + carry);
    }
    if (sum <= -256) {
      sum = static_cast<int16_t>(sum + 256);
      return static_cast<int16_t>(whole - carry);
    }
    return whole;
  }
};

void DrawColumn(uint16_t c, const EdgeEntry& e, const uint8_t* texture) {
  const int16_t h = static_cast<int16_t>(e.bottomRow - e.topRow);
  // Also keeps Step from dividing by zero.
  if (h <= 2) return;
  TexelStepper u(Step(e.topU, e.bottomU, h), 1);
  TexelStepper v(Step(e.topV, e.bottomV, h), kTextureRow);
  int16_t texel = static_cast<int16_t>(e.topU + kTextureRow * e.topV);
  // One plane and one start address serve the whole span.
  WriteIndexed(kSequencerIndex, 0x02, static_cast<uint8_t>(1 << (c % 4)));
  // Four neighbouring columns share one byte address and differ only in plane, hence c / 4 here
  // and c % 4 in the mask.
  uint16_t address = static_cast<uint16_t>(RowOffsetTable[e.topRow] + c / 4 + DrawPageOffset);
  for (int16_t k = 0; k <= h - 2; ++k) {
    VideoWrite(address, texture[texel]);
    address = static_cast<uint16_t>(address + kRowBytes);
    texel = static_cast<int16_t>(texel + u.Advance() + v.Advance());
  }
}

}  // namespace

void PrepareWave() {
  // The index x + WavePhase reaches at most 319 + 320 = 639, the last entry.
  for (int i = 0; i < 640; ++i) {
    WaveTable[i] = static_cast<int16_t>(std::lround(20 * std::sin(2 * std::numbers::pi * i / 160)));
  }
  WavePhase = 320;
}

// Needed before each polygon: a leftover top row would make ScanEdge store a first edge as the
// second.
void ClearEdgeTable() { FillBytes(EdgeTable, sizeof EdgeTable, 0); }

void ScanEdge(int16_t xa, int16_t ya, int16_t xb, int16_t yb, uint8_t ua, uint8_t va, uint8_t ub, uint8_t vb) {
  // A vertical edge adds no column of its own, and dx would be 0 in the divisions below.
  if (xa == xb) return;
  if (xa > xb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
    std::swap(ua, ub);
    std::swap(va, vb);
  }
  const int16_t dx = static_cast<int16_t>(xb - xa);
  const int16_t stepY = Step(ya, yb, dx);
  const int16_t stepU = Step(ua, ub, dx);
  const int16_t stepV = Step(va, vb, dx);
  // Rows 0-255 fit the unsigned 8.8 form, and negative steps work by wrapping. From row 50 to 60
  // over 40 columns the step is 64, so the row becomes 51 after four columns.
  uint16_t accY = static_cast<uint16_t>(256 * ya);
  uint16_t accU = static_cast<uint16_t>(256 * ua);
  uint16_t accV = static_cast<uint16_t>(256 * va);
  // The right end is left out so that a corner shared by two edges is not entered twice. x indexes
  // the table unchecked, so both ends must lie within 0-320.
  for (int16_t x = xa; x < xb; ++x) {
    uint16_t row = UpperByte(accY);
    if (BoxWaveOn) row = static_cast<uint16_t>(row + WaveTable[x + WavePhase]);
    EdgeEntry& e = EdgeTable[x];
    // The first edge to cross a column fills the top half and the next one the bottom, whichever
    // is higher on the screen.
    if (e.topRow == 0) {
      e.topRow = row;
      e.topU = UpperByte(accU);
      e.topV = UpperByte(accV);
    } else {
      e.bottomRow = row;
      e.bottomU = UpperByte(accU);
      e.bottomV = UpperByte(accV);
    }
    accY = static_cast<uint16_t>(accY + stepY);
    accU = static_cast<uint16_t>(accU + stepU);
    accV = static_cast<uint16_t>(accV + stepV);
  }
}

void OrderEdges() {
  for (EdgeEntry& e : EdgeTable) {
    // With one end only, bottomRow is still 0, so the swap moves that 0 to the top and
    // DrawTexturedColumns skips the column.
    if (e.topRow > e.bottomRow) {
      std::swap(e.topRow, e.bottomRow);
      std::swap(e.topU, e.bottomU);
      std::swap(e.topV, e.bottomV);
    }
  }
}

void DrawTexturedColumns(const uint8_t* texture) {
  for (uint16_t c = kFirstColumn; c < kEndColumn; ++c) {
    if (EdgeTable[c].topRow != 0) DrawColumn(c, EdgeTable[c], texture);
  }
}
