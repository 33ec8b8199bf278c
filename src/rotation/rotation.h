// Sine and cosine tables in 2.14 fixed point (16384 = 1.0) for whole degrees 0-370, and
// in-place rotation of point arrays about one axis at a time.
#pragma once

#include <cstdint>

struct Point3 {
  int16_t x;
  int16_t y;
  int16_t z;
};
static_assert(sizeof(Point3) == 6);

extern int16_t SineTable[371];
extern int16_t CosineTable[371];
extern int16_t CurrentSin;
extern int16_t CurrentCos;
extern int16_t ObjectOffsetX;
extern int16_t ObjectOffsetY;
extern int16_t ObjectOffsetZ;

// Start-up: both tables, and the three object offsets 0.
void RotationStartup();
void SetRotationAngle(int angle);
// Each turns the first count points in place by the current angle:
// RotateZ from +x toward +y, RotateY from +x toward +z, RotateX from +z toward +y.
void RotateX(int count, Point3* points);
void RotateY(int count, Point3* points);
void RotateZ(int count, Point3* points);
// The first count points turned by angleZ about z, then by angleY about y, then by angleX
// about x, the angles in the order of the turns; the current angle is angleX afterwards.
void RotateZYX(int count, Point3* points, int angleZ, int angleY, int angleX);
