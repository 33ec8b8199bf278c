#include "scenes/cube/cube_faces.h"

#include <algorithm>

#include "rotation/facing.h"
#include "video/quad_rows.h"

uint8_t FaceBrightness = 0;
ScreenPoint FaceQuad[4];

namespace {

// More than a row holds: every whole byte of a run is written.
constexpr uint16_t kNoMiddleLimit = 80;

void FillQuadRow(const ScreenPoint* corners, int16_t row, uint8_t colour) {
  int16_t left = 0;
  int16_t right = 0;
  QuadRowCrossings(corners, row, left, right);
  // A row lying wholly left of the screen would otherwise clamp to a full-width run.
  if (right < 0) return;
  if (static_cast<uint16_t>(left) > 32000) left = 0;
  if (static_cast<uint16_t>(right) > 319) right = 319;
  if (static_cast<uint16_t>(left) <= static_cast<uint16_t>(right)) {
    FillFaceSpan(static_cast<uint16_t>(row), static_cast<uint16_t>(left), static_cast<uint16_t>(right), colour);
  }
}

}  // namespace

bool ShadeFace(int face) {
  const Point3& a = CubeVertices[CubeFaces[face][0]];
  const Point3& b = CubeVertices[CubeFaces[face][1]];
  const Point3& c = CubeVertices[CubeFaces[face][2]];
  const int32_t d = FacingCosine(a, b, c);
  // The cosine between normal and line of sight, scaled by 64: floor(d / 2^22).
  const int32_t k = d >> 22;
  if (k >= 0) return false;
  FaceBrightness = static_cast<uint8_t>(std::min<int32_t>(-k, 63));
  return true;
}

void FillFaceQuad(const ScreenPoint* corners, uint8_t colour) {
  uint16_t top = 0;
  uint16_t bottom = 0;
  QuadRows(corners, top, bottom);
  for (uint16_t row = top; row < bottom; ++row) FillQuadRow(corners, static_cast<int16_t>(row), colour);
}

void FillFaceSpan(uint16_t row, uint16_t left, uint16_t right, uint8_t colour) {
  WriteRowSpan(row, left, right, colour, kNoMiddleLimit);
}
