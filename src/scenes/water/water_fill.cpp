#include "scenes/water/water_fill.h"

#include <algorithm>

#include "platform/pc.h"
#include "shell/arithmetic.h"
#include "video/primitives.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"

namespace {

constexpr uint16_t kFirstRow = 11;
constexpr uint16_t kLastRow = 180;
constexpr uint16_t kFirstColumn = 11;
constexpr int16_t kLastColumn = 315;
// Whole bytes between a run's edge bytes that the filler still writes; longer runs get
// their two edge bytes only.
constexpr uint16_t kMiddleLimit = 20;

void SetMapMaskData(uint8_t mask) { PortOut(kSequencerIndex + 1, mask); }

void FillQuadRow(const MeshScreenPoint* corners, uint8_t row, uint8_t colour) {
  int16_t left = 320;
  int16_t right = -1;
  for (int e = 0; e < 4; ++e) {
    // Edges 4 -> 1, 1 -> 2, 2 -> 3, 3 -> 4.
    const MeshScreenPoint& a = corners[(e + 3) % 4];
    const MeshScreenPoint& b = corners[e];
    int16_t x = 0;
    if (!EdgeCrossing(a.x, a.y, b.x, b.y, row, &x)) continue;
    left = std::min(left, x);
    right = std::max(right, x);
  }
  // Compared unsigned, a negative left is very large and becomes 0, which the span refuses.
  if (static_cast<uint16_t>(left) > 32000) left = 0;
  if (static_cast<uint16_t>(right) > kLastColumn) right = kLastColumn;
  if (static_cast<uint16_t>(left) > 319) left = 0;
  if (static_cast<uint16_t>(left) <= static_cast<uint16_t>(right)) {
    DrawSpan(row, static_cast<uint16_t>(left), static_cast<uint16_t>(right), colour);
  }
}

}  // namespace

void FillQuad(uint8_t colour, const MeshScreenPoint* corners) {
  uint16_t top = static_cast<uint16_t>(corners[0].y);
  uint16_t bottom = top;
  for (int i = 1; i < 4; ++i) {
    top = std::min(top, static_cast<uint16_t>(corners[i].y));
    bottom = std::max(bottom, static_cast<uint16_t>(corners[i].y));
  }
  if (top > 32000) top = 0;
  if (bottom > 200) bottom = 200;
  // The row counter is a byte.
  uint8_t row = static_cast<uint8_t>(top);
  do {
    FillQuadRow(corners, row, colour);
    ++row;
  } while (row < bottom);
}

void DrawSpan(uint16_t row, uint16_t left, uint16_t right, uint8_t colour) {
  if (row < kFirstRow || row > kLastRow || left < kFirstColumn || left >= right) return;
  uint16_t address = static_cast<uint16_t>(RowOffsetTable[row] + left / 4 + DrawPageOffset);
  const uint8_t leftMask = LeftEdgeMask[left % 4];
  const uint8_t rightMask = RightEdgeMask[(right + 1) % 4];
  const uint16_t n = static_cast<uint16_t>(right / 4 - left / 4);
  if (n == 0) {
    SetMapMaskData(leftMask & rightMask);
    VideoWrite(address, colour);
    return;
  }
  SetMapMaskData(leftMask);
  VideoWrite(address, colour);
  if (n - 1 <= kMiddleLimit) {
    SetMapMaskData(0x0F);
    for (uint16_t i = 1; i < n; ++i) VideoWrite(++address, colour);
  }
  SetMapMaskData(rightMask);
  VideoWrite(++address, colour);
}
