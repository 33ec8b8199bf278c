/*
 * Computes the scene's tables: two coils of 484 points, a closed camera path and random star
 * positions. The coordinates are scaled for 16-bit storage and for the 32768-unit space in which
 * the frame code wraps them.
 */
#include <cmath>
#include <numbers>

#include "maths/random.h"
#include "scenes/dots/dot_scene.h"

Point3 DotObjectA[kObjectPoints + 1];
Point3 DotObjectB[kObjectPoints + 1];
PathEntry CameraPath[kPathEntries];
Star StarField[kStars];

namespace {

// Nearest integer, halves away from zero.
int16_t Rounded(double v) { return static_cast<int16_t>(std::round(v)); }

// A coil wound `turns` times round a torus of radius ring about the x axis, with tube radius tube.
void ComputeCoil(Point3* points, double tube, double ring, int turns) {
  for (int k = 0; k < kObjectPoints; ++k) {
    const double phi = 2 * std::numbers::pi * k / kObjectPoints;
    const double theta = turns * phi;
    const double radius = ring + tube * std::sin(theta);
    points[k] = {Rounded(tube * std::cos(theta)), Rounded(radius * std::cos(phi)), Rounded(radius * std::sin(phi))};
  }
  points[kObjectPoints] = points[0];
}

}  // namespace

void ComputeDotTables() {
  // The tube is wider than the ring, so radius runs from -4096 to 12288 and the coil passes
  // through the axis.
  ComputeCoil(DotObjectA, 8192, 4096, 50);
  ComputeCoil(DotObjectB, 1638.4, 6553.6, 20);
  for (int i = 0; i < kPathEntries; ++i) {
    // Dividing by 1250 makes the last entry a full turn, equal to the first.
    const double t = 2 * std::numbers::pi * i / (kPathEntries - 1);
    CameraPath[i] = {Rounded(30000 * std::sin(t)), Rounded(20000 * std::sin(3 * t)), Rounded(20000 * std::cos(4 * t))};
  }
}

void FillStarField() {
  for (Star& s : StarField) {
    s.vertical = static_cast<int16_t>(static_cast<int32_t>(RandomBelow(65534)) - 32768);
    s.horizontal = static_cast<int16_t>(static_cast<int32_t>(RandomBelow(65535)) - 32768);
    s.depth = static_cast<uint16_t>(RandomBelow(32767));
  }
}
