/*
 * Samples a 14x14 patch of a height map into 3D points, then shades, turns and projects it and
 * fills its 169 cells as polygons. BuildMeshGrid supplies the points; DrawMesh turns WorkGrid in
 * place, so WorkGrid must hold unrotated points again before each call. BuildQuadList has to run
 * before drawing or sorting. Quads refer to their corners by grid index, so reordering QuadList
 * never disturbs the points.
 */
#include "scenes/water/water_mesh.h"

#include <utility>

#include "data/embedded.h"
#include "scenes/water/water_fill.h"

Point3 MeshGrid[kMeshPoints];
Point3 WorkGrid[kMeshPoints];
MeshScreenPoint ScreenGrid[kMeshPoints];
MeshQuad QuadList[kQuadCount + 1];
int16_t WindowRow = 0;
int16_t WindowColumn = 0;
int16_t SpinAngle = 0;
int16_t TiltAngle = 180;

namespace {

constexpr int kMapColumns = 200;
constexpr int16_t kSpacing = 700;
constexpr int16_t kHeightScale = 15;
constexpr int16_t kHeightBase = -1000;
constexpr int16_t kYawAngle = 30;
constexpr int16_t kEyeDistance = 23000;
constexpr int16_t kFocal = 230;
constexpr int16_t kCentreX = 160;
constexpr int16_t kCentreY = 100;

int PointNumber(const GridIndex& g) { return g.a * kMeshSize + g.b; }

void ShadeQuads() {
  for (int k = 1; k <= kQuadCount; ++k) {
    int32_t sum = 0;
    for (const GridIndex& g : QuadList[k].corners) sum += WorkGrid[PointNumber(g)].z;
    // Works only before the turn, while z is still the height. Four samples of 0 average -1000 and
    // give colour 20; four of 255 average 2825, and 3825 / 32 = 119 gives colour 139.
    QuadList[k].colour = static_cast<uint8_t>((sum / 4 + 1000) / 32 + 20);
  }
}

void TurnWorkGrid() {
  RotateZYX(kMeshPoints, WorkGrid, SpinAngle, kYawAngle, TiltAngle);
}

// With offset 0 and centre 160, c = 700 at depth 13000 gives 161000 / 13000 = 12, so column 172.
// The depth must not be 0.
int16_t Project(int16_t c, int16_t offset, int16_t depth, int16_t centre) {
  const int32_t product = int32_t{static_cast<int16_t>(c + offset)} * kFocal;
  return static_cast<int16_t>(static_cast<int16_t>(product / depth) + centre);
}

void ProjectWorkGrid() {
  for (int n = 0; n < kMeshPoints; ++n) {
    const Point3& p = WorkGrid[n];
    const int16_t depth = static_cast<int16_t>(static_cast<int16_t>(p.x + ObjectOffsetX) + kEyeDistance);
    ScreenGrid[n] = {Project(p.y, ObjectOffsetY, depth, kCentreX), Project(p.z, ObjectOffsetZ, depth, kCentreY)};
  }
}

// Compared unsigned, so negative coordinates are off the screen too.
bool OnScreen(const MeshScreenPoint& p) {
  return static_cast<uint16_t>(p.x) <= 319 && static_cast<uint16_t>(p.y) <= 199;
}

// Mean rotated x of the corners. ObjectOffsetX and the eye distance are left out: they shift every
// quad alike.
int32_t Depth(const MeshQuad& q) {
  int32_t sum = 0;
  for (const GridIndex& g : q.corners) sum += WorkGrid[PointNumber(g)].x;
  return sum / 4;
}

// Hoare's quicksort with the middle record's key as pivot; keys are recomputed at every look.
void SortRange(int lo, int hi) {
  // Kept as a value, since the swaps can move the pivot's record.
  const int32_t pivot = Depth(QuadList[(lo + hi) / 2]);
  int i = lo;
  int j = hi;
  do {
    while (Depth(QuadList[i]) < pivot) ++i;
    while (Depth(QuadList[j]) > pivot) --j;
    if (i <= j) {
      std::swap(QuadList[i], QuadList[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) SortRange(lo, j);
  if (i < hi) SortRange(i, hi);
}

}  // namespace

void BuildQuadList() {
  for (int16_t i = 1; i <= 13; ++i) {
    for (int16_t j = 1; j <= 13; ++j) {
      MeshQuad& q = QuadList[(j - 1) * 13 + i];
      q.corners[0] = {static_cast<int16_t>(i - 1), static_cast<int16_t>(j - 1)};
      q.corners[1] = {static_cast<int16_t>(i - 1), j};
      q.corners[2] = {i, j};
      q.corners[3] = {i, static_cast<int16_t>(j - 1)};
    }
  }
}

void BuildMeshGrid() {
  for (int16_t a = 0; a < kMeshSize; ++a) {
    for (int16_t b = 0; b < kMeshSize; ++b) {
      const uint8_t sample = HeightMapData[(WindowRow + a) * kMapColumns + WindowColumn + b];
      // Index 7 is the origin, so y runs from -4900 to 4200.
      const Point3 p = {static_cast<int16_t>((b - 7) * kSpacing + 1), static_cast<int16_t>((a - 7) * kSpacing),
                        static_cast<int16_t>(kHeightScale * sample + kHeightBase)};
      MeshGrid[a * kMeshSize + b] = p;
      WorkGrid[a * kMeshSize + b] = p;
    }
  }
}

void DrawMesh() {
  ShadeQuads();
  TurnWorkGrid();
  ProjectWorkGrid();
  DrawQuads();
}

void DrawQuads() {
  for (int k = 1; k <= kQuadCount; ++k) {
    MeshScreenPoint corners[4];
    bool seen = false;
    for (int i = 0; i < 4; ++i) {
      corners[i] = ScreenGrid[PointNumber(QuadList[k].corners[i])];
      seen = seen || OnScreen(corners[i]);
    }
    if (seen) FillQuad(QuadList[k].colour, corners);
  }
}

// Call it after DrawMesh and before BuildMeshGrid overwrites the turned points; later draws keep
// this order.
void SortQuads() { SortRange(1, kQuadCount); }
