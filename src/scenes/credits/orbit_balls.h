// Eight small shaded balls at the corners of a turning cube around the large ball of the
// credits picture, hidden pixel by pixel where they pass behind it although it is only part
// of the background. Coordinates: x is the depth (greater is farther), y grows to the right
// and z downward on the screen; the large ball is a sphere of radius 5200 at the origin.
#pragma once

#include <cstdint>

#include "rotation/rotation.h"

struct OrbitCentre {
  int16_t x;
  int16_t y;
};

// The ball centres as prepared, and the working copy turned and sorted every frame.
extern Point3 OrbitBase[8];
extern Point3 OrbitPoints[8];
// Screen centres in the order of OrbitPoints after sorting.
extern OrbitCentre OrbitScreen[8];
// The centres last drawn into the page at 0 and into the page at 16000.
extern OrbitCentre OrbitEraseA[8];
extern OrbitCentre OrbitEraseB[8];
// Front-surface depth at screen distance [a][b] from a ball's centre, in steps of 100
// (smaller is nearer); 32766 outside the ball. Radius 52 and 14.
extern int16_t BigBallDepth[53][53];
extern int16_t SmallBallDepth[15][15];
// A 31x31 shaded ball in colours 240-255 on 0, stored by screen column: [column][row].
extern uint8_t OrbitBallImage[961];

void BuildSphereTables();
void ResetOrbitPoints();
// Farthest first: descending x.
void SortOrbitBalls();
void ProjectOrbitBalls();
// Restores the background under the balls last drawn into the draw page from the clean
// page at 32000, then records this frame's centres for that page. Leaves write mode 0.
void EraseOrbitBalls();
// Ball n of the sorted order.
void DrawOrbitBall(int n);
// One pixel into the draw page, as PutPixel writes it, unless the large ball's surface
// there is as near as depth or nearer.
void PlotOrbitPixel(int16_t x, int16_t y, uint8_t colour, int16_t depth);
