#include "scenes/cube/cube_faces.h"

#include <algorithm>

#include "platform/pc.h"
#include "rotation/facing.h"
#include "shell/arithmetic.h"
#include "video/primitives.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"

uint8_t FaceBrightness = 0;
ScreenPoint FaceQuad[4];

namespace {

// Planes 0 to right mod 4 of a span's last byte.
constexpr uint8_t kSpanRightMask[4] = {0x01, 0x03, 0x07, 0x0F};

void SetMapMaskData(uint8_t mask) { PortOut(kSequencerIndex + 1, mask); }

void FillQuadRow(const ScreenPoint* corners, int16_t row, uint8_t colour) {
  int16_t left = 320;
  int16_t right = -1;
  for (int e = 0; e < 4; ++e) {
    // Edges 4 -> 1, 1 -> 2, 2 -> 3, 3 -> 4.
    const ScreenPoint& a = corners[(e + 3) % 4];
    const ScreenPoint& b = corners[e];
    int16_t x = 0;
    if (!EdgeCrossing(a.x, a.y, b.x, b.y, row, &x)) continue;
    if (x < left) left = x;
    if (x >= right) right = x;
  }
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
  uint16_t top = static_cast<uint16_t>(corners[0].y);
  uint16_t bottom = top;
  for (int i = 1; i < 4; ++i) {
    top = std::min(top, static_cast<uint16_t>(corners[i].y));
    bottom = std::max(bottom, static_cast<uint16_t>(corners[i].y));
  }
  // Compared unsigned, a negative y is very large: a top above the screen starts at row 0.
  if (top > 32000) top = 0;
  if (bottom > 200) bottom = 200;
  for (uint16_t row = top; row < bottom; ++row) FillQuadRow(corners, static_cast<int16_t>(row), colour);
}

void FillFaceSpan(uint16_t row, uint16_t left, uint16_t right, uint8_t colour) {
  uint16_t address = static_cast<uint16_t>(RowOffsetTable[row] + left / 4 + DrawPageOffset);
  const uint8_t leftMask = LeftEdgeMask[left % 4];
  const uint8_t rightMask = kSpanRightMask[right % 4];
  const uint16_t n = static_cast<uint16_t>(right / 4 - left / 4);
  if (n == 0) {
    SetMapMaskData(leftMask & rightMask);
    VideoWrite(address, colour);
    return;
  }
  SetMapMaskData(leftMask);
  VideoWrite(address, colour);
  SetMapMaskData(0x0F);
  for (uint16_t i = 1; i < n; ++i) VideoWrite(++address, colour);
  SetMapMaskData(rightMask);
  VideoWrite(++address, colour);
}
