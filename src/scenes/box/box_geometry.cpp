/*
 * Builds a cube around the origin and turns its corners into screen points. PrepareBoxGeometry
 * fills the corners, their backup, the faces and the texture pointers once. After each turn of
 * BoxVertices, ProjectBox and FaceVisible both read the turned corners and do not depend on each
 * other.
 */
#include "scenes/box/box_geometry.h"

#include <cmath>
#include <cstring>

#include "data/embedded.h"
#include "rotation/facing.h"

const uint8_t* BoxTextures[7] = {};
Point3 BoxVertices[9];
Point3 BoxVerticesBackup[9];
BoxScreenPoint BoxScreenPoints[9];
uint8_t BoxFaces[7][4];
const uint8_t CornerU[4] = {0, 63, 63, 0};
const uint8_t CornerV[4] = {0, 0, 63, 63};

namespace {

constexpr int16_t kEyeDistance = 20000;
constexpr int32_t kFocal = 200;
constexpr int16_t kCentreColumn = 160;
constexpr int16_t kCentreRow = 100;
constexpr int kTextureBytes = 64 * 64;

constexpr int8_t kCornerSigns[8][3] = {
    {1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1},
};
// Numbers refer to the rows of kCornerSigns counted from 1, so the two tables must change
// together. Face 1 takes corners 1, 2, 3 and its cross product points along +x, out of the cube.
constexpr uint8_t kFaces[6][4] = {
    {1, 2, 3, 4}, {6, 5, 8, 7}, {2, 6, 7, 3}, {5, 1, 4, 8}, {7, 8, 4, 3}, {5, 6, 2, 1},
};

int16_t Project(int16_t c, int16_t offset, int16_t d, int16_t centre) {
  // The product needs 32 bits: 3333 * 200 is 666600. At d = 16667 that gives 39, so column 199. d
  // must not be 0.
  const int32_t product = static_cast<int16_t>(c + offset) * kFocal;
  return static_cast<int16_t>(static_cast<int16_t>(product / d) + centre);
}

}  // namespace

void PrepareBoxGeometry() {
  for (int k = 1; k <= 6; ++k) BoxTextures[k] = BoxTexturesData + (k - 1) * kTextureBytes;
  const int16_t half = static_cast<int16_t>(std::lround(5000 / 1.5));
  for (int i = 1; i <= 8; ++i) {
    const int8_t* s = kCornerSigns[i - 1];
    BoxVertices[i] = {static_cast<int16_t>(s[0] * half), static_cast<int16_t>(s[1] * half),
                      static_cast<int16_t>(s[2] * half)};
  }
  std::memcpy(BoxVerticesBackup, BoxVertices, sizeof BoxVertices);
  // Starts at row 1 and fills all six faces in one copy, leaving row 0 unused.
  std::memcpy(BoxFaces[1], kFaces, sizeof kFaces);
}

void ProjectBox() {
  for (int i = 1; i <= 8; ++i) {
    const Point3& p = BoxVertices[i];
    const int16_t d = static_cast<int16_t>(p.x + ObjectOffsetX + kEyeDistance);
    BoxScreenPoints[i] = {Project(p.y, ObjectOffsetY, d, kCentreColumn), Project(p.z, ObjectOffsetZ, d, kCentreRow)};
  }
}

bool FaceVisible(int face) {
  const Point3& a = BoxVertices[BoxFaces[face][0]];
  const Point3& b = BoxVertices[BoxFaces[face][1]];
  const Point3& c = BoxVertices[BoxFaces[face][2]];
  // A result of exactly 0 counts as hidden.
  return FacingCosine(a, b, c) < 0;
}
