/*
 * Computes how squarely a triangle faces the eye: two edges give a normal by cross product, which
 * is scaled to unit length and multiplied with the equally scaled line of sight.
 */
#include "rotation/facing.h"

#include <cmath>

#include "maths/arithmetic.h"

namespace {

constexpr int16_t kEyeDistance = 20000;
constexpr int32_t kUnit = 16384;

struct Vector {
  int16_t x;
  int16_t y;
  int16_t z;
};

Vector Difference(const Point3& a, const Point3& b) {
  return {static_cast<int16_t>(a.x - b.x), static_cast<int16_t>(a.y - b.y), static_cast<int16_t>(a.z - b.z)};
}

// Each upper half is at most 16384 in magnitude, but small products vanish: 200 * 300 = 60000
// counts as 0.
int16_t CrossTerm(int16_t a, int16_t b, int16_t c, int16_t d) {
  return static_cast<int16_t>(HighHalf(int32_t{a} * b) - HighHalf(int32_t{c} * d));
}

// To length about 16384, by the rounded real length.
Vector Normalised(const Vector& v) {
  // Three squares can reach 3 * 2^30, which fits only unsigned 32 bits.
  const uint32_t squares = static_cast<uint32_t>(int32_t{v.x} * v.x) + static_cast<uint32_t>(int32_t{v.y} * v.y) +
                           static_cast<uint32_t>(int32_t{v.z} * v.z);
  // The vector must not be zero, since this length is the divisor; (3, 0, 4) has length 5 and
  // becomes (9830, 0, 13107).
  const int32_t length = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(squares))));
  return {static_cast<int16_t>(v.x * kUnit / length), static_cast<int16_t>(v.y * kUnit / length),
          static_cast<int16_t>(v.z * kUnit / length)};
}

}  // namespace

int32_t FacingCosine(const Point3& a, const Point3& b, const Point3& c) {
  const Vector e1 = Difference(b, a);
  const Vector e2 = Difference(c, a);
  const Vector n = Normalised({CrossTerm(e1.y, e2.z, e1.z, e2.y), CrossTerm(e1.z, e2.x, e1.x, e2.z),
                               CrossTerm(e1.x, e2.y, e1.y, e2.x)});
  // Corner minus eye; b.x may be at most 12767 for the sum to fit 16 bits.
  const Vector sight = Normalised({static_cast<int16_t>(b.x + kEyeDistance), b.y, b.z});
  return int32_t{n.x} * sight.x + int32_t{n.y} * sight.y + int32_t{n.z} * sight.z;
}
