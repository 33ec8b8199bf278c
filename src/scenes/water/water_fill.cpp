#include "scenes/water/water_fill.h"

#include "video/quad_rows.h"

namespace {

constexpr uint16_t kFirstRow = 11;
constexpr uint16_t kLastRow = 180;
constexpr uint16_t kFirstColumn = 11;
constexpr int16_t kLastColumn = 315;
// Whole bytes between a run's edge bytes that the filler still writes; longer runs get
// their two edge bytes only.
constexpr uint16_t kMiddleLimit = 20;

void FillQuadRow(const MeshScreenPoint* corners, uint8_t row, uint8_t colour) {
  int16_t left = 0;
  int16_t right = 0;
  QuadRowCrossings(corners, row, left, right);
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
  uint16_t top = 0;
  uint16_t bottom = 0;
  QuadRows(corners, top, bottom);
  // The row counter is a byte.
  uint8_t row = static_cast<uint8_t>(top);
  do {
    FillQuadRow(corners, row, colour);
    ++row;
  } while (row < bottom);
}

void DrawSpan(uint16_t row, uint16_t left, uint16_t right, uint8_t colour) {
  if (row < kFirstRow || row > kLastRow || left < kFirstColumn || left >= right) return;
  WriteRowSpan(row, left, right, colour, kMiddleLimit);
}
