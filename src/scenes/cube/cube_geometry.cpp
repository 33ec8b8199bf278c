/*
 * Fills the scene's vertex, face and colour tables and turns rotated points into screen positions.
 * PrepareCubeScene must run before a frame reads these shared globals. The master copy is taken
 * after halving and scaling, because the outer cube is restored from it before each frame's
 * rotation.
 */
#include "scenes/cube/cube_geometry.h"

#include <cmath>
#include <cstring>

#include "scenes/cube/cube.h"

Point3 CubeVertices[22];
Point3 CubeMasterVertices[22];
ScreenPoint CubeScreenPoints[22];
uint8_t CubeFaces[18][4];
Palette CubePalette;

namespace {

constexpr int16_t kEyeDistance = 20000;
constexpr int16_t kFocal = 200;
constexpr int16_t kCentreX = 160;
constexpr int16_t kCentreY = 100;

constexpr Point3 kOuterCorners[8] = {
    {5000, 5000, 5000},   {5000, -5000, 5000},   {5000, -5000, -5000},  {5000, 5000, -5000},
    {-5000, 5000, 5000},  {-5000, -5000, 5000},  {-5000, -5000, -5000}, {-5000, 5000, -5000},
};
constexpr Point3 kPyramidCorners[5] = {
    {-5000, -5000, 5000}, {5000, -5000, 5000}, {5000, 5000, 5000}, {-5000, 5000, 5000}, {0, 0, -7500},
};
constexpr uint8_t kOuterFaces[6][4] = {
    {1, 2, 3, 4}, {6, 5, 8, 7}, {2, 6, 7, 3}, {5, 1, 4, 8}, {7, 8, 4, 3}, {5, 6, 2, 1},
};
constexpr uint8_t kPyramidFaces[5][4] = {
    {20, 17, 18, 19}, {17, 21, 18, 17}, {19, 18, 21, 19}, {21, 20, 19, 21}, {21, 17, 20, 21},
};

void PreparePalette() {
  for (int i = 0; i < 64; ++i) {
    const uint8_t v = static_cast<uint8_t>(i);
    const uint8_t ramps[4][3] = {{v, v, v}, {0, 0, v}, {static_cast<uint8_t>(i / 2), v, 0}, {0, v, 0}};
    for (int r = 0; r < 4; ++r) std::memcpy(&CubePalette[(r * 64 + i) * 3], ramps[r], 3);
  }
  // The dimmest lit shade of a ramp is 10, so a face turning away never vanishes into black.
  for (uint8_t& c : CubePalette) {
    if (c >= 1 && c <= 9) c = 10;
  }
}

Point3 Halved(const Point3& p) {
  return {static_cast<int16_t>(p.x / 2), static_cast<int16_t>(p.y / 2), static_cast<int16_t>(p.z / 2)};
}

// Rounds halves away from zero, as the solids' scale asks.
int16_t ScaledDown(int16_t c) { return static_cast<int16_t>(std::lround(c / 1.1)); }

void PrepareVertices() {
  for (int i = 1; i <= 8; ++i) {
    CubeVertices[i] = kOuterCorners[i - 1];
    CubeVertices[8 + i] = Halved(CubeVertices[i]);
  }
  for (int i = 0; i < 5; ++i) CubeVertices[17 + i] = Halved(kPyramidCorners[i]);
  // 5000 / 1.1 rounds to 4545, the distance at which the paint layouts place the pictures, so a
  // new scale here would move the faces away from them.
  for (int i = 1; i <= 21; ++i) {
    Point3& p = CubeVertices[i];
    p = {ScaledDown(p.x), ScaledDown(p.y), ScaledDown(p.z)};
  }
  std::memcpy(CubeMasterVertices, CubeVertices, sizeof CubeVertices);
}

void PrepareFaces() {
  std::memcpy(CubeFaces[1], kOuterFaces, sizeof kOuterFaces);
  std::memcpy(CubeFaces[13], kPyramidFaces, sizeof kPyramidFaces);
  // Inner corners are numbered 8 above the outer ones: face 1 (1, 2, 3, 4) gives face 7 (9, 10,
  // 11, 12). The outer faces must already be in place.
  for (int f = 1; f <= 6; ++f) {
    for (int k = 0; k < 4; ++k) CubeFaces[6 + f][k] = static_cast<uint8_t>(CubeFaces[f][k] + 8);
  }
}

// With no offset, c 4545 at d 15455 gives 909000 / 15455 = 58, cut toward zero, and so column 218.
// The product needs 32 bits.
int16_t Project(int16_t c, int16_t offset, int16_t d, int16_t centre) {
  const int32_t product = static_cast<int16_t>(c + offset) * int32_t{kFocal};
  return static_cast<int16_t>(static_cast<int16_t>(product / d) + centre);
}

}  // namespace

void PrepareCubeScene() {
  PreparePalette();
  PrepareVertices();
  PrepareFaces();
}

void ProjectCubePoints(int count, const Point3* points, ScreenPoint* screen) {
  for (int i = 0; i < count; ++i) {
    const Point3& p = points[i];
    // x plus its offset must stay within -19999 to 12767: -20000 would divide by zero, and a
    // larger sum would wrap to a negative distance.
    const int16_t d = static_cast<int16_t>(p.x + ObjectOffsetX + kEyeDistance);
    screen[i] = {Project(p.y, ObjectOffsetY, d, kCentreX), Project(p.z, ObjectOffsetZ, d, kCentreY)};
  }
}
