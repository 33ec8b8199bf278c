// The star flight's pieces: its objects, path, palette and star field, the dot drawing with
// its erase lists, the woven window, the command table and the script's states.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "data/embedded.h"
#include "dots_test_support.h"
#include "machine_test_support.h"
#include "maths/random.h"
#include "platform/crtc.h"
#include "platform/dac.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "rotation/rotation.h"
#include "scenes/dots/dot_scene.h"
#include "scenes/dots/dots.h"
#include "video/primitives.h"
#include "video/video_modes.h"
#include "video_test_support.h"

namespace {

bool Same(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The program's generator, stepped here on its own.
struct Generator {
  uint32_t seed;
  // Steps the seed modulo 2^32, the unsigned overflow being part of the formula, then keeps the
  // high 32 bits of seed times n. This scales the seed into 0 .. n - 1, so n itself is never
  // returned.
  uint32_t Below(uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<uint32_t>((uint64_t{seed} * n) >> 32);
  }
};

// Spot checks against worked values. Points 0 and 484 agree, so each coil closes on itself, and
// point 121 is a quarter of the way round: the first object's (y, z) goes from (4096, 0) to (0,
// 4096).
TEST(DotTables, CoilsAndPathFromTheirFormulasRoundedHalfAwayFromZero) {
  ComputeDotTables();
  const struct {
    const Point3* object;
    int k;
    Point3 expected;
  } points[] = {
      {DotObjectA, 0, {8192, 4096, 0}},      {DotObjectA, 1, {6526, 9047, 117}},
      {DotObjectA, 121, {-8192, 0, 4096}},   {DotObjectA, 300, {8181, -2679, -2510}},
      {DotObjectA, 484, {8192, 4096, 0}},    {DotObjectB, 0, {1638, 6554, 0}},
      {DotObjectB, 1, {1583, 6974, 91}},     {DotObjectB, 121, {1638, 0, 6554}},
      {DotObjectB, 300, {-1305, -5505, -5158}}, {DotObjectB, 484, {1638, 6554, 0}},
  };
  for (const auto& p : points) {
    EXPECT_TRUE(Same(p.object[p.k], p.expected))
        << (p.object == DotObjectA ? "A" : "B") << " point " << p.k << ": " << p.object[p.k].x << ","
        << p.object[p.k].y << "," << p.object[p.k].z;
  }
  // Entry 625 repeats entry 0, and so does 1250, the last index used before the path wraps.
  const struct {
    int i;
    PathEntry expected;
  } path[] = {{0, {0, 0, 20000}}, {125, {17634, 19021, -16180}}, {625, {0, 0, 20000}}, {1250, {0, 0, 20000}}};
  for (const auto& e : path) {
    const PathEntry& got = CameraPath[e.i];
    EXPECT_EQ(got.depth, e.expected.depth) << e.i;
    EXPECT_EQ(got.vertical, e.expected.vertical) << e.i;
    EXPECT_EQ(got.horizontal, e.expected.horizontal) << e.i;
  }
}

TEST(DotTables, PaletteStarRampGreysAndBuiltInRamps) {
  BuildDotPalette();
  auto entry = [](int i) {
    return std::array<int, 3>{DotPalette[3 * i], DotPalette[3 * i + 1], DotPalette[3 * i + 2]};
  };
  // Red and green are i * i div 4 and blue is 4i: entry 7 gives 49 div 4 = 12 and 28.
  const int stars[16][3] = {{0, 0, 0},   {0, 0, 4},   {1, 1, 8},   {2, 2, 12},  {4, 4, 16},   {6, 6, 20},
                            {9, 9, 24},  {12, 12, 28}, {16, 16, 32}, {20, 20, 36}, {25, 25, 40}, {30, 30, 44},
                            {36, 36, 48}, {42, 42, 52}, {49, 49, 56}, {56, 56, 60}};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(entry(i), (std::array<int, 3>{stars[i][0], stars[i][1], stars[i][2]})) << i;
  // (i * i mod 256) div 4 for 16-bit i: the objects' greys, whose levels follow no order.
  const struct {
    // Entry 81 shows the wrap: 6561 mod 256 = 161, and 161 div 4 = 40, while entry 80 gives 6400
    // mod 256 = 0.
    int i, level;
  } greys[] = {{80, 0}, {81, 40}, {82, 17}, {83, 58}, {92, 4}, {108, 36}, {111, 8}, {127, 0}};
  for (const auto& g : greys) EXPECT_EQ(entry(g.i), (std::array<int, 3>{g.level, g.level, g.level})) << g.i;
  EXPECT_EQ(entry(63), (std::array<int, 3>{32, 32, 60}));
  // The bound stops after entry 254, so entry 255 is not compared with the built-in data.
  for (int k = 3 * 128; k < 3 * 255; ++k) EXPECT_EQ(DotPalette[k], DotBasePaletteData[k]) << k / 3;
}

// Ends with the DAC as PrepareDotScene left it; the seed is set inside the program.
uint32_t SeedBeforePrepare = 0;
// The lambdas given to RunRecorded capture nothing, so what a program finds is handed to its test
// through globals like these.
uint32_t SeedAfterPrepare = 0;
Palette DacAfterPrepare;

TEST(DotPrepare, StarsDrawnInOrderPaletteLoadedFirstObjectAtRest) {
  SeedBeforePrepare = 0x2468ACE1;
  RunRecorded([] {
    RandomSeed = SeedBeforePrepare;
    // Spins, angles, path index and list counts start at values PrepareDotScene must replace, so
    // one it left alone would fail the checks below.
    DotSpinY = DotSpinZ = DotSpinX = 5;
    DotAngleY = DotAngleZ = DotAngleX = 100;
    PathIndex = 700;
    DotEraseList[0].count = DotEraseList[1].count = 9;
    PrepareDotScene();
    SeedAfterPrepare = RandomSeed;
    GetPalette(DacAfterPrepare);
  });
  // Replays the draws from the same seed. Each star takes vertical, horizontal and depth in that
  // order; another order would give different stars from the same numbers.
  Generator g{SeedBeforePrepare};
  for (int s = 0; s < kStars; ++s) {
    // Below(65534) gives 0 .. 65533, so vertical runs from -32768 to 32765. The horizontal limit
    // is one higher, reaching 32766, and depth stays within 0 .. 32766.
    const auto vertical = static_cast<int16_t>(static_cast<int32_t>(g.Below(65534)) - 32768);
    const auto horizontal = static_cast<int16_t>(static_cast<int32_t>(g.Below(65535)) - 32768);
    const auto depth = static_cast<uint16_t>(g.Below(32767));
    ASSERT_EQ(StarField[s].vertical, vertical) << s;
    ASSERT_EQ(StarField[s].horizontal, horizontal) << s;
    ASSERT_EQ(StarField[s].depth, depth) << s;
  }
  // Equal seeds after the last star show that PrepareDotScene made no further draw, before or
  // after the stars.
  EXPECT_EQ(SeedAfterPrepare, g.seed) << "three draws per star and no more";
  EXPECT_EQ(DacAfterPrepare, DotPalette);
  EXPECT_EQ(std::memcmp(DotPoints, DotObjectA, sizeof DotPoints), 0);
  EXPECT_EQ(std::memcmp(DotPointsBackup, DotObjectA, sizeof DotPoints), 0);
  EXPECT_EQ(PathIndex, 1);
  EXPECT_EQ(DotEraseList[0].count + DotEraseList[1].count, 0);
  EXPECT_EQ((std::array<int, 6>{DotAngleY, DotAngleZ, DotAngleX, DotSpinY, DotSpinZ, DotSpinX}),
            (std::array<int, 6>{0, 0, 0, -3, 4, 7}));
}

TEST(DotPrepare, ResetFillsBothPagesWithColourOneAndRewindsThePathAndScript) {
  RunRecorded([] {
    SetMode320x200();
    // A marker unlike the fill colour 1, so that bytes the reset must not touch can be told from
    // those it writes.
    FillPlanes(0xEE);
    DotNextPage = DotShownPage = 16384;
    PathIndex = 900;
    DotState = 20;
    DotEraseList[1].count = 3;
    ResetDotScene();
  });
  for (int plane = 0; plane < 4; ++plane) {
    for (uint32_t o = 0; o < 65536; ++o) {
      // A page is 320 * 200 / 4 = 16000 bytes in each plane. The second starts at 16384, so bytes
      // 16000 to 16383 and those from 32384 on must keep the marker.
      const bool page = o < 16000 || (o >= 16384 && o < 16384 + 16000);
      ASSERT_EQ(VideoPlaneByte(plane, o), page ? 1 : 0xEE) << "plane " << plane << " byte " << o;
    }
  }
  EXPECT_EQ(DotNextPage, 0);
  EXPECT_EQ(DotShownPage, 0);
  EXPECT_EQ(PathIndex, 1);
  EXPECT_EQ(DotState, 1);
  EXPECT_EQ(DotEraseList[1].count, 3) << "the lists are left as they are";
  // The scene's variables are globals shared by the tests in this program, so tests that change
  // them put the start values back for the next one.
  DotProgramStartValues();
}

// A star as stored before the frame moves it, and where it lands.
struct StarCase {
  const char* what;
  Star star;
  bool drawn;  // in state 1
  // The cases follow one projection: a frame takes 400 from the stored depth, the path is added, d
  // = depth div 32 + 4, and column and row are 160 and 100 plus 4 * offset div d. For "depth below
  // 0", 700 div 32 + 4 = 25 and 4 * 100 div 25 = 16, hence column 176.
  int16_t column, row;
  // The colours in the table agree with 15 - d div 64: d = 316 gives 15 - 4 = 11, and d = 1004
  // gives 0.
  uint8_t colour;
};

// With the path offsets (depth 1000, vertical 1000, horizontal -500).
const StarCase kStarCases[] = {
    // Depth 30000, d = 941; vertical 17000 wraps to -15768 in 15 bits, row 100 - 67.
    {"vertical past 15 bits", {29400, 16000, 500}, true, 160, 33, 1},
    // Depth 100 - 400 wraps to 32468; with the path 33468 wraps to 700, d = 25.
    {"depth below 0", {100, -1000, 600}, true, 176, 100, 15},
    {"on a dot of this frame", {29400, 16000, 500}, false, 160, 33, 1},
    // d = 1004: the farthest sixteenth, plotted in colour 0 and recorded.
    {"colour 0", {31400, -1000, 1500}, true, 163, 100, 0},
    // Horizontal 32267 is -501 in 15 bits: column 160 - 6 at d = 316.
    {"horizontal past 15 bits", {9400, 0, 32767}, true, 154, 112, 11},
    {"row -1", {100, -1632, 500}, false, 160, -1, 15},
    {"row 199", {100, -381, 600}, true, 176, 199, 15},
    {"column 320", {100, -1000, 1500}, false, 320, 100, 15},
    {"on a set pixel", {100, -1000, 750}, false, 200, 100, 15},
    {"on the window", {100, -1125, 375}, true, 140, 80, 15},
};
// The table's order matters as well as its size: "on a dot of this frame" repeats the first star
// and is refused only because that one has already been plotted.
constexpr int kStarCaseCount = sizeof kStarCases / sizeof kStarCases[0];

// Object points with the shifts (-10, -10): column, row and colour by depth.
const struct {
  // Here x is the depth, y moves the row and z the column. The cases agree with d = 566 + x div
  // 32: 12000 gives 566 + 375 = 941, and z = -2000 then moves the column by 4 * -2000 div 941 =
  // -8, from 150 to 142.
  Point3 point;
  int16_t column, row;
  uint8_t colour;
} kPointCases[] = {
    {{0, 0, 0}, 150, 90, 85},          // d = 566
    {{-12000, 1000, 0}, 150, 110, 111},  // d = 191
    {{12000, 0, -2000}, 142, 90, 91},    // d = 941
};

uint16_t FixturePage = 0;
int16_t FixtureState = 1;

// Stars and points of the tables above, the rest far off the screen; one pixel set beforehand.
void DrawFixtureProgram() {
  SetMode320x200();
  // The frame brings depth 400 to 0 and the path adds 1000, so d = 35. Vertical 2000 then lands
  // 228 rows below the centre, at row 328, and the star is not drawn.
  for (Star& s : StarField) s = {400, 1000, 0};
  for (int k = 0; k < kStarCaseCount; ++k) StarField[k] = kStarCases[k].star;
  // At d = 566 a y of 16000 is 113 rows down from row 90, giving row 203, just below the screen.
  for (Point3& p : DotPoints) p = {0, 16000, 0};
  for (int k = 0; k < 3; ++k) DotPoints[k] = kPointCases[k].point;
  PathOffsets = {1000, 1000, -500};
  DotObjectVisible = true;
  DotShiftX = DotShiftY = -10;
  DotState = FixtureState;
  DrawPageOffset = FixturePage;
  // Must follow the setting of DrawPageOffset, which chooses the page this pixel goes to. It
  // blocks the "on a set pixel" star and is not in the erase list.
  PutPixel(200, 100, 7);
  // A stale count: DrawDots has to start the page's list afresh, or the size check in the test
  // fails.
  DotEraseList[FixturePage / 16384].count = 999;
  DrawDots(FixturePage);
}

// Runs the fixture on both pages, with the window free (state 1) and being woven (state 6), then
// compares the erase list record by record and the whole of video memory by counting.
TEST(DotDrawing, StarsAndPointsTestBeforeWritingAndRecordWhatTheySet) {
  for (const int16_t state : {1, 6}) {
    for (const uint16_t page : {0, 16384}) {
      FixturePage = page;
      FixtureState = state;
      RunRecorded(DrawFixtureProgram);
      std::vector<EraseRecord> expected;
      struct Pixel {
        const char* what;
        int x, y, colour;
      };
      // The pixel set beforehand comes first here but has no erase record, so expected[k] is
      // described by set[k + 1].
      std::vector<Pixel> set = {{"set before", 200, 100, 7}};
      auto expect = [&](const char* what, int16_t column, int16_t row, uint8_t colour) {
        // Four neighbouring pixels share an offset, one in each plane. Column 154 in row 112 is
        // byte 80 * 112 + 38 = 8998, and 154 mod 4 = 2 gives plane mask 4.
        expected.push_back({static_cast<uint16_t>(80 * row + column / 4), static_cast<uint8_t>(1 << (column % 4))});
        set.push_back({what, column, row, colour});
      };
      for (const StarCase& c : kStarCases) {
        // While the window is woven (state 6) stars keep off columns 128-191, rows 68-131.
        const bool window = c.column >= 128 && c.column < 192 && c.row >= 68 && c.row < 132;
        if (c.drawn && !(window && state == 6)) expect(c.what, c.column, c.row, c.colour);
      }
      // The window does not stop object points.
      for (const auto& p : kPointCases) expect("object point", p.column, p.row, p.colour);
      // The star's move is stored back already wrapped: 100 - 400 + 32768 = 32468.
      EXPECT_EQ(StarField[1].depth, 32468);
      const EraseList& list = DotEraseList[page / 16384];
      ASSERT_EQ(list.count, expected.size()) << "state " << state << ", page " << page;
      for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(list.records[k].offset, expected[k].offset) << set[k + 1].what;
        EXPECT_EQ(list.records[k].planeMask, expected[k].planeMask) << set[k + 1].what;
      }
      unsigned nonZero = 0;
      for (const Pixel& p : set) {
        EXPECT_EQ(PagePixel(page, p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;
        // The star in colour 0 is recorded but leaves its byte at 0, so it must not be counted
        // among the non-zero bytes.
        nonZero += p.colour != 0;
      }
      EXPECT_EQ(CountPlaneBytesNot(0), nonZero) << "nothing else is drawn";
    }
  }
  DotProgramStartValues();
}

TEST(DotDrawing, EraseClearsEveryRecordedPixelWhateverCoversItNow) {
  FixturePage = 16384;
  FixtureState = 1;
  RunRecorded([] {
    DrawFixtureProgram();
    DrawPageOffset = 16384;
    PutPixel(160, 33, 200);  // a woven or box pixel drawn over a recorded dot
    EraseDots(16384);
  });
  EXPECT_EQ(PagePixel(16384, 200, 100), 7) << "not recorded, not erased";
  // The one byte left is the pixel set before the dots were drawn. The 200 put over the first
  // star's dot is gone, since erasing goes by the record and not by the colour found there.
  EXPECT_EQ(CountPlaneBytesNot(0), 1u);
  DotProgramStartValues();
}

int16_t ObjectShift = 0;
unsigned ObjectPixels[4];

// The first object at four poses, stars out of sight; object pixels counted in each.
void FirstObjectProgram() {
  SetMode320x200();
  RotationStartup();
  ComputeDotTables();
  PathOffsets = {0, 0, 0};
  DotObjectVisible = true;
  DotShiftX = ObjectShift;
  DotShiftY = 0;
  const int poses[4][3] = {{0, 0, 0}, {90, 0, 0}, {45, 30, 300}, {359, 200, 17}};
  for (int k = 0; k < 4; ++k) {
    // Needed before each pose because DrawDots moves the stars. From depth 0 the next frame would
    // wrap them to 32368, where d = 1015 brings vertical 1000 to row 103, and they would be
    // counted with the object.
    for (Star& s : StarField) s = {400, 1000, 0};
    // The rotations work in place, so each pose starts from a fresh copy instead of adding to the
    // one before.
    std::memcpy(DotPoints, DotObjectA, sizeof DotPoints);
    // The rotation calls take no angle of their own; each uses the one set just before it.
    SetRotationAngle(poses[k][0]);
    RotateY(kObjectPoints, DotPoints);
    SetRotationAngle(poses[k][1]);
    RotateZ(kObjectPoints, DotPoints);
    SetRotationAngle(poses[k][2]);
    RotateX(kObjectPoints, DotPoints);
    DrawPageOffset = 0;
    // Dots left from the previous pose would stop points that fall on them from being drawn and
    // recorded.
    ClearPage();
    DrawDots(0);
    // Counts records, not points: a point off the screen or on a pixel already set adds none.
    ObjectPixels[k] = DotEraseList[0].count;
  }
}

TEST(DotDrawing, TheFirstObjectAtItsStartShiftIsWhollyOffTheRightEdge) {
  // Shift 0 is the control: it shows that the same poses do draw, so the zero counts at 400 come
  // from the shift alone.
  for (const int16_t shift : {400, 0}) {
    ObjectShift = shift;
    RunRecorded(FirstObjectProgram);
    for (int k = 0; k < 4; ++k) {
      if (shift == 400) {
        EXPECT_EQ(ObjectPixels[k], 0u) << "pose " << k;
      } else {
        EXPECT_GT(ObjectPixels[k], 200u) << "pose " << k << ": centred, most points are seen";
      }
    }
  }
  DotProgramStartValues();
}

uint16_t WeavePage = 0;
int WeaveCalls = 0;

TEST(DotWindow, EvenRowsFromTheRightOddRowsFromTheLeftOneColumnPerCall) {
  for (const int calls : {1, 30, 64}) {
    WeaveCalls = calls;
    WeavePage = calls == 30 ? 16384 : 0;
    RunRecorded([] {
      SetMode320x200();
      DrawPageOffset = WeavePage;
      // The column argument counts down from 63. Call k fills column 63 - k in the even rows and
      // column k in the odd ones, so after 30 calls the even rows show 34 to 63 and the odd rows 0
      // to 29.
      for (int k = 0; k < WeaveCalls; ++k) WeaveWindow(128, 68, 64, 64, static_cast<int16_t>(63 - k), BoxTexturesData);
    });
    unsigned woven = 0;
    for (int v = 0; v < 64; ++v) {
      for (int u = 0; u < 64; ++u) {
        const bool shown = v % 2 == 0 ? u >= 64 - calls : u < calls;
        woven += shown;
        const uint8_t texel = BoxTexturesData[u + 64 * v];
        ASSERT_EQ(PagePixel(WeavePage, 128 + u, 68 + v), shown ? texel : 0)
            << calls << " calls, texel " << u << "," << v;
      }
    }
    EXPECT_EQ(woven, 64u * calls);
  }
}

TEST(DotCommands, SpinsChangeByTwoClampedAtEightAnglesKeepThreeSixty) {
  struct Turn {
    // The order is y, z, x, as in the cases and the comparisons below, not x, y, z.
    int16_t y, z, x;
  };
  const struct {
    uint8_t key;
    // The key changes the spin, the spin is clamped, and only then is it added to the angle. Key
    // '1' turns spin -3 into -1 and angle 0 into 359 in the same call. The clamp also works
    // without a key: 9 becomes 8.
    Turn spins, angles, spinsAfter, anglesAfter;
    int16_t stateAfter;
  } cases[] = {
      {'1', {-3, 4, 7}, {0, 0, 0}, {-1, 4, 7}, {359, 4, 7}, 1},
      {'2', {-8, 0, 0}, {5, 5, 5}, {-8, 0, 0}, {357, 5, 5}, 1},
      {'3', {0, 7, 0}, {10, 352, 10}, {0, 8, 0}, {10, 360, 10}, 1},  // 360 stays
      {'4', {0, 1, 0}, {0, 0, 0}, {0, -1, 0}, {0, 359, 0}, 1},
      {'5', {0, 0, 8}, {0, 0, 359}, {0, 0, 8}, {0, 0, 7}, 1},
      {'6', {0, 0, -7}, {0, 0, 3}, {0, 0, -8}, {0, 0, 355}, 1},
      {'d', {1, 2, 3}, {0, 0, 0}, {1, 2, 3}, {1, 2, 3}, 5},
      {'*', {5, -5, 6}, {100, 200, 300}, {0, 0, 0}, {100, 200, 300}, 1},
      {0, {9, -9, 0}, {360, 0, 0}, {8, -8, 0}, {8, 352, 0}, 1},  // an angle of 360 goes past
  };
  for (const auto& c : cases) {
    DotState = 1;
    DotSpinY = c.spins.y, DotSpinZ = c.spins.z, DotSpinX = c.spins.x;
    DotAngleY = c.angles.y, DotAngleZ = c.angles.z, DotAngleX = c.angles.x;
    ApplyDotCommand(c.key);
    EXPECT_EQ((std::array<int, 6>{DotSpinY, DotSpinZ, DotSpinX, DotAngleY, DotAngleZ, DotAngleX}),
              (std::array<int, 6>{c.spinsAfter.y, c.spinsAfter.z, c.spinsAfter.x, c.anglesAfter.y, c.anglesAfter.z,
                                  c.anglesAfter.x}))
        << "key " << c.key;
    EXPECT_EQ(DotState, c.stateAfter) << "key " << c.key;
  }
  DotProgramStartValues();
}

TEST(DotScript, StatesOneToFourteenTakeTheirFramesAndSetTheirVariables) {
  DotProgramStartValues();
  // Fills DotObjectB, which the script copies over the points at the end of state 5.
  ComputeDotTables();
  bool endFlag = false;
  int frames[16] = {};
  // The loop runs without a machine and therefore stops before state 15, whose step clears video
  // memory and loads the palette.
  while (DotState < 15) {
    const int16_t state = DotState;
    ++frames[state];
    DotScriptStep(endFlag);
    // The checks below run only on the frame that leaves a state, when its closing assignments
    // have just been made.
    if (DotState == state) continue;
    switch (state) {
      case 1: EXPECT_EQ(DotShiftX, 0); break;
      case 4: EXPECT_EQ(DotShiftX, -320); break;
      case 5:
        EXPECT_EQ((std::array<int, 6>{DotShiftX, DotShiftY, DotSpinY, DotSpinZ, DotSpinX, DotCounter}),
                  (std::array<int, 6>{0, 200, 4, -7, 2, 64}));
        EXPECT_EQ(std::memcmp(DotPoints, DotObjectB, sizeof DotPoints), 0);
        EXPECT_EQ(std::memcmp(DotPointsBackup, DotObjectB, sizeof DotPoints), 0);
        break;
      case 10: EXPECT_FALSE(DotObjectVisible); break;
      case 11: EXPECT_TRUE(BoxActive && Unpaced && DotCounter == 400); break;
      case 12: EXPECT_EQ(DotCounter, 200); break;
      case 13: EXPECT_TRUE(BoxWaveOn); break;
      default: break;
    }
    EXPECT_FALSE(state < 11 && (BoxActive || Unpaced)) << "state " << state;
  }
  // The counts add up to 1584, so in an undisturbed run state 15 starts on frame 1585.
  const int expected[15] = {0, 401, 1, 26, 321, 1, 201, 1, 26, 201, 1, 1, 201, 1, 201};
  for (int s = 1; s < 15; ++s) EXPECT_EQ(frames[s], expected[s]) << "state " << s;
  EXPECT_EQ(DotShiftY, -200);
  EXPECT_FALSE(endFlag);
  DotProgramStartValues();
}

// Two Esc presses typed ahead: in the buffer when the program starts.
class TypedAheadHost : public RecordingHost {
 public:
  void OnPowerOn() override {
    for (int k = 0; k < 2; ++k) {
      // Scan code 0x01 is Esc going down and 0x81, the same with the high bit set, is its release.
      // Two presses let a test tell one key taken from the whole buffer emptied.
      TypeAheadScanCode(0x01);
      TypeAheadScanCode(0x81);
    }
  }
};

struct FlashOutcome {
  bool pagesClear = false;
  uint16_t startAddress = 0;
  uint16_t drawPage = 0;
  Palette dacAfterFlash{};
  // Starts as true, so the test fails if the program never gets as far as looking at the keyboard.
  bool keysAfterFirstNudge = true;
  int framesIn[21] = {};
  Palette flashAfter16{};
  Palette dacAtEnd{};
  bool endFlag = false;
} Flash;

bool PagesClear() {
  // Only the 16000 visible bytes of each page are looked at; the gap between the pages does not
  // count.
  for (unsigned p = 0; p < 4; ++p) {
    for (uint32_t o = 0; o < 16000; ++o) {
      if (VideoPlaneByte(p, o) != 0 || VideoPlaneByte(p, 16384 + o) != 0) return false;
    }
  }
  return true;
}

// States 15 to 20 from a box frame: both pages hold pictures, and the lists hold dots.
void FlashProgram() {
  SetMode320x200();
  PrepareDotScene();
  FillPlanes(0x9A);
  DotNextPage = 16384;
  BoxActive = true;
  DotEraseList[0].count = 40;
  DotEraseList[1].count = 50;
  DotState = 15;
  bool endFlag = false;
  DotScriptStep(endFlag);
  Flash.pagesClear = PagesClear();
  // The CRTC keeps the start address in two registers, the high byte in 0x0C and the low byte in
  // 0x0D: 0x40 and 0x00 make 16384.
  Flash.startAddress = static_cast<uint16_t>(Crtc.regs[0x0C] << 8 | Crtc.regs[0x0D]);
  Flash.drawPage = DrawPageOffset;
  GetPalette(Flash.dacAfterFlash);
  // These two frames are stepped outside the loop, so they are counted by hand; the loop then adds
  // the other 63 of state 16.
  Flash.framesIn[15] = 1;
  Flash.framesIn[16] = 1;
  DotScriptStep(endFlag);
  Flash.keysAfterFirstNudge = BiosKeyWaiting();
  // The limit of 1000 frames in a state keeps a script that never moves on from hanging the test.
  while (DotState != 20 && Flash.framesIn[DotState] < 1000) {
    // Copied before state 17 takes its first step, so this is the palette exactly as state 16 left
    // it.
    if (DotState == 17 && Flash.framesIn[17] == 0) Flash.flashAfter16 = FlashPalette;
    ++Flash.framesIn[DotState];
    DotScriptStep(endFlag);
  }
  GetPalette(Flash.dacAtEnd);
  Flash.endFlag = endFlag;
  DotScriptStep(endFlag);  // state 20 does nothing
}

TEST(DotScript, BlueFlashClearsBothPagesThenStarsReturnAndAllFadesToBlack) {
  TypedAheadHost host;
  host.pixels = false;
  RunOnMachine(host, FlashProgram);
  EXPECT_TRUE(Flash.pagesClear);
  EXPECT_EQ(Flash.startAddress, 16384) << "the page to show next is shown";
  EXPECT_EQ(Flash.drawPage, 16384);
  Palette blue{};
  for (int i = 0; i < 256; ++i) blue[3 * i + 2] = 63;
  EXPECT_EQ(Flash.dacAfterFlash, blue);
  EXPECT_FALSE(BoxActive);
  EXPECT_EQ(DotEraseList[0].count + DotEraseList[1].count, 0);
  EXPECT_FALSE(Flash.keysAfterFirstNudge) << "keys waiting at the first frame of state 16 are thrown away";
  const int frames[21] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 64, 201, 64, 1, 0};
  for (int s = 15; s <= 20; ++s) EXPECT_EQ(Flash.framesIn[s], frames[s]) << "state " << s;
  for (int k = 0; k < 768; ++k) {
    EXPECT_LE(std::abs(Flash.flashAfter16[k] - DotPalette[k]), 1) << "entry " << k / 3 << ", component " << k % 3;
  }
  // Entry 0 is black in DotPalette, yet its blue has come down from 63 only to 1, so the tolerance
  // of one level above is really used.
  EXPECT_EQ((std::array<int, 3>{Flash.flashAfter16[0], Flash.flashAfter16[1], Flash.flashAfter16[2]}),
            (std::array<int, 3>{0, 0, 1}));
  EXPECT_EQ(Flash.dacAtEnd, Palette{});
  EXPECT_EQ(FlashPalette, Palette{});
  EXPECT_TRUE(Flash.endFlag);
  EXPECT_EQ(DotState, 20);
  DotProgramStartValues();
}

struct FirstFadeFrame {
  bool endFlag = false;
  int16_t state = 0;
  uint16_t counter = 0;
  bool keyStillWaiting = false;
} FadeFrame;

// The first frame of state 16 with two Esc presses waiting: the key step takes one before
// the script step would throw the waiting keys away.
void FirstFadeFrameProgram() {
  SetMode320x200();
  RotationStartup();
  PrepareDotScene();
  // The object hidden and the clock pacing off are what states 10 and 11 leave behind by the time
  // state 16 is reached.
  DotObjectVisible = false;
  Unpaced = true;
  DotState = 16;
  DotCounter = 63;
  bool endFlag = false;
  DotFrame(endFlag);
  // The second Esc tells the two orders apart: it is still waiting only if the key step ended the
  // scene before the script step could empty the buffer.
  FadeFrame = {endFlag, DotState, DotCounter, BiosKeyWaiting()};
}

TEST(DotFrame, AnEscWaitingAtTheFirstFadeFrameIsReadBeforeTheScriptDiscardsKeys) {
  TypedAheadHost host;
  host.pixels = false;
  RunOnMachine(host, FirstFadeFrameProgram);
  EXPECT_TRUE(FadeFrame.endFlag);
  EXPECT_EQ(FadeFrame.state, 20);
  EXPECT_EQ(FadeFrame.counter, 63) << "state 16's step did not run";
  EXPECT_TRUE(FadeFrame.keyStillWaiting) << "nothing was discarded";
  DotProgramStartValues();
}

struct SingleFrames {
  std::vector<uint16_t> pathIndex;
  std::vector<PathEntry> offsets;
  std::vector<uint16_t> nextPage;
  bool keyStillWaiting = false;
  int16_t state = 0;
} Single;

// Single frames as the opening scene runs them, from the end of the path.
void SingleFramesProgram() {
  SetMode320x200();
  RotationStartup();
  PrepareDotScene();
  ResetDotScene();
  TraceScene("opening");
  // Set after ResetDotScene, which rewinds the path to 1. Four frames from here cross the wrap.
  PathIndex = 1249;
  for (int k = 0; k < 4; ++k) {
    DotScene(true);
    Single.pathIndex.push_back(PathIndex);
    // PathOffsets holds the entry the frame used, while PathIndex has already moved on, so the two
    // are one step apart in the checks.
    Single.offsets.push_back(PathOffsets);
    Single.nextPage.push_back(DotNextPage);
  }
  Single.keyStillWaiting = BiosKeyWaiting();
  Single.state = DotState;
}

TEST(DotFrame, SingleFramesStepThePathThroughItsWrapWithoutKeysOrScript) {
  TypedAheadHost host;
  host.pixels = false;
  RunOnMachine(host, SingleFramesProgram);
  // Index 1250 is still used before the wrap to 0, although its entry equals entry 0.
  EXPECT_EQ(Single.pathIndex, (std::vector<uint16_t>{1250, 0, 1, 2}));
  const int used[4] = {1249, 1250, 0, 1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Single.offsets[k].depth, CameraPath[used[k]].depth) << k;
    EXPECT_EQ(Single.offsets[k].horizontal, CameraPath[used[k]].horizontal) << k;
  }
  EXPECT_EQ(Single.nextPage, (std::vector<uint16_t>{16384, 0, 16384, 0}));
  EXPECT_TRUE(Single.keyStillWaiting);
  // ResetDotScene set the state to 1, so the 20 was left by DotScene itself. It does not stop
  // later single frames, but a full run needs the state set back to 1 first.
  EXPECT_EQ(Single.state, 20);
  // Without a recorded frame the loop below would pass without checking anything.
  ASSERT_FALSE(host.frames.empty());
  for (const RecordedFrame& f : host.frames) EXPECT_NE(f.scene, "dots") << "single frames keep the caller's label";
  DotProgramStartValues();
}

}  // namespace
