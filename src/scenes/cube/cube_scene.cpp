#include "scenes/cube/cube_scene.h"

#include "maths/random.h"
#include "platform/pc.h"
#include "rotation/rotation.h"
#include "rotation/spin.h"
#include "scenes/cube/cube.h"
#include "scenes/cube/cube_faces.h"
#include "scenes/cube/cube_geometry.h"
#include "video/centi_clock.h"
#include "video/palette.h"
#include "video/primitives.h"
#include "video/video_modes.h"

int16_t CubeAngleX = 0;
int16_t CubeAngleY = 0;
int16_t CubeAngleZ = 0;
int16_t CubeSpinX = 0;
int16_t CubeSpinY = 0;
int16_t CubeSpinZ = 0;
int16_t CubeFadeInCount = 64;
int16_t CubeEndCount = 300;

namespace {

constexpr uint16_t kSecondPage = 19200;
constexpr uint8_t kEsc = 27;
constexpr int16_t kClosingFrames = 64;
constexpr int16_t kMaxSpin = 7;
constexpr int16_t kLastAngle = 359;

// An inner solid as a painted picture: its vertices, the faces tested, how many of them
// can face the viewer at once, and where each face's outline comes from.
struct PaintedSolid {
  int firstVertex;  // vertex numbers firstVertex + 1 ...
  int points;
  int firstFace;    // faces firstFace + 1 ... firstFace + faces
  int faces;
  int limit;
  int outlineFirstFace;  // outline of face j: the vertex numbers of face outlineFirstFace + j,
  int outlineOffset;     // less this, as indices into PaintScreenPoints
};
// The cube's outline comes from outer face j, whose numbers 1-8 match the inner cube's.
constexpr PaintedSolid kInnerCube = {8, 8, 6, 6, 3, 0, 0};
constexpr PaintedSolid kPyramid = {16, 5, 12, 5, 4, 12, 16};

// How an outer face carries its solid's screen image, magnified 100 times, in its own plane.
enum Axis { kX, kY, kZ };
struct PaintLayout {
  const PaintedSolid* solid;
  Axis across;  // gets (sx - 160) * 100
  Axis down;    // gets (sy - 100) * 100
  Axis fixed;
  int16_t fixedValue;
};
constexpr PaintLayout kPaintLayouts[7] = {
    {},
    {&kInnerCube, kY, kZ, kX, 4545},
    {&kInnerCube, kY, kZ, kX, -4545},
    {&kInnerCube, kX, kZ, kY, -4545},
    {&kPyramid, kX, kZ, kY, 4545},
    {&kPyramid, kY, kX, kZ, -4545},
    {&kPyramid, kY, kX, kZ, 4545},
};

Point3 PaintPoints[9];
ScreenPoint PaintScreenPoints[9];

void SetAxis(Point3& p, Axis axis, int16_t value) {
  (axis == kX ? p.x : axis == kY ? p.y : p.z) = value;
}

// Never reset, so the turning of the inner solids, and its rounding, accumulates over the scene.
void TurnInnerSolids() {
  SetRotationAngle(2);
  RotateX(8, &CubeVertices[9]);
  SetRotationAngle(1);
  RotateZ(8, &CubeVertices[9]);
  SetRotationAngle(357);
  RotateY(8, &CubeVertices[9]);
  SetRotationAngle(3);
  RotateX(5, &CubeVertices[17]);
  SetRotationAngle(2);
  RotateZ(5, &CubeVertices[17]);
  SetRotationAngle(358);
  RotateY(5, &CubeVertices[17]);
}

uint8_t Ramp(int face) { return static_cast<uint8_t>((face - 1) / 2 * 64); }

void QuadOf(int face, const ScreenPoint* points, int numberOffset) {
  for (int k = 0; k < 4; ++k) FaceQuad[k] = points[CubeFaces[face][k] - numberOffset];
}

void DrawOuterFaces() {
  int shown = 0;
  for (int f = 1; f <= 6 && shown < 3; ++f) {
    if (!ShadeFace(f)) continue;
    ++shown;
    QuadOf(f, CubeScreenPoints, 0);
    FillFaceQuad(FaceQuad, static_cast<uint8_t>(Ramp(f) + FaceBrightness));
    PaintFace(f);
  }
}

// The key read, if one is waiting, and one time in five a random command instead.
uint8_t FrameKey() {
  uint8_t key = 0;
  if (BiosKeyWaiting()) key = static_cast<uint8_t>(BiosReadKey());
  if (RandomBelow(5) == 0) key = static_cast<uint8_t>('1' + RandomBelow(6));
  return key;
}

void CubeFrame() {
  if (CubeFadeInCount > 0) {
    --CubeFadeInCount;
    FadeInStepNoWait(CubePalette);
  }
  WaitSinceMark(1);
  ShowPage(DrawPageOffset);
  DrawPageOffset = static_cast<uint16_t>(kSecondPage - DrawPageOffset);
  ClearPage();
  ResetOuterCube();
  RotateZYX(8, &CubeVertices[1], CubeAngleZ, CubeAngleY, CubeAngleX);
  TurnInnerSolids();
  ProjectCubePoints(21, &CubeVertices[1], &CubeScreenPoints[1]);
  DrawOuterFaces();
  const uint8_t key = FrameKey();
  ApplyCubeCommand(key);
  if (key == kEsc) CubeEndCount = kClosingFrames;
  if (CubeEndCount > 0) {
    --CubeEndCount;
    if (CubeEndCount < kClosingFrames) FadeOutStepNoWait(CubePalette);
  }
}

}  // namespace

void ResetOuterCube() { CopyBytes(&CubeMasterVertices[1], &CubeVertices[1], 8 * sizeof(Point3)); }

void PaintFace(int face) {
  const PaintLayout& layout = kPaintLayouts[face];
  const PaintedSolid& solid = *layout.solid;
  for (int i = 1; i <= solid.points; ++i) {
    const ScreenPoint& s = CubeScreenPoints[solid.firstVertex + i];
    Point3& p = PaintPoints[i];
    SetAxis(p, layout.across, static_cast<int16_t>((s.x - 160) * 100));
    SetAxis(p, layout.down, static_cast<int16_t>((s.y - 100) * 100));
    SetAxis(p, layout.fixed, layout.fixedValue);
  }
  RotateZYX(solid.points, &PaintPoints[1], CubeAngleZ, CubeAngleY, CubeAngleX);
  ProjectCubePoints(solid.points, &PaintPoints[1], &PaintScreenPoints[1]);
  const uint8_t outer = FaceBrightness;
  int shown = 0;
  for (int j = 1; j <= solid.faces && shown < solid.limit; ++j) {
    if (!ShadeFace(solid.firstFace + j)) continue;
    ++shown;
    QuadOf(solid.outlineFirstFace + j, PaintScreenPoints, solid.outlineOffset);
    FillFaceQuad(FaceQuad, static_cast<uint8_t>(Ramp(j) + FaceBrightness * outer / 64));
  }
}

void ApplyCubeCommand(uint8_t key) {
  switch (key) {
    case '1': AddSpin(CubeSpinY, 2); break;
    case '2': AddSpin(CubeSpinY, -2); break;
    case '3': AddSpin(CubeSpinZ, 2); break;
    case '4': AddSpin(CubeSpinZ, -2); break;
    case '5': AddSpin(CubeSpinX, 2); break;
    case '6': AddSpin(CubeSpinX, -2); break;
    case '*': CubeSpinX = CubeSpinY = CubeSpinZ = 0; break;
    default: break;  // Esc is the frame loop's
  }
  CubeSpinX = ClampedSpin(CubeSpinX, kMaxSpin);
  CubeSpinY = ClampedSpin(CubeSpinY, kMaxSpin);
  CubeSpinZ = ClampedSpin(CubeSpinZ, kMaxSpin);
  CubeAngleY = TurnedAngle(CubeAngleY, CubeSpinY, kLastAngle);
  CubeAngleZ = TurnedAngle(CubeAngleZ, CubeSpinZ, kLastAngle);
  CubeAngleX = TurnedAngle(CubeAngleX, CubeSpinX, kLastAngle);
}

void CubeScene() {
  SetWriteMode0();
  DrawPageOffset = 0;
  ShowPage(0);
  ClearPage();
  BlackPalette();
  CubeAngleX = CubeAngleY = CubeAngleZ = 0;
  CubeSpinX = CubeSpinY = CubeSpinZ = 0;
  ClockMark();
  DrawPageOffset = 0;
  uint32_t iteration = 0;
  do {
    TraceSceneFrame(++iteration);
    CubeFrame();
  } while (CubeEndCount != 0);
  TraceSceneFrame(0);
}
