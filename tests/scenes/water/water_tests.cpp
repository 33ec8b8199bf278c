// The water scene's pieces: the quad list, the sampled grid, shading, projection, the
// one-time sort, the polygon filler's clipping rules, the rocking table, the palette and
// the message strip, on the emulated VGA where they draw.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "data/embedded.h"
#include "machine_test_support.h"
#include "platform/video_memory.h"
#include "rotation/rotation.h"
#include "scenes/water/water.h"
#include "scenes/water/water_fill.h"
#include "scenes/water/water_mesh.h"
#include "scenes/water/water_messages.h"
#include "scenes/water/water_scene.h"
#include "video/primitives.h"
#include "video/video_modes.h"
#include "video_test_support.h"

namespace {

using Cell = std::pair<int, int>;

// The cell a quad walks around, named by its first corner.
Cell CellOf(const MeshQuad& q) { return {q.corners[0].a, q.corners[0].b}; }

TEST(WaterMesh, QuadListWalksEachCellOnceNumberedDownTheColumns) {
  BuildQuadList();
  const struct {
    int quad;
    GridIndex corners[4];
  } cases[] = {
      {1, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
      {2, {{1, 0}, {1, 1}, {2, 1}, {2, 0}}},
      {13, {{12, 0}, {12, 1}, {13, 1}, {13, 0}}},
      {14, {{0, 1}, {0, 2}, {1, 2}, {1, 1}}},
      {169, {{12, 12}, {12, 13}, {13, 13}, {13, 12}}},
  };
  for (const auto& c : cases) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(QuadList[c.quad].corners[k].a, c.corners[k].a) << c.quad << "," << k;
      EXPECT_EQ(QuadList[c.quad].corners[k].b, c.corners[k].b) << c.quad << "," << k;
    }
  }
  std::set<Cell> cells;
  for (int k = 1; k <= kQuadCount; ++k) {
    const MeshQuad& q = QuadList[k];
    EXPECT_EQ(q.corners[2].a, q.corners[0].a + 1) << k;
    EXPECT_EQ(q.corners[2].b, q.corners[0].b + 1) << k;
    cells.insert(CellOf(q));
  }
  EXPECT_EQ(cells.size(), 169u);
}

TEST(WaterMesh, GridSamplesColumnsAlongAHeightMapRow) {
  WindowRow = 297;
  WindowColumn = 12;
  BuildMeshGrid();
  const struct {
    int a, b;
    Point3 p;
  } cases[] = {
      {0, 0, {-4899, -4900, 0}},
      {13, 13, {4201, 4200, 0}},
      {2, 5, {-1399, -3500, 0}},
      {7, 7, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    const uint8_t sample = HeightMapData[(297 + c.a) * 200 + 12 + c.b];
    const Point3& m = MeshGrid[c.a * 14 + c.b];
    EXPECT_EQ(m.x, c.p.x) << c.a << "," << c.b;
    EXPECT_EQ(m.y, c.p.y) << c.a << "," << c.b;
    EXPECT_EQ(m.z, 15 * sample - 1000) << c.a << "," << c.b;
  }
  EXPECT_EQ(std::memcmp(MeshGrid, WorkGrid, sizeof MeshGrid), 0);
  // The sample two rows down and five across differs from the one five down and two across.
  EXPECT_NE(HeightMapData[299 * 200 + 17], HeightMapData[302 * 200 + 14]);
}

// DrawMesh on a page of its own, with the scene's offsets and the angles given.
void DrawMeshProgram() {
  SetMode320x200();
  RotationStartup();
  ObjectOffsetX = -10000;
  ObjectOffsetY = 0;
  ObjectOffsetZ = 0;
  DrawPageOffset = 5000;
  ClearPage();
  DrawMesh();
}

void PrepareMesh(int16_t spin, int16_t tilt) {
  BuildQuadList();
  WindowRow = 152;
  WindowColumn = 142;
  BuildMeshGrid();
  SpinAngle = spin;
  TiltAngle = tilt;
}

TEST(WaterMesh, QuadColourFromItsCornersMeanHeight) {
  const struct {
    uint8_t samples[4];
    uint8_t colour;
  } cases[] = {
      {{0, 0, 0, 0}, 20},
      {{6, 6, 6, 7}, 22},  // mean 6.25: the deepest troughs
      {{6, 6, 7, 7}, 23},
      {{4, 4, 4, 5}, 22},  // sum -3745: div 4 truncates to -936 (floored, -937 would give 21)
      {{255, 0, 255, 0}, 79},
      {{255, 255, 255, 255}, 139},
  };
  for (const auto& c : cases) {
    PrepareMesh(0, 180);
    // Quad 1's corners are points 0, 1, 15 and 14.
    const int points[4] = {0, 1, 15, 14};
    for (int k = 0; k < 4; ++k) WorkGrid[points[k]].z = static_cast<int16_t>(15 * c.samples[k] - 1000);
    RunRecorded(DrawMeshProgram);
    EXPECT_EQ(QuadList[1].colour, c.colour) << int{c.samples[0]} << "," << int{c.samples[2]};
  }
}

TEST(WaterMesh, PointsTurnedAndProjectedWithTruncatingDivision) {
  PrepareMesh(0, 180);
  WorkGrid[7 * 14 + 7] = {1, 0, 500};
  WorkGrid[0] = {-4899, -4900, -1000};
  RunRecorded(DrawMeshProgram);
  // Centre: the 30-degree turn gives x -250, z 433; the tilt of 180 negates z; depth 12750,
  // -433 * 230 div 12750 = -7 (not -8).
  EXPECT_EQ(ScreenGrid[7 * 14 + 7].x, 160);
  EXPECT_EQ(ScreenGrid[7 * 14 + 7].y, 93);
  // Corner: floor(-4899 * 14189 / 16384) + 500 = -3743, z -867 - 2450 = -3317, negated;
  // depth 9257: 4900 * 230 div 9257 = 121, 3317 * 230 div 9257 = 82.
  EXPECT_EQ(ScreenGrid[0].x, 281);
  EXPECT_EQ(ScreenGrid[0].y, 182);
  // The work grid is left turned, the mesh grid as sampled.
  EXPECT_EQ(WorkGrid[7 * 14 + 7].x, -250);
  EXPECT_EQ(MeshGrid[7 * 14 + 7].z, 15 * HeightMapData[159 * 200 + 149] - 1000);
}

int32_t SortKey(const MeshQuad& q) {
  int32_t sum = 0;
  for (const GridIndex& g : q.corners) sum += WorkGrid[g.a * 14 + g.b].x;
  return sum / 4;
}

TEST(WaterMesh, SortPutsTheNearestQuadsFirstAndKeepsEveryRecord) {
  for (const int16_t spin : {0, 90, 200}) {
    PrepareMesh(spin, 180);
    RunRecorded(DrawMeshProgram);
    std::set<Cell> before;
    for (int k = 1; k <= kQuadCount; ++k) before.insert(CellOf(QuadList[k]));
    SortQuads();
    std::set<Cell> after;
    for (int k = 1; k <= kQuadCount; ++k) {
      after.insert(CellOf(QuadList[k]));
      if (k > 1) {
        EXPECT_LE(SortKey(QuadList[k - 1]), SortKey(QuadList[k])) << "spin " << spin << ", position " << k;
      }
    }
    EXPECT_EQ(after, before) << "spin " << spin;
    EXPECT_EQ(after.size(), 169u);
  }
}

// The filler's programs draw into a page of the 320x200 mode after a page clear, which
// leaves the sequencer index at the Map Mask as the scene's frames do.
MeshScreenPoint Corners[4];
uint16_t SpanArgs[3];
uint16_t Page = 5000;

void FillQuadProgram() {
  SetMode320x200();
  DrawPageOffset = Page;
  ClearPage();
  FillQuad(77, Corners);
}

void DrawSpanProgram() {
  SetMode320x200();
  DrawPageOffset = Page;
  ClearPage();
  DrawSpan(SpanArgs[0], SpanArgs[1], SpanArgs[2], 33);
}

void DrawQuadsProgram() {
  SetMode320x200();
  DrawPageOffset = Page;
  ClearPage();
  DrawQuads();
}

TEST(WaterFill, SpansRefuseTheEdgesAndLongMiddles) {
  const struct {
    const char* what;
    uint16_t row, left, right;
    int x0, x1;  // the pixels drawn; x0 > x1 for none
  } cases[] = {
      {"first row and column", 11, 11, 12, 11, 12},
      {"last row", 180, 100, 150, 100, 150},
      {"row 10", 10, 50, 60, 1, 0},
      {"row 181", 181, 50, 60, 1, 0},
      {"column 10", 50, 10, 60, 1, 0},
      {"one pixel", 50, 60, 60, 1, 0},
      {"reversed", 50, 61, 60, 1, 0},
      {"within one byte", 60, 13, 14, 13, 14},
      {"twenty middle bytes", 50, 12, 97, 12, 97},
      // Twenty-one middle bytes: only the first byte and, with the right mask, the one after.
      {"twenty-one middle bytes", 50, 12, 101, 12, 17},
  };
  for (const auto& c : cases) {
    for (const uint16_t page : {5000, 27000}) {
      Page = page;
      SpanArgs[0] = c.row;
      SpanArgs[1] = c.left;
      SpanArgs[2] = c.right;
      RunRecorded(DrawSpanProgram);
      ExpectFilled(Page, c.x0, c.x1, c.row, c.row + 1, 33, std::string(c.what) + " page " + std::to_string(page));
    }
  }
  Page = 5000;
}

TEST(WaterFill, QuadsDropRunsLeftOfColumnElevenAndCutThemAt315) {
  const struct {
    const char* what;
    MeshScreenPoint corners[4];
    int x0, x1, y0, y1;  // the filled block; x0 > x1 for none
  } cases[] = {
      {"square", {{20, 20}, {40, 20}, {40, 30}, {20, 30}}, 20, 40, 20, 30},
      {"from column 11", {{11, 20}, {40, 20}, {40, 30}, {11, 30}}, 11, 40, 20, 30},
      {"from column 10", {{10, 20}, {40, 20}, {40, 30}, {10, 30}}, 1, 0, 0, 0},
      {"from left of the screen", {{-5, 20}, {40, 20}, {40, 30}, {-5, 30}}, 1, 0, 0, 0},
      {"past column 315", {{300, 20}, {400, 20}, {400, 30}, {300, 30}}, 300, 315, 20, 30},
      {"over the top rows", {{20, 0}, {100, 0}, {100, 20}, {20, 20}}, 20, 100, 11, 20},
      {"over the bottom rows", {{20, 170}, {100, 170}, {100, 199}, {20, 199}}, 20, 100, 170, 181},
      // Compared unsigned, the negative corners are the largest: the scan runs from row 40 to
      // 199, and below the corner row no edge crosses.
      {"above the top", {{50, -30}, {80, -30}, {80, 40}, {50, 40}}, 50, 80, 40, 41},
      {"one row", {{20, 50}, {60, 50}, {60, 50}, {20, 50}}, 1, 0, 0, 0},
      {"one pixel wide", {{50, 20}, {50, 20}, {50, 30}, {50, 30}}, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    std::memcpy(Corners, c.corners, sizeof Corners);
    RunRecorded(FillQuadProgram);
    ExpectFilled(Page, c.x0, c.x1, c.y0, c.y1, 77, c.what);
  }
}

TEST(WaterFill, AQuadWithEveryCornerOffTheScreenIsSkippedThoughItCoversTheMiddle) {
  BuildQuadList();
  for (int k = 1; k <= kQuadCount; ++k) QuadList[k].colour = 50;
  for (MeshScreenPoint& p : ScreenGrid) p = {-1000, -1000};
  // Quad 1 (points 0, 1, 15, 14) as a band 60 pixels wide from the top left to the bottom
  // right, between x - y = -30 and x - y = 30, with its corners just outside.
  ScreenGrid[0] = {-20, 10};
  ScreenGrid[1] = {10, -20};
  ScreenGrid[15] = {330, 300};
  ScreenGrid[14] = {300, 330};
  RunRecorded(DrawQuadsProgram);
  EXPECT_EQ(CountPlaneBytesNot(0), 0u);
  // With its first corner moved along the band onto the screen the same quad is filled;
  // point 0 belongs to quad 1 only.
  ScreenGrid[0] = {5, 35};
  RunRecorded(DrawQuadsProgram);
  EXPECT_EQ(PagePixel(Page, 100, 100), 50);
  EXPECT_EQ(PagePixel(Page, 129, 100), 50);
  EXPECT_EQ(PagePixel(Page, 40, 30), 0);  // row 30 runs from column 5: dropped whole
}

TEST(WaterScene, RockTableSwingsFiftyDegreesAbout180) {
  PrepareWater();
  const int16_t first[14] = {186, 192, 198, 204, 209, 214, 219, 222, 225, 228, 229, 230, 230, 229};
  for (int i = 1; i <= 14; ++i) EXPECT_EQ(RockTable[i], first[i - 1]) << i;
  for (int i = 25; i <= 200; i += 25) EXPECT_EQ(RockTable[i], 180) << i;
  for (int i = 1; i <= 200; ++i) {
    EXPECT_GE(RockTable[i], 130) << i;
    EXPECT_LE(RockTable[i], 230) << i;
    if (i <= 150) {
      EXPECT_EQ(RockTable[i], RockTable[i + 50]) << i;
    }
  }
  EXPECT_EQ(RockTable[38], 130);  // sin(2 pi 38/50) = -0.998
}

std::array<uint8_t, 3> Entry(const Palette& p, int i) { return {p[3 * i], p[3 * i + 1], p[3 * i + 2]}; }

TEST(WaterScene, PaletteBlueTroughsGreenSlopesAndTextColours) {
  PrepareWater();
  const struct {
    int entry;
    std::array<uint8_t, 3> rgb;
  } cases[] = {
      {0, {0, 0, 0}},       {1, {0, 0, 30}},     {22, {0, 0, 30}},     {23, {6, 12, 0}},
      {125, {31, 63, 0}},   {128, {31, 63, 0}},  {139, {28, 57, 0}},   {192, {15, 31, 0}},
      {193, {15, 15, 30}},  {239, {3, 3, 7}},    {240, {63, 0, 0}},    {247, {56, 7, 49}},
      {248, {55, 8, 64}},   {255, {48, 15, 225}},
  };
  for (const auto& c : cases) EXPECT_EQ(Entry(WaterPalette, c.entry), c.rgb) << c.entry;
}

TEST(WaterScene, PreparingAgainGivesTheSameTablesAndResetsTheCounters) {
  PrepareWater();
  const Palette palette = WaterPalette;
  int16_t rock[201];
  std::memcpy(rock, RockTable, sizeof rock);
  MeshQuad quads[kQuadCount + 1];
  std::memcpy(quads, QuadList, sizeof quads);
  // A scene run leaves them changed: the palette faded, the quads sorted, the counters moved.
  WaterPalette.fill(0);
  std::swap(QuadList[1], QuadList[169]);
  FrameCount = 700;
  RockIndex = 61;
  WindowRow = 297;
  WindowColumn = 12;
  PrepareWater();
  EXPECT_EQ(WaterPalette, palette);
  EXPECT_EQ(std::memcmp(RockTable, rock, sizeof rock), 0);
  EXPECT_EQ(std::memcmp(QuadList, quads, sizeof quads), 0);
  EXPECT_EQ(FrameCount, 0);
  EXPECT_EQ(RockIndex, 1);
  EXPECT_EQ(WindowRow, 152);
  EXPECT_EQ(WindowColumn, 142);
}

const char kLongMessage[] = "Ok, you're right and we're honest :this idea is originally by Pelican Arc";

void ShowMessageProgram() {
  SetMode320x200();
  FillPlanes(0x55);
  PrepareWater();
  DrawPageOffset = 27000;
  ShowMessage(kLongMessage);
}

TEST(WaterMessages, AMessageClearsTheStripAndWrapsAtFortyCharacters) {
  MessageFadeLevel = 3;
  RunRecorded(ShowMessageProgram);
  EXPECT_EQ(DrawPageOffset, 27000);
  EXPECT_EQ(MessageFadeLevel, 64);
  EXPECT_EQ(MessagePalette, WaterPalette);
  const std::string text = kLongMessage;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Line 1 holds characters 0-39 ("... :this "), line 2 the rest, from row 11.
      uint8_t expected = 0;
      const int line = (y - 11) / 8;
      const int r = (y - 11) % 8;
      const size_t index = static_cast<size_t>(line * 40 + x / 8);
      if (y >= 11 && line < 2 && index < text.size()) {
        const uint8_t bits = Font8x8Data[static_cast<uint8_t>(text[index]) * 8 + r];
        if (bits & (0x80 >> (x % 8))) expected = static_cast<uint8_t>(240 + r);
      }
      ASSERT_EQ(PagePixel(0, x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(text.substr(34, 6), ":this ");
  // Exactly 4,800 bytes of every plane cleared; what lies beyond is untouched.
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(VideoPlaneByte(p, 4800), 0x55) << p;
    EXPECT_EQ(VideoPlaneByte(p, 27000), 0x55) << p;
  }
}

}  // namespace
