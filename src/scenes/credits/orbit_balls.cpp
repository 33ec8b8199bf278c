/*
 * Draws eight balls around a large one that exists only in the background, deciding pixel by pixel
 * which is nearer. Each frame the points are reset, turned, sorted far to near and projected; then
 * the old balls are erased and the new ones drawn. Sorting must precede projecting, because
 * OrbitScreen and OrbitPoints share an index. BuildSphereTables has to run once before any
 * drawing.
 */
#include "scenes/credits/orbit_balls.h"

#include <cmath>
#include <cstdlib>

#include "platform/pc.h"
#include "rotation/rotation.h"
#include "video/primitives.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"

Point3 OrbitBase[8];
Point3 OrbitPoints[8];
OrbitCentre OrbitScreen[8];
OrbitCentre OrbitEraseA[8];
OrbitCentre OrbitEraseB[8];
int16_t BigBallDepth[53][53];
int16_t SmallBallDepth[15][15];
uint8_t OrbitBallImage[961];

namespace {

constexpr int16_t kEyeDistance = 20000;
constexpr int16_t kFocal = 200;
constexpr int16_t kCentreX = 160;
constexpr int16_t kCentreY = 100;
// A radius of 5200 seen from 20000 with factor 200 gives 52 pixels.
constexpr int16_t kBigRadius = 52;
constexpr int16_t kSmallRadius = 14;
// Positive, so DrawQuadrant skips the pixel, and greater than any ball depth, so the large ball
// hides nothing there.
constexpr int16_t kOutside = 32766;
constexpr uint16_t kBackgroundPage = 32000;
constexpr int kImageSide = 31;
constexpr uint8_t kMapMask = 0x02;

int16_t SurfaceDepth(int radius, int a, int b) {
  const int c = radius * radius - a * a - b * b;
  // The exact rim counts as outside, so inside depths are always -1 or less. Radius 14 at (10, 9)
  // leaves 15, which gives -4.
  if (c <= 0) return kOutside;
  return static_cast<int16_t>(-std::lround(std::sqrt(static_cast<double>(c))));
}

void SortRange(int lo, int hi) {
  // Copied by value, since the swaps may move the pivot element.
  const int16_t pivot = OrbitPoints[(lo + hi) / 2].x;
  int i = lo;
  int j = hi;
  do {
    while (OrbitPoints[i].x > pivot) ++i;
    while (OrbitPoints[j].x < pivot) --j;
    // Equal indices are let in too, so both move on and the loop ends.
    if (i <= j) {
      const Point3 t = OrbitPoints[i];
      OrbitPoints[i] = OrbitPoints[j];
      OrbitPoints[j] = t;
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) SortRange(lo, j);
  if (i < hi) SortRange(i, hi);
}

int16_t Project(int16_t c, int16_t offset, int16_t depth, int16_t centre) {
  const int32_t product = int32_t{static_cast<int16_t>(c + offset)} * kFocal;
  // Division truncates toward zero, so points left and right of the centre land symmetrically:
  // 2778 at depth 22778 gives 24, column 184.
  return static_cast<int16_t>(static_cast<int16_t>(product / depth) + centre);
}

// One quadrant of offsets, i across and j down, i outer.
void DrawQuadrant(const OrbitCentre& centre, int16_t depth, int iFrom, int iTo, int jFrom, int jTo) {
  for (int i = iFrom; i <= iTo; ++i) {
    for (int j = jFrom; j <= jTo; ++j) {
      // The table holds one quadrant; absolute offsets mirror it into the other three.
      const int16_t s = SmallBallDepth[std::abs(i)][std::abs(j)];
      if (s >= 0) continue;
      PlotOrbitPixel(static_cast<int16_t>(centre.x + i), static_cast<int16_t>(centre.y + j),
                     OrbitBallImage[(i + kSmallRadius) * kImageSide + (j + kSmallRadius)],
                     static_cast<int16_t>(depth + s));
    }
  }
}

}  // namespace

void BuildSphereTables() {
  for (int a = 0; a <= kBigRadius; ++a) {
    for (int b = 0; b <= kBigRadius; ++b) BigBallDepth[a][b] = SurfaceDepth(kBigRadius, a, b);
  }
  for (int a = 0; a <= kSmallRadius; ++a) {
    for (int b = 0; b <= kSmallRadius; ++b) SmallBallDepth[a][b] = SurfaceDepth(kSmallRadius, a, b);
  }
}

// Undoes both the turn and the sort, so the total angles always apply to the same corners.
void ResetOrbitPoints() { CopyBytes(OrbitBase, OrbitPoints, sizeof OrbitPoints); }

void SortOrbitBalls() { SortRange(0, 7); }

void ProjectOrbitBalls() {
  for (int n = 0; n < 8; ++n) {
    const Point3& p = OrbitPoints[n];
    const int16_t depth = static_cast<int16_t>(p.x + ObjectOffsetX + kEyeDistance);
    OrbitScreen[n] = {Project(p.y, ObjectOffsetY, depth, kCentreX), Project(p.z, ObjectOffsetZ, depth, kCentreY)};
  }
}

void EraseOrbitBalls() {
  SetWriteMode1();
  // Each page was last drawn two frames ago, so each keeps its own list of centres.
  OrbitCentre* list = DrawPageOffset == 0 ? OrbitEraseA : OrbitEraseB;
  // All old balls go before any new one is drawn; otherwise an erase could cut into a fresh ball.
  // The side of 29 is 2 * 14 + 1.
  for (int n = 0; n < 8; ++n) {
    const uint16_t x = static_cast<uint16_t>(list[n].x - kSmallRadius);
    const uint16_t y = static_cast<uint16_t>(list[n].y - kSmallRadius);
    RestoreBlock(x, y, 29, 29, kBackgroundPage);
  }
  // Needs this frame's ProjectOrbitBalls to have run already.
  for (int n = 0; n < 8; ++n) list[n] = OrbitScreen[n];
  // PlotOrbitPixel writes colours from the processor, which write mode 1 would replace with the
  // latches.
  SetWriteMode0();
}

void DrawOrbitBall(int n) {
  const OrbitCentre& centre = OrbitScreen[n];
  // Brings the centre to the depth tables' unit of 100.
  const int16_t depth = static_cast<int16_t>(OrbitPoints[n].x / 100);
  // The four quadrants share the middle row and column, whose pixels are written more than once
  // with the same colour.
  DrawQuadrant(centre, depth, -kSmallRadius, 0, -kSmallRadius, 0);
  DrawQuadrant(centre, depth, -kSmallRadius, 0, 0, kSmallRadius);
  DrawQuadrant(centre, depth, 0, kSmallRadius, -kSmallRadius, 0);
  DrawQuadrant(centre, depth, 0, kSmallRadius, 0, kSmallRadius);
}

void PlotOrbitPixel(int16_t x, int16_t y, uint8_t colour, int16_t depth) {
  const int dx = std::abs(x - kCentreX);
  const int dy = std::abs(y - kCentreY);
  // The range tests come first because they guard the table index. At the screen centre the large
  // ball has depth -52: a small ball centred at x = -4800 has -48 - 14 = -62 and is drawn, one at
  // 2778 has 13 and is hidden.
  if (dx <= kBigRadius && dy <= kBigRadius && BigBallDepth[dx][dy] <= depth) return;
  // PutPixel's write, with the Map Mask's index and data sent as one word (out dx, ax).
  const uint16_t ux = static_cast<uint16_t>(x);
  PortOutWord(kSequencerIndex, static_cast<uint16_t>((1 << (ux % 4)) << 8 | kMapMask));
  VideoWrite(static_cast<uint16_t>(RowOffsetTable[static_cast<uint16_t>(y)] + ux / 4 + DrawPageOffset), colour);
}
