// The textured box's pieces: its corners, faces and perspective, the face test, the edge
// scanner and the column drawer, the wave and the command table.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "data/embedded.h"
#include "machine_test_support.h"
#include "rotation/rotation.h"
#include "scenes/box/box.h"
#include "scenes/box/box_columns.h"
#include "scenes/box/box_frame.h"
#include "scenes/box/box_geometry.h"
#include "scenes/dots/dots.h"
#include "video/video_modes.h"
#include "video_test_support.h"

namespace {

// Puts the globals that the tests share into a known state. The wave flag is cleared separately
// because ScanEdge reads it and would otherwise shift rows in tests that expect a straight box.
void Prepared() {
  RotationStartup();
  PrepareBox();
  BoxWaveOn = false;
}

TEST(BoxGeometry, PrepareBoxSetsCornersFacesTexturesFlashAndSpins) {
  // Filled with 7, which is neither 0 nor 63, so that a palette byte PrepareBox left unwritten
  // shows up in the check below.
  FlashPalette.fill(7);
  Prepared();
  const Point3 corners[9] = {
      {},
      {3333, 3333, 3333},   {3333, -3333, 3333},   {3333, -3333, -3333},  {3333, 3333, -3333},
      {-3333, 3333, 3333},  {-3333, -3333, 3333},  {-3333, -3333, -3333}, {-3333, 3333, -3333},
  };
  const uint8_t faces[7][4] = {{}, {1, 2, 3, 4}, {6, 5, 8, 7}, {2, 6, 7, 3}, {5, 1, 4, 8}, {7, 8, 4, 3}, {5, 6, 2, 1}};
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(BoxVertices[i].x, corners[i].x) << i;
    EXPECT_EQ(BoxVertices[i].y, corners[i].y) << i;
    EXPECT_EQ(BoxVertices[i].z, corners[i].z) << i;
  }
  // Turn copies this backup over the corners before each rotation, so it has to hold the cube at
  // rest. Slot 0 is left out because corners count from 1.
  EXPECT_EQ(std::memcmp(BoxVerticesBackup + 1, BoxVertices + 1, 8 * sizeof(Point3)), 0);
  for (int f = 1; f <= 6; ++f) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(BoxFaces[f][k], faces[f][k]) << f << "," << k;
    EXPECT_EQ(BoxTextures[f], BoxTexturesData + (f - 1) * 4096) << f;
    // The first three corners give a normal pointing out of the cube.
    const Point3& a = BoxVertices[BoxFaces[f][0]];
    const Point3& b = BoxVertices[BoxFaces[f][1]];
    const Point3& c = BoxVertices[BoxFaces[f][2]];
    const double e1[3] = {double(b.x - a.x), double(b.y - a.y), double(b.z - a.z)};
    const double e2[3] = {double(c.x - a.x), double(c.y - a.y), double(c.z - a.z)};
    // Cross product of the two edges. Face 1 has edges (0, -6666, 0) and (0, -6666, -6666), giving
    // (44435556, 0, 0). The cube is centred on the origin, so a positive dot product with a corner
    // means outward. That product is about 1.48e11, too large for 32-bit integers, hence the
    // doubles.
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    EXPECT_GT(n[0] * a.x + n[1] * a.y + n[2] * a.z, 0) << "face " << f;
  }
  EXPECT_EQ(BoxTexturesDataSize, 6u * 4096u);
  for (size_t k = 0; k < 768; ++k) EXPECT_EQ(FlashPalette[k], k % 3 == 2 ? 63 : 0) << k;
  EXPECT_EQ(BoxAngleX, 0);
  EXPECT_EQ(BoxAngleY, 0);
  EXPECT_EQ(BoxAngleZ, 0);
  // Two of these spins lie outside the range of 4 to 10 that ApplyBoxCommand enforces, so they
  // last only until its first call.
  EXPECT_EQ(BoxSpinY, 1);
  EXPECT_EQ(BoxSpinZ, -3);
  EXPECT_EQ(BoxSpinX, 4);
  EXPECT_EQ(WavePhase, 320);
}

TEST(BoxGeometry, CornersProjectWithDivisionTowardZeroAfterTheObjectOffsets) {
  Prepared();
  // Column is 160 + 200 * y / (20000 + x) and row is 100 + 200 * z / (20000 + x). Dropping the
  // fraction toward zero keeps the box symmetric: corners 5 and 7 land 39 columns either side of
  // 160, at 199 and 121, where rounding down would put corner 7 at 120.
  ProjectBox();
  // Near corners: 200 * 3333 / 16667 = 39.995; far ones: 666600 / 23333 = 28.57.
  const BoxScreenPoint atRest[9] = {{}, {188, 128}, {132, 128}, {132, 72}, {188, 72},
                                    {199, 139}, {121, 139}, {121, 61}, {199, 61}};
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(BoxScreenPoints[i].column, atRest[i].column) << i;
    EXPECT_EQ(BoxScreenPoints[i].row, atRest[i].row) << i;
  }
  ObjectOffsetX = 1000;
  ObjectOffsetY = 100;
  ObjectOffsetZ = -100;
  ProjectBox();
  // The offsets are globals that outlive this test, so they go back to zero as soon as the
  // projection has used them.
  ObjectOffsetX = ObjectOffsetY = ObjectOffsetZ = 0;
  // Corner 5 at (-2333, 3433, 3233): 686600 / 17667 = 38.86, 646600 / 17667 = 36.6.
  EXPECT_EQ(BoxScreenPoints[5].column, 198);
  EXPECT_EQ(BoxScreenPoints[5].row, 136);
}

// Starts from the corners at rest on each call, so rounding errors don't build up from one
// orientation to the next. Each rotation uses the angle set just before it, and the order Z, Y, X
// matters because rotations about different axes don't commute.
void Turn(int angleX, int angleY, int angleZ) {
  std::memcpy(BoxVertices, BoxVerticesBackup, sizeof BoxVertices);
  SetRotationAngle(angleZ);
  RotateZ(8, &BoxVertices[1]);
  SetRotationAngle(angleY);
  RotateY(8, &BoxVertices[1]);
  SetRotationAngle(angleX);
  RotateX(8, &BoxVertices[1]);
}

TEST(BoxGeometry, FaceVisibleAtRestOnlyForTheNearFace) {
  Prepared();
  // The eye is at x = -20000 and face 2 lies in the plane x = -3333. The four side faces are
  // hidden too: the eye sits on the cube's axis, behind each of their planes.
  for (int f = 1; f <= 6; ++f) EXPECT_EQ(FaceVisible(f), f == 2) << f;
}

TEST(BoxGeometry, FaceVisibleAgreesWithTheRealCosineTowardTheEye) {
  Prepared();
  int compared = 0;
  // The steps 23, 29 and 31 meet no multiple of 90 except 0, so most orientations are skewed. They
  // give 16 * 13 * 12 = 2496 orientations, or 14976 faces.
  for (int ax = 0; ax < 360; ax += 23) {
    for (int ay = 0; ay < 360; ay += 29) {
      for (int az = 0; az < 360; az += 31) {
        Turn(ax, ay, az);
        int visible = 0;
        for (int f = 1; f <= 6; ++f) {
          const Point3& a = BoxVertices[BoxFaces[f][0]];
          const Point3& b = BoxVertices[BoxFaces[f][1]];
          const Point3& c = BoxVertices[BoxFaces[f][2]];
          const double e1[3] = {double(b.x - a.x), double(b.y - a.y), double(b.z - a.z)};
          const double e2[3] = {double(c.x - a.x), double(c.y - a.y), double(c.z - a.z)};
          const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                               e1[0] * e2[1] - e1[1] * e2[0]};
          // Line of sight from the eye at (-20000, 0, 0) to a corner of the face. A negative
          // cosine means that the outward normal points back toward the eye.
          const double s[3] = {b.x + 20000.0, double(b.y), double(b.z)};
          const double cosine = (n[0] * s[0] + n[1] * s[1] + n[2] * s[2]) /
                                std::hypot(n[0], n[1], n[2]) / std::hypot(s[0], s[1], s[2]);
          const bool shown = FaceVisible(f);
          visible += shown;
          if (std::abs(cosine) < 0.01) continue;  // edge-on: the rounding decides
          EXPECT_EQ(shown, cosine < 0) << "face " << f << " at " << ax << "," << ay << "," << az;
          ++compared;
        }
        // From outside, a cube shows one, two or three faces. Edge-on faces count here as well, so
        // rounding may not push the total out of that range.
        EXPECT_GE(visible, 1);
        EXPECT_LE(visible, 3);
      }
    }
  }
  // Keeps the edge-on exception from quietly skipping most of the 14976 comparisons.
  EXPECT_GT(compared, 10000);
}

TEST(BoxColumns, WaveTableHoldsFourRoundedPeriods) {
  Prepared();
  const struct {
    int i;
    int16_t value;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {20, 14}, {40, 20}, {80, 0}, {100, -14}, {120, -20}, {159, -1}};
  for (const auto& c : cases) EXPECT_EQ(WaveTable[c.i], c.value) << c.i;
  // One period is 160 entries with an amplitude of 20. Stopping at 480 makes the last comparison
  // reach entry 639, the end of the fourth period.
  for (int i = 0; i < 480; ++i) EXPECT_EQ(WaveTable[i + 160], WaveTable[i]) << i;
  // The halves mirror each other only if negative values round like positive ones: 14.14 and
  // -14.14 must give 14 and -14, not 14 and -15.
  for (int i = 1; i < 160; ++i) EXPECT_EQ(WaveTable[160 - i], -WaveTable[i]) << i;
}

// Compares raw bytes, which works only while EdgeEntry has no padding.
bool SameEntry(const EdgeEntry& a, const EdgeEntry& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(BoxColumns, ScanEdgeFillsColumnsUpToTheRightEnd) {
  Prepared();
  struct Edge {
    int16_t xa, ya, xb, yb;
    uint8_t ua, va, ub, vb;
  };
  // Rows and texture coordinates advance in 1/256 steps and drop the fraction when stored. From
  // row 50, or 12800, a step of -853 gives 11947 and 11094, hence rows 46 and 43. The column of
  // the right end stays empty, so a vertical edge writes nothing.
  const struct {
    const char* what;
    std::vector<Edge> edges;
    bool wave;
    std::vector<std::pair<int, EdgeEntry>> entries;  // every entry that is not empty
  } cases[] = {
      {"vertical", {{120, 40, 120, 90, 0, 0, 63, 63}}, false, {}},
      // stepY = -2560 / 3 = -853, stepU = 16128 / 3 = 5376.
      {"left to right", {{10, 50, 13, 40, 0, 0, 63, 0}}, false,
       {{10, {50, 0, 0, 0, 0, 0}}, {11, {46, 21, 0, 0, 0, 0}}, {12, {43, 42, 0, 0, 0, 0}}}},
      {"right to left", {{13, 40, 10, 50, 63, 0, 0, 0}}, false,
       {{10, {50, 0, 0, 0, 0, 0}}, {11, {46, 21, 0, 0, 0, 0}}, {12, {43, 42, 0, 0, 0, 0}}}},
      // 256 * 160 wraps to a negative 16-bit accumulator; its upper byte is still 160.
      {"below row 127", {{150, 160, 152, 150, 0, 63, 0, 0}}, false,
       {{150, {160, 0, 63, 0, 0, 0}}, {151, {155, 0, 31, 0, 0, 0}}}},
      // The second edge over a column fills its bottom half, the third overwrites it.
      {"second and third", {{200, 30, 202, 30, 0, 0, 2, 0}, {200, 90, 202, 90, 0, 9, 0, 9}, {201, 70, 202, 70, 5, 5, 5, 5}}, false,
       {{200, {30, 0, 0, 90, 0, 9}}, {201, {30, 1, 0, 70, 5, 5}}}},
      // Rows 60 + WaveTable[418] = 60 - 13 and 60 + WaveTable[419] = 60 - 14.
      {"on the wave", {{100, 60, 102, 60, 0, 0, 0, 0}}, true, {{100, {47, 0, 0, 0, 0, 0}}, {101, {46, 0, 0, 0, 0, 0}}}},
  };
  for (const auto& c : cases) {
    // ScanEdge adds to what a column already holds, so edges left from the previous case would
    // change which half gets filled.
    ClearEdgeTable();
    BoxWaveOn = c.wave;
    WavePhase = 318;
    for (const Edge& e : c.edges) ScanEdge(e.xa, e.ya, e.xb, e.yb, e.ua, e.va, e.ub, e.vb);
    BoxWaveOn = false;
    // Starts out all zero, so a stray write to any column the case doesn't list also fails.
    std::array<EdgeEntry, 320> expected{};
    for (const auto& [x, entry] : c.entries) expected[x] = entry;
    for (int x = 0; x < 320; ++x) {
      const EdgeEntry& e = EdgeTable[x];
      EXPECT_TRUE(SameEntry(e, expected[x])) << c.what << ", column " << x << ": " << e.topRow << " " << int{e.topU}
                                             << " " << int{e.topV} << " / " << e.bottomRow << " " << int{e.bottomU}
                                             << " " << int{e.bottomV};
    }
  }
}

TEST(BoxColumns, OrderEdgesPutsTheSmallerRowOnTopAndEmptiesSingleEnds) {
  ClearEdgeTable();
  EdgeTable[100] = {90, 1, 2, 50, 3, 4};
  EdgeTable[101] = {50, 1, 2, 90, 3, 4};
  // An unused end has row 0, which sorts above row 70. The swap therefore leaves topRow at 0, the
  // mark by which the column drawer skips a column.
  EdgeTable[102] = {70, 1, 2, 0, 0, 0};
  EdgeTable[103] = {60, 1, 2, 60, 3, 4};
  OrderEdges();
  EXPECT_TRUE(SameEntry(EdgeTable[100], {50, 3, 4, 90, 1, 2}));
  EXPECT_TRUE(SameEntry(EdgeTable[101], {50, 1, 2, 90, 3, 4}));
  EXPECT_TRUE(SameEntry(EdgeTable[102], {0, 0, 0, 70, 1, 2}));
  EXPECT_TRUE(SameEntry(EdgeTable[103], {60, 1, 2, 60, 3, 4}));
  EXPECT_TRUE(SameEntry(EdgeTable[104], {}));
}

// Textures whose texels tell their own u or v: 1 + u, and 1 + v.
uint8_t UTexture[4096];
uint8_t VTexture[4096];
// The program given to RunRecorded takes no arguments, so the test passes the texture through this
// global.
const uint8_t* DrawnTexture = nullptr;

void DrawColumnsProgram() {
  SetMode320x200();
  // A page other than 0, so that drawing which ignored the offset would land where the test
  // expects blank pixels.
  DrawPageOffset = 16384;
  DrawTexturedColumns(DrawnTexture);
}

// Columns 99-220 of spans, each drawn alone in a table of its own to see its plane.
std::array<EdgeEntry, 320> SpanCases() {
  std::array<EdgeEntry, 320> t{};
  t[99] = {50, 0, 0, 90, 63, 63};    // left of the drawn columns
  t[100] = {30, 0, 0, 33, 63, 63};   // height 3: rows 30 and 31
  t[101] = {30, 0, 0, 32, 63, 63};   // height 2: a sliver, left out
  t[102] = {30, 0, 0, 31, 63, 63};
  t[103] = {40, 5, 5, 40, 5, 5};
  t[104] = {0, 0, 0, 90, 63, 63};    // one end only: empty
  t[105] = {20, 63, 63, 178, 0, 0};  // the tallest span, stepping down
  t[106] = {50, 5, 60, 150, 60, 3};
  t[107] = {40, 0, 10, 47, 63, 10};
  // A fixed seed makes the spans the same on every run. The low bits of such a generator repeat
  // quickly, so below() discards the lowest eight.
  uint32_t seed = 99;
  auto below = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int c = 108; c <= 219; ++c) {
    const uint16_t top = static_cast<uint16_t>(20 + below(100));
    // Braced initialisers are evaluated left to right, so the order of the below() calls is fixed.
    // Rows reach at most 119 + 59 = 178, and heights under 3 occur too, which must draw nothing.
    t[c] = {top, static_cast<uint8_t>(below(64)), static_cast<uint8_t>(below(64)),
            static_cast<uint16_t>(top + below(60)), static_cast<uint8_t>(below(64)), static_cast<uint8_t>(below(64))};
  }
  t[220] = {50, 0, 0, 90, 63, 63};   // right of the drawn columns
  return t;
}

TEST(BoxColumns, ColumnsStepThroughTheTextureAndLeaveOutTheLastTwoRows) {
  for (int i = 0; i < 4096; ++i) {
    UTexture[i] = static_cast<uint8_t>(1 + i % 64);
    VTexture[i] = static_cast<uint8_t>(1 + i / 64);
  }
  const std::array<EdgeEntry, 320> spans = SpanCases();
  for (const bool alongU : {true, false}) {
    // Fills the table directly, without ScanEdge or OrderEdges, so the spans must already have
    // their smaller row on top.
    std::memcpy(EdgeTable, spans.data(), sizeof EdgeTable);
    DrawnTexture = alongU ? UTexture : VTexture;
    RunRecorded(DrawColumnsProgram);
    unsigned drawn = 0;
    for (int c = 0; c < 320; ++c) {
      const EdgeEntry& e = spans[c];
      const int h = e.bottomRow - e.topRow;
      // The height test also guards the divisions below, since column 103 has height 0.
      const bool shown = c >= 100 && c < 220 && e.topRow != 0 && h > 2;
      const int du = shown ? 256 * (e.bottomU - e.topU) / h : 0;
      const int dv = shown ? 256 * (e.bottomV - e.topV) / h : 0;
      for (int y = 0; y < 200; ++y) {
        const int k = y - e.topRow;
        uint8_t expected = 0;
        if (shown && k >= 0 && k <= h - 2) {
          // The offset is cut toward zero before it is added to the start. In column 105 the step
          // is -16128 / 158 = -102, so row 1 gives 63 + 0 = 63, where a running sum from 63 * 256
          // would already give 62. Adding 1 keeps texels apart from the blank 0.
          expected = static_cast<uint8_t>(1 + (alongU ? e.topU + k * du / 256 : e.topV + k * dv / 256));
        }
        ASSERT_EQ(PagePixel(16384, c, y), expected) << (alongU ? "u" : "v") << " column " << c << " row " << y;
        drawn += expected != 0;
      }
    }
    EXPECT_EQ(CountPlaneBytesNot(0), drawn) << "nothing outside the spans or in the other page";
    EXPECT_GT(drawn, 3000u);
  }
}

void BoxFrameAtAnglesProgram() {
  SetMode320x200();
  Prepared();
  BoxFadeCount = 0;
  DrawPageOffset = 0;
  for (const bool wave : {false, true}) {
    // Set again for each pass so that both frames show the same pose at the same phase and differ
    // only by the wave.
    BoxAngleX = 30;
    BoxAngleY = 50;
    BoxAngleZ = 70;
    WavePhase = 300;
    BoxWaveOn = wave;
    BoxFrame();
  }
  BoxWaveOn = false;
}

TEST(BoxColumns, TheWaveShiftsEachColumnWithoutStretchingIt) {
  RunRecorded(BoxFrameAtAnglesProgram);
  // Without the wave the box went into page 16384, with it into page 0.
  int shifted = 0;
  for (int c = 100; c < 220; ++c) {
    const int w = WaveTable[c + 300];
    int pixels = 0;
    for (int y = 20; y < 180; ++y) {
      // Both ends of a column move by the same w, so the pixel at row y comes from row y - w of
      // the straight box: with w = -13, row 60 shows what was in row 73.
      const int from = y - w;
      const uint8_t straight = from >= 20 && from < 180 ? PagePixel(16384, c, from) : 0;
      ASSERT_EQ(PagePixel(0, c, y), straight) << "column " << c << ", row " << y << ", wave " << w;
      pixels += straight != 0;
    }
    // Counts only columns that hold part of the box and really move, so a blank page or a flat
    // wave can't pass.
    shifted += pixels > 0 && w != 0;
  }
  EXPECT_GT(shifted, 50);
}

TEST(BoxFrame, CommandsChangeSpinsByTwoClampedIntoFourToTen) {
  struct Spins {
    int16_t x, y, z;
  };
  // Keys '1' and '2' change y, '3' and '4' z, '5' and '6' x. The limits apply after the change, as
  // in 9 + 2 = 11, cut to 10, and to all three spins even without a command, as the row with -12,
  // 12 and -5 shows.
  const struct {
    Spins before;
    uint8_t key;
    Spins after;
  } cases[] = {
      {{4, 1, -3}, 0, {4, 4, 4}},  // the spins of PrepareBox, raised at the first frame
      {{4, 4, 4}, '1', {4, 6, 4}},
      {{4, 9, 4}, '1', {4, 10, 4}},
      {{4, 4, 4}, '2', {4, 4, 4}},
      {{4, 4, 6}, '3', {4, 4, 8}},
      {{4, 4, 5}, '4', {4, 4, 4}},
      {{10, 4, 4}, '5', {10, 4, 4}},
      {{6, 4, 4}, '6', {4, 4, 4}},
      {{-12, 12, -5}, 0, {4, 10, 4}},
      {{5, 7, 9}, 27, {5, 7, 9}},
      {{5, 7, 9}, '*', {5, 7, 9}},  // the box has no stop command
      {{5, 7, 9}, 'd', {5, 7, 9}},
  };
  for (const auto& c : cases) {
    BoxSpinX = c.before.x;
    BoxSpinY = c.before.y;
    BoxSpinZ = c.before.z;
    // Starting at 100 keeps the sums clear of the wrap at 360, and shows that the angles advance
    // by the spins after limiting, not before.
    BoxAngleX = BoxAngleY = BoxAngleZ = 100;
    ApplyBoxCommand(c.key);
    EXPECT_EQ(BoxSpinX, c.after.x) << c.key;
    EXPECT_EQ(BoxSpinY, c.after.y) << c.key;
    EXPECT_EQ(BoxSpinZ, c.after.z) << c.key;
    EXPECT_EQ(BoxAngleX, 100 + c.after.x) << c.key;
    EXPECT_EQ(BoxAngleY, 100 + c.after.y) << c.key;
    EXPECT_EQ(BoxAngleZ, 100 + c.after.z) << c.key;
  }
  // These spins are already within 4 to 10, so only the wrap is at work: 356 + 4 gives 0 and 358 +
  // 10 gives 8, while 359 stays.
  const struct {
    int16_t angle, spin, after;
  } turns[] = {{355, 4, 359}, {356, 4, 0}, {358, 10, 8}, {0, 4, 4}};
  for (const auto& t : turns) {
    BoxSpinX = BoxSpinY = BoxSpinZ = t.spin;
    BoxAngleX = BoxAngleY = BoxAngleZ = t.angle;
    ApplyBoxCommand(0);
    EXPECT_EQ(BoxAngleX, t.after) << t.angle << "+" << t.spin;
    EXPECT_EQ(BoxAngleY, t.after) << t.angle << "+" << t.spin;
    EXPECT_EQ(BoxAngleZ, t.after) << t.angle << "+" << t.spin;
  }
}

}  // namespace
