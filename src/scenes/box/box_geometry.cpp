#include "scenes/box/box_geometry.h"

#include <cmath>
#include <cstring>

#include "data/embedded.h"
#include "shell/arithmetic.h"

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
constexpr int32_t kUnit = 16384;
constexpr int kTextureBytes = 64 * 64;

constexpr int8_t kCornerSigns[8][3] = {
    {1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1},
};
constexpr uint8_t kFaces[6][4] = {
    {1, 2, 3, 4}, {6, 5, 8, 7}, {2, 6, 7, 3}, {5, 1, 4, 8}, {7, 8, 4, 3}, {5, 6, 2, 1},
};

struct Vector {
  int16_t x;
  int16_t y;
  int16_t z;
};

Vector Difference(const Point3& a, const Point3& b) {
  return {static_cast<int16_t>(a.x - b.x), static_cast<int16_t>(a.y - b.y), static_cast<int16_t>(a.z - b.z)};
}

int16_t CrossTerm(int16_t a, int16_t b, int16_t c, int16_t d) {
  return static_cast<int16_t>(HighHalf(int32_t{a} * b) - HighHalf(int32_t{c} * d));
}

// To length about 16384 in 2.14, by the rounded real length.
Vector Normalised(const Vector& v) {
  const uint32_t squares = static_cast<uint32_t>(int32_t{v.x} * v.x) + static_cast<uint32_t>(int32_t{v.y} * v.y) +
                           static_cast<uint32_t>(int32_t{v.z} * v.z);
  const int32_t length = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(squares))));
  return {static_cast<int16_t>(v.x * kUnit / length), static_cast<int16_t>(v.y * kUnit / length),
          static_cast<int16_t>(v.z * kUnit / length)};
}

int16_t Project(int16_t c, int16_t offset, int16_t d, int16_t centre) {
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
  const Vector e1 = Difference(b, a);
  const Vector e2 = Difference(c, a);
  const Vector n = Normalised({CrossTerm(e1.y, e2.z, e1.z, e2.y), CrossTerm(e1.z, e2.x, e1.x, e2.z),
                               CrossTerm(e1.x, e2.y, e1.y, e2.x)});
  const Vector sight = Normalised({static_cast<int16_t>(b.x + kEyeDistance), b.y, b.z});
  return int32_t{n.x} * sight.x + int32_t{n.y} * sight.y + int32_t{n.z} * sight.z < 0;
}
