// The cube scene's solids, faces, palette and perspective. Coordinates: x is the viewing
// direction (greater is farther), y grows to the right and z downward on the screen; the eye
// sits at x = -20000 on the axis through the screen centre.
#pragma once

#include <cstdint>

#include "rotation/rotation.h"
#include "video/palette.h"

struct ScreenPoint {
  int16_t x;
  int16_t y;
};

// Numbered 1-21 as the faces name them (entry 0 unused): 1-8 the outer cube, 9-16 the inner
// cube, 17-20 the pyramid's base and 21 its apex.
extern Point3 CubeVertices[22];
extern Point3 CubeMasterVertices[22];
extern ScreenPoint CubeScreenPoints[22];
// Faces 1-17 (entry 0 unused), four vertex numbers each in outline order, so that
// (second - first) x (third - first) points out of the solid: 1-6 outer cube, 7-12 inner
// cube, 13 the pyramid's base and 14-17 its sides (first vertex repeated as the fourth).
extern uint8_t CubeFaces[18][4];
// Ramps of 64: grey, blue, yellow-green, green; the faces use the first three.
extern Palette CubePalette;

// count points into count screen points, by the eye's perspective.
void ProjectCubePoints(int count, const Point3* points, ScreenPoint* screen);
