// The water surface: a 14x14 grid sampled from a window of the height field, shaded by
// height, turned, projected and drawn as 169 four-cornered polygons in a fixed order.
// Coordinates: x is the viewing direction (greater is farther), y grows to the right and z
// downward on the screen; a tilt of 180 degrees turns the surface over, so that greater
// heights appear higher.
#pragma once

#include <cstdint>

#include "rotation/rotation.h"

constexpr int kMeshSize = 14;
constexpr int kMeshPoints = kMeshSize * kMeshSize;
constexpr int kQuadCount = 169;

struct GridIndex {
  int16_t a;  // grid row, 0-13
  int16_t b;  // grid column, 0-13
};

struct MeshQuad {
  GridIndex corners[4];  // in outline order
  uint8_t colour;
};

struct MeshScreenPoint {
  int16_t x;
  int16_t y;
};

// By point number a * 14 + b: the unrotated mesh of the current window, the copy each
// frame turns in place, and its projection.
extern Point3 MeshGrid[kMeshPoints];
extern Point3 WorkGrid[kMeshPoints];
extern MeshScreenPoint ScreenGrid[kMeshPoints];
// Drawing positions 1-169 (entry 0 unused); the sort moves whole records.
extern MeshQuad QuadList[kQuadCount + 1];

// The window's top-left sample: row 0-306, column 0-186.
extern int16_t WindowRow;
extern int16_t WindowColumn;
// Degrees, 0-370.
extern int16_t SpinAngle;
extern int16_t TiltAngle;

// QuadList in grid order: quad (J - 1) * 13 + I walks the cell of rows I - 1, I and columns J - 1, J.
void BuildQuadList();
// Both grids from the window at (WindowRow, WindowColumn).
void BuildMeshGrid();
// Shades the quads from the unrotated WorkGrid, turns it, projects it and fills every quad
// with a corner on the screen, in list order, into the page at DrawPageOffset.
void DrawMesh();
// DrawMesh's last step: each quad, in list order, filled if one of its corners in ScreenGrid
// lies on the 320x200 screen; a quad with every corner off the screen is skipped whole.
void DrawQuads();
// The one depth sort, nearest first, by the rotated WorkGrid the first DrawMesh leaves.
void SortQuads();
