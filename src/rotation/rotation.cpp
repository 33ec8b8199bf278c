/*
 * Fills the sine and cosine tables once at start-up, then turns points with the pair of values
 * last picked from them. That current pair is shared state, so an angle must be set before each
 * single-axis turn, and the tables must be filled before that.
 */
#include "rotation/rotation.h"

#include <cmath>
#include <numbers>

#include "maths/arithmetic.h"

int16_t SineTable[371];
int16_t CosineTable[371];
// Until an angle is set, this pair stands for 0 degrees.
int16_t CurrentSin = 0;
int16_t CurrentCos = 16384;
int16_t ObjectOffsetX = 0;
int16_t ObjectOffsetY = 0;
int16_t ObjectOffsetZ = 0;

void RotationStartup() {
  for (int a = 0; a <= 370; ++a) {
    const double radians = a / 180.0 * std::numbers::pi;
    // Rounding matters: 30 degrees gives a sine of 8192, where truncation could lose a unit.
    CosineTable[a] = static_cast<int16_t>(std::lround(std::cos(radians) * 16384));
    SineTable[a] = static_cast<int16_t>(std::lround(std::sin(radians) * 16384));
  }
  ObjectOffsetX = 0;
  ObjectOffsetY = 0;
  ObjectOffsetZ = 0;
}

// The angle is used as an index unchecked, so it must lie within 0 to 370.
void SetRotationAngle(int angle) {
  CurrentCos = CosineTable[angle];
  CurrentSin = SineTable[angle];
}

void RotateX(int count, Point3* points) {
  for (Point3* p = points; p < points + count; ++p) {
    // Both old coordinates are copied first, because the second result needs the value the first
    // one overwrites.
    const int16_t y = p->y;
    const int16_t z = p->z;
    p->y = static_cast<int16_t>(Mul14(y, CurrentCos) + Mul14(z, CurrentSin));
    p->z = static_cast<int16_t>(Mul14(z, CurrentCos) - Mul14(y, CurrentSin));
  }
}

void RotateY(int count, Point3* points) {
  for (Point3* p = points; p < points + count; ++p) {
    const int16_t x = p->x;
    const int16_t z = p->z;
    p->x = static_cast<int16_t>(Mul14(x, CurrentCos) - Mul14(z, CurrentSin));
    p->z = static_cast<int16_t>(Mul14(z, CurrentCos) + Mul14(x, CurrentSin));
  }
}

void RotateZ(int count, Point3* points) {
  for (Point3* p = points; p < points + count; ++p) {
    const int16_t x = p->x;
    const int16_t y = p->y;
    p->x = static_cast<int16_t>(Mul14(x, CurrentCos) - Mul14(y, CurrentSin));
    p->y = static_cast<int16_t>(Mul14(y, CurrentCos) + Mul14(x, CurrentSin));
  }
}

// Turns about different axes don't commute, so changing this order changes the final pose.
void RotateZYX(int count, Point3* points, int angleZ, int angleY, int angleX) {
  SetRotationAngle(angleZ);
  RotateZ(count, points);
  SetRotationAngle(angleY);
  RotateY(count, points);
  SetRotationAngle(angleX);
  RotateX(count, points);
}
