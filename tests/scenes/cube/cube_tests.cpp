// The cube scene's pieces: solids, faces, palette, projection, shading, the polygon filler,
// a painted face and the command table.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "machine_test_support.h"
#include "platform/pc.h"
#include "platform/sequencer.h"
#include "rotation/rotation.h"
#include "scenes/cube/cube.h"
#include "scenes/cube/cube_faces.h"
#include "scenes/cube/cube_geometry.h"
#include "scenes/cube/cube_scene.h"
#include "video/primitives.h"
#include "video/video_modes.h"
#include "video_test_support.h"

namespace {

void Prepared() {
  RotationStartup();
  PrepareCubeScene();
}

std::array<uint8_t, 3> Entry(int i) { return {CubePalette[3 * i], CubePalette[3 * i + 1], CubePalette[3 * i + 2]}; }

TEST(CubeGeometry, PaletteRampsWithTheDimmestShadeRaisedToTen) {
  Prepared();
  const struct {
    int entry;
    std::array<uint8_t, 3> rgb;
  } cases[] = {
      {0, {0, 0, 0}},    {1, {10, 10, 10}}, {9, {10, 10, 10}}, {10, {10, 10, 10}}, {11, {11, 11, 11}},
      {63, {63, 63, 63}}, {64, {0, 0, 0}},  {65, {0, 0, 10}},  {127, {0, 0, 63}},  {128, {0, 0, 0}},
      {130, {10, 10, 0}}, {148, {10, 20, 0}}, {191, {31, 63, 0}}, {192, {0, 0, 0}}, {255, {0, 63, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(Entry(c.entry), c.rgb) << c.entry;
  for (const uint8_t component : CubePalette) EXPECT_TRUE(component == 0 || component >= 10);
}

TEST(CubeGeometry, VerticesAreTheScaledSolidsAndTheirMasterCopy) {
  Prepared();
  const Point3 expected[22] = {
      {},
      {4545, 4545, 4545},    {4545, -4545, 4545},   {4545, -4545, -4545},  {4545, 4545, -4545},
      {-4545, 4545, 4545},   {-4545, -4545, 4545},  {-4545, -4545, -4545}, {-4545, 4545, -4545},
      {2273, 2273, 2273},    {2273, -2273, 2273},   {2273, -2273, -2273},  {2273, 2273, -2273},
      {-2273, 2273, 2273},   {-2273, -2273, 2273},  {-2273, -2273, -2273}, {-2273, 2273, -2273},
      {-2273, -2273, 2273},  {2273, -2273, 2273},   {2273, 2273, 2273},    {-2273, 2273, 2273},
      {0, 0, -3409},
  };
  for (int i = 1; i <= 21; ++i) {
    EXPECT_EQ(CubeVertices[i].x, expected[i].x) << i;
    EXPECT_EQ(CubeVertices[i].y, expected[i].y) << i;
    EXPECT_EQ(CubeVertices[i].z, expected[i].z) << i;
  }
  EXPECT_EQ(std::memcmp(CubeMasterVertices + 1, CubeVertices + 1, 21 * sizeof(Point3)), 0);
}

TEST(CubeGeometry, FacesInOutlineOrderPointingOutOfTheirSolids) {
  Prepared();
  const uint8_t expected[18][4] = {
      {},           {1, 2, 3, 4},     {6, 5, 8, 7},     {2, 6, 7, 3},     {5, 1, 4, 8},     {7, 8, 4, 3},
      {5, 6, 2, 1}, {9, 10, 11, 12},  {14, 13, 16, 15}, {10, 14, 15, 11}, {13, 9, 12, 16}, {15, 16, 12, 11},
      {13, 14, 10, 9}, {20, 17, 18, 19}, {17, 21, 18, 17}, {19, 18, 21, 19}, {21, 20, 19, 21}, {21, 17, 20, 21},
  };
  for (int f = 1; f <= 17; ++f) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(CubeFaces[f][k], expected[f][k]) << f << "," << k;
  }
  // Each solid's centre: the outer and inner cube at the origin, the pyramid's above its base.
  const double centres[18][3] = {{}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
                                 {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
                                 {0, 0, 1000}, {0, 0, 1000}, {0, 0, 1000}, {0, 0, 1000}, {0, 0, 1000}};
  for (int f = 1; f <= 17; ++f) {
    const Point3& a = CubeVertices[CubeFaces[f][0]];
    const Point3& b = CubeVertices[CubeFaces[f][1]];
    const Point3& c = CubeVertices[CubeFaces[f][2]];
    const double e1[3] = {double(b.x - a.x), double(b.y - a.y), double(b.z - a.z)};
    const double e2[3] = {double(c.x - a.x), double(c.y - a.y), double(c.z - a.z)};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double out = n[0] * (a.x - centres[f][0]) + n[1] * (a.y - centres[f][1]) + n[2] * (a.z - centres[f][2]);
    EXPECT_GT(out, 0) << "face " << f;
  }
}

TEST(CubeGeometry, ProjectionDividesTowardZero) {
  Prepared();
  const struct {
    Point3 point;
    ScreenPoint screen;
  } cases[] = {
      {{0, 0, 0}, {160, 100}},
      {{0, 4545, 4545}, {205, 145}},
      {{-4545, 4545, 4545}, {218, 158}},  // (4545 * 200) div 15455 = 58
      {{-4545, -4545, -4545}, {102, 42}},
      {{4545, -4545, 4545}, {123, 137}},  // -37.03 and 37.03 at distance 24545
  };
  Point3 points[5];
  ScreenPoint screen[5] = {};
  for (int i = 0; i < 5; ++i) points[i] = cases[i].point;
  ProjectCubePoints(5, points, screen);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(screen[i].x, cases[i].screen.x) << i;
    EXPECT_EQ(screen[i].y, cases[i].screen.y) << i;
  }
  ScreenPoint one[2] = {{-1, -1}, {-1, -1}};
  ProjectCubePoints(1, points + 1, one);
  EXPECT_EQ(one[1].x, -1);  // a count of 1 projects one point only
}

TEST(CubeFaces, ShadeFaceByTheCosineTowardTheEye) {
  Prepared();
  const struct {
    const char* what;
    Point3 a, b, c;
    bool visible;
    uint8_t brightness;
  } cases[] = {
      // N = (0, -256, 0) is square to the line of sight (16384, 0, 0): D = 0.
      {"edge-on", {-4096, 0, 0}, {0, 0, 0}, {-4096, 0, 4096}, false, 0},
      // N = (-1, -256, 256) normalised to (-45, ...): D = -737280, within -2^22 .. -1.
      {"barely turned toward", {-4096, 0, -16}, {0, 0, 0}, {-4096, 4096, 4080}, true, 1},
      // N = (-16384, 0, 0) straight at the eye: k = -64, limited to 63.
      {"square on", {0, 0, -4096}, {0, 0, 0}, {0, 4096, -4096}, true, 63},
      {"square away", {0, 0, -4096}, {0, 0, 0}, {0, -4096, -4096}, false, 0},
  };
  for (const auto& c : cases) {
    CubeVertices[1] = c.a;
    CubeVertices[2] = c.b;
    CubeVertices[3] = c.c;
    FaceBrightness = 99;
    EXPECT_EQ(ShadeFace(1), c.visible) << c.what;
    EXPECT_EQ(FaceBrightness, c.visible ? c.brightness : 99) << c.what;
  }
}

TEST(CubeFaces, AtRestOnlyTheNearFaceIsVisible) {
  Prepared();
  for (int f = 1; f <= 6; ++f) {
    FaceBrightness = 0;
    EXPECT_EQ(ShadeFace(f), f == 2) << f;
    // Near face: N (-16384, 0, 0), sight to vertex 5 normalised to x 15128: k = -60.
    if (f == 2) {
      EXPECT_EQ(FaceBrightness, 60);
    }
  }
  for (int f = 7; f <= 12; ++f) EXPECT_EQ(ShadeFace(f), f == 8) << f;
  EXPECT_EQ(FaceBrightness, 63);
  // The pyramid's base faces down and away; of its sides only the near one slopes toward the eye.
  for (int f = 13; f <= 17; ++f) EXPECT_EQ(ShadeFace(f), f == 17) << f;
}

// The filler's programs draw into page 0 (or the page given) and the tests read the planes.
ScreenPoint Quad[4];
uint16_t SpanArgs[3];
uint16_t PageForFill = 0;
uint8_t MapMaskAfter = 0;

void FillQuadProgram() {
  SetMode320x200();
  DrawPageOffset = PageForFill;
  ClearPage();  // leaves the sequencer index at the Map Mask, as the scene's frames do
  FillFaceQuad(Quad, 77);
}

void FillSpanProgram() {
  SetMode320x200();
  DrawPageOffset = PageForFill;
  ClearPage();
  FillFaceSpan(SpanArgs[0], SpanArgs[1], SpanArgs[2], 33);
  MapMaskAfter = Sequencer.regs[2];
}

TEST(CubeFaces, QuadsAreFilledFromTheTopRowToAboveTheBottomAndClipped) {
  const struct {
    const char* what;
    ScreenPoint corners[4];
    int x0, x1, y0, y1;  // the filled block; x0 > x1 for none
  } cases[] = {
      {"square", {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 10, 20, 10, 20},
      {"one row high", {{30, 50}, {40, 50}, {40, 51}, {30, 51}}, 30, 40, 50, 51},
      {"flat", {{10, 60}, {90, 60}, {90, 60}, {10, 60}}, 1, 0, 0, 0},
      // Compared unsigned, the negative corners are the largest: the top is the first corner
      // row on the screen and the bottom is clipped to 200, so only the corner row 40 is drawn.
      {"above the top", {{50, -30}, {80, -30}, {80, 40}, {50, 40}}, 50, 80, 40, 41},
      {"below the bottom", {{50, 150}, {80, 150}, {80, 260}, {50, 260}}, 50, 80, 150, 200},
      {"left of the edge", {{-40, 100}, {30, 100}, {30, 120}, {-40, 120}}, 0, 30, 100, 120},
      {"right of the edge", {{300, 100}, {400, 100}, {400, 120}, {300, 120}}, 300, 319, 100, 120},
      {"wholly above", {{50, -90}, {80, -90}, {80, -10}, {50, -10}}, 1, 0, 0, 0},
      {"wholly below", {{50, 210}, {80, 210}, {80, 260}, {50, 260}}, 1, 0, 0, 0},
      {"wholly right", {{330, 10}, {380, 10}, {380, 30}, {330, 30}}, 1, 0, 0, 0},
      {"wholly left", {{-60, 10}, {-10, 10}, {-10, 30}, {-60, 30}}, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    for (const uint16_t page : {0, 19200}) {
      PageForFill = page;
      std::memcpy(Quad, c.corners, sizeof Quad);
      RunRecorded(FillQuadProgram);
      ExpectFilled(PageForFill, c.x0, c.x1, c.y0, c.y1, 77, c.what);
    }
  }
  PageForFill = 0;
}

TEST(CubeFaces, ATriangleWithARepeatedCornerFillsBetweenItsEdges) {
  PageForFill = 0;
  const ScreenPoint triangle[4] = {{100, 50}, {130, 90}, {70, 90}, {100, 50}};
  std::memcpy(Quad, triangle, sizeof Quad);
  RunRecorded(FillQuadProgram);
  unsigned filled = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Edge 1 -> 2 crosses row y at 30 (y - 50) div 40 + 100, edge 3 -> 4 at
      // 30 (y - 90) div -40 + 70; the horizontal edge and the repeated corner never count.
      const bool row = y >= 50 && y < 90;
      const bool inside = row && x >= 70 + 30 * (90 - y) / 40 && x <= 100 + 30 * (y - 50) / 40;
      ASSERT_EQ(PagePixel(0, x, y), inside ? 77 : 0) << x << "," << y;
      filled += inside;
    }
  }
  EXPECT_EQ(CountPlaneBytesNot(0), filled);
}

TEST(CubeFaces, SpansSelectTheirEdgePlanesThroughTheMapMask) {
  const struct {
    uint16_t row, left, right, page;
    uint8_t lastMask;  // the mask of the span's last byte
  } cases[] = {
      {0, 5, 6, 0, 0x06},     // one byte, planes 1 and 2, written once
      {3, 3, 8, 0, 0x01},     // plane 3 of byte 0, byte 1 whole, plane 0 of byte 2
      {199, 0, 319, 19200, 0x0F},
      {17, 12, 15, 0, 0x0F},  // one whole byte
      {40, 7, 7, 19200, 0x08},
  };
  for (const auto& c : cases) {
    SpanArgs[0] = c.row;
    SpanArgs[1] = c.left;
    SpanArgs[2] = c.right;
    PageForFill = c.page;
    RunRecorded(FillSpanProgram);
    EXPECT_EQ(MapMaskAfter, c.lastMask) << c.left << "-" << c.right;
    ExpectFilled(PageForFill, c.left, c.right, c.row, c.row + 1, 33, "span");
  }
  PageForFill = 0;
}

// Face 2 at rest with its picture: the inner cube's near face, laid on the outer face.
void PaintNearFaceProgram() {
  SetMode320x200();
  Prepared();
  CubeAngleX = CubeAngleY = CubeAngleZ = 0;
  DrawPageOffset = 0;
  ClearPage();
  ProjectCubePoints(21, &CubeVertices[1], &CubeScreenPoints[1]);
  ASSERT_TRUE(ShadeFace(2));
  for (int k = 0; k < 4; ++k) FaceQuad[k] = CubeScreenPoints[CubeFaces[2][k]];
  FillFaceQuad(FaceQuad, static_cast<uint8_t>(FaceBrightness));
  PaintFace(2);
}

TEST(CubeScene, APaintedFaceShowsTheInnerSolidDarkenedWithItsFace) {
  RunRecorded(PaintNearFaceProgram);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // The outer face from (102, 42) to (218, 158) in brightness 60; the inner cube's near
      // face, projected to (135, 75)-(185, 125), magnified to (-2500, 2500) on the face plane
      // and projected again to (128, 68)-(192, 132), at 63 * 60 div 64 = 59.
      const bool picture = x >= 128 && x <= 192 && y >= 68 && y < 132;
      const bool face = x >= 102 && x <= 218 && y >= 42 && y < 158;
      ASSERT_EQ(PagePixel(0, x, y), picture ? 59 : face ? 60 : 0) << x << "," << y;
    }
  }
}

TEST(CubeScene, ResetOuterCubeRestoresTheOuterCornersOnly) {
  Prepared();
  for (int i = 1; i <= 21; ++i) CubeVertices[i] = {1, 2, 3};
  ResetOuterCube();
  EXPECT_EQ(std::memcmp(CubeVertices + 1, CubeMasterVertices + 1, 8 * sizeof(Point3)), 0);
  for (int i = 9; i <= 21; ++i) EXPECT_EQ(CubeVertices[i].x, 1) << i;
}

TEST(CubeScene, CommandsChangeSpinsByTwoClampedAtSeven) {
  struct Spins {
    int16_t x, y, z;
  };
  const struct {
    Spins before;
    uint8_t key;
    Spins after;
  } cases[] = {
      {{0, 6, 0}, '1', {0, 7, 0}},  // 8, clamped
      {{0, 7, 0}, '2', {0, 5, 0}},
      {{0, 0, 0}, '3', {0, 0, 2}},
      {{0, 0, -6}, '4', {0, 0, -7}},
      {{1, 0, 0}, '5', {3, 0, 0}},
      {{-7, 0, 0}, '6', {-7, 0, 0}},
      {{5, -3, 7}, '*', {0, 0, 0}},
      {{5, -3, 7}, 0, {5, -3, 7}},
      {{5, -3, 7}, 27, {5, -3, 7}},
      {{5, -3, 7}, 'a', {5, -3, 7}},
      {{5, -3, 7}, '7', {5, -3, 7}},
  };
  for (const auto& c : cases) {
    CubeSpinX = c.before.x;
    CubeSpinY = c.before.y;
    CubeSpinZ = c.before.z;
    CubeAngleX = CubeAngleY = CubeAngleZ = 100;
    ApplyCubeCommand(c.key);
    EXPECT_EQ(CubeSpinX, c.after.x) << c.key;
    EXPECT_EQ(CubeSpinY, c.after.y) << c.key;
    EXPECT_EQ(CubeSpinZ, c.after.z) << c.key;
    EXPECT_EQ(CubeAngleX, 100 + c.after.x) << c.key;
    EXPECT_EQ(CubeAngleY, 100 + c.after.y) << c.key;
    EXPECT_EQ(CubeAngleZ, 100 + c.after.z) << c.key;
  }
}

TEST(CubeScene, AnglesStayWithinAFullTurn) {
  const struct {
    int16_t angle, spin, after;
  } cases[] = {{358, 7, 5}, {353, 7, 0}, {352, 7, 359}, {3, -7, 356}, {7, -7, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    CubeSpinX = CubeSpinY = CubeSpinZ = c.spin;
    CubeAngleX = CubeAngleY = CubeAngleZ = c.angle;
    ApplyCubeCommand(0);
    EXPECT_EQ(CubeAngleX, c.after) << c.angle << "+" << c.spin;
    EXPECT_EQ(CubeAngleY, c.after) << c.angle << "+" << c.spin;
    EXPECT_EQ(CubeAngleZ, c.after) << c.angle << "+" << c.spin;
  }
}

}  // namespace
