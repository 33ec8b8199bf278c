// The credits scene's pieces: the sphere tables, the ball centres, sorting and projection,
// the depth test against the large ball, the ball drawing and erasing, the palette work of
// the reveal, both scripts frame by frame and the command keys with the spin rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/embedded.h"
#include "machine_test_support.h"
#include "maths/random.h"
#include "platform/dac.h"
#include "platform/graphics_controller.h"
#include "rotation/rotation.h"
#include "scenes/credits/credits.h"
#include "scenes/credits/credits_reveal.h"
#include "scenes/credits/credits_scene.h"
#include "scenes/credits/orbit_balls.h"
#include "video/palette.h"
#include "video/video_modes.h"
#include "video_test_support.h"

namespace {

// The motion script leaves this code in CreditsKey on its last frame. RunMotion stops on it, and
// the command handler leaves the spins alone for it.
constexpr int kEsc = 27;

TEST(OrbitBalls, SphereTablesHoldTheFrontSurfaceAndMarkTheOutside) {
  PrepareCredits();
  // Depths are negative towards the viewer: minus the rounded root of 2704 - a^2 - b^2, with 32766
  // where nothing of the ball lies. (51, 10) leaves 3, whose root 1.73 gives -2, so truncation to
  // -1 would fail here.
  const struct {
    int a, b;
    int16_t depth;
  } big[] = {
      {0, 0, -52}, {51, 10, -2},  // c = 3
      {0, 51, -10},               // sqrt(103) = 10.15
      {36, 37, -6},               // sqrt(39) = 6.24
      {52, 0, 32766},             // c = 0 is outside
      {20, 48, 32766},            // on the rim: 400 + 2304 = 2704
      {37, 37, 32766}, {52, 52, 32766},
  };
  for (const auto& c : big) EXPECT_EQ(BigBallDepth[c.a][c.b], c.depth) << c.a << "," << c.b;
  // The same rule with radius 14, so r^2 is 196: (9, 10) leaves 15, root 3.87, hence -4, while
  // (10, 10) sums to 200 and is outside.
  const struct {
    int a, b;
    int16_t depth;
  } small[] = {
      {0, 0, -14}, {13, 5, -1}, {9, 10, -4}, {7, 7, -10}, {14, 0, 32766}, {10, 10, 32766}, {14, 14, 32766},
  };
  for (const auto& c : small) EXPECT_EQ(SmallBallDepth[c.a][c.b], c.depth) << c.a << "," << c.b;
  // The tables are symmetric, and inside is exactly where a^2 + b^2 < r^2.
  for (int a = 0; a <= 52; ++a) {
    for (int b = 0; b <= 52; ++b) {
      EXPECT_EQ(BigBallDepth[a][b], BigBallDepth[b][a]);
      EXPECT_EQ(BigBallDepth[a][b] < 0, a * a + b * b < 2704) << a << "," << b;
      // The loops run over the large ball's range, so the small table is read only for indices up
      // to its own radius of 14.
      if (a <= 14 && b <= 14) {
        EXPECT_EQ(SmallBallDepth[a][b] < 0, a * a + b * b < 196) << a << "," << b;
      }
    }
  }
}

TEST(OrbitBalls, PreparationGivesTheScaledCornersAndErasesOffScreen) {
  PrepareCredits();
  // A corner at 2778 on all three axes lies about 4811 from the middle, which is where the 4811
  // used as an extreme x in later cases comes from.
  const int16_t s = 2778;  // round(5000 / 1.8)
  const Point3 corners[8] = {{s, s, s},   {s, -s, s},   {s, -s, -s},   {s, s, -s},
                             {-s, s, s}, {-s, -s, s}, {-s, -s, -s}, {-s, s, -s}};
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(OrbitBase[n].x, corners[n].x) << n;
    EXPECT_EQ(OrbitBase[n].y, corners[n].y) << n;
    EXPECT_EQ(OrbitBase[n].z, corners[n].z) << n;
    EXPECT_EQ(std::memcmp(&OrbitPoints[n], &OrbitBase[n], sizeof(Point3)), 0) << n;
    EXPECT_EQ(OrbitEraseA[n].x, 320);
    EXPECT_EQ(OrbitEraseA[n].y, 100);
    EXPECT_EQ(OrbitEraseB[n].x, 320);
    EXPECT_EQ(OrbitEraseB[n].y, 100);
  }
  // No corner has these coordinates, so the comparison below passes only if the reset really
  // copies the base back.
  for (Point3& p : OrbitPoints) p = {1, 2, 3};
  ResetOrbitPoints();
  EXPECT_EQ(std::memcmp(OrbitPoints, OrbitBase, sizeof OrbitBase), 0);
}

TEST(OrbitBalls, SortPutsTheFarthestFirstAndMovesWholePoints) {
  // The lists cover ascending and already sorted input, both signs, eight equal keys, and repeated
  // keys in mixed order.
  const std::vector<std::array<int16_t, 8>> cases = {
      {1, 2, 3, 4, 5, 6, 7, 8},
      {8, 7, 6, 5, 4, 3, 2, 1},
      {-2778, 2778, -100, 0, 4811, -4811, 17, 16},
      {5, 5, 5, 5, 5, 5, 5, 5},
      {3, -1, 3, -1, 3, -1, 3, -1},
      {0, 0, -7, 9, 9, -7, 0, 1},
  };
  for (const auto& xs : cases) {
    // z carries the original index and y is derived from x and that index. A sort that moved x
    // without the rest of its point, or mixed two points with equal x, would then be noticed.
    for (int n = 0; n < 8; ++n) OrbitPoints[n] = {xs[n], static_cast<int16_t>(xs[n] * 3 + n), static_cast<int16_t>(n)};
    SortOrbitBalls();
    std::vector<int> seen;
    for (int n = 0; n < 8; ++n) {
      if (n > 0) {
        // A larger x is farther away. Equal neighbours are accepted, so no order among ties is
        // required.
        EXPECT_GE(OrbitPoints[n - 1].x, OrbitPoints[n].x) << "position " << n;
      }
      const int original = OrbitPoints[n].z;
      ASSERT_GE(original, 0);
      ASSERT_LT(original, 8);
      EXPECT_EQ(OrbitPoints[n].x, xs[original]);
      EXPECT_EQ(OrbitPoints[n].y, xs[original] * 3 + original);
      seen.push_back(original);
    }
    std::sort(seen.begin(), seen.end());
    // The indices must form a full permutation; without this, a sort that duplicated one point and
    // lost another could still pass the checks above.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  }
}

TEST(OrbitBalls, ProjectionDividesTowardZeroWithTheOffsets) {
  ObjectOffsetX = ObjectOffsetZ = 0;
  // The expected centres fit (y + offset) / (100 + x / 200) added to 160, and z over the same
  // divisor added to 100. In the first case -5222 / 113.89 = -45.85 is cut to -45, giving 115;
  // rounding down would give 114.
  const struct {
    Point3 point;
    int16_t offsetY;
    OrbitCentre screen;
  } cases[] = {
      {{2778, 2778, 2778}, -8000, {115, 124}},     // -45.85 and 24.39
      {{-2778, -2778, -2778}, -8000, {35, 68}},    // -125.16 and -32.26
      {{-2778, 2778, -2778}, 8000, {285, 68}},
      {{2778, -2778, 2778}, 0, {136, 124}},
      {{0, 0, 0}, 0, {160, 100}},
      {{-4811, 0, 0}, 0, {160, 100}},
  };
  for (const auto& c : cases) {
    OrbitPoints[0] = c.point;
    ObjectOffsetY = c.offsetY;
    ProjectOrbitBalls();
    EXPECT_EQ(OrbitScreen[0].x, c.screen.x) << c.point.x << "," << c.point.y << "," << c.point.z;
    EXPECT_EQ(OrbitScreen[0].y, c.screen.y) << c.point.x << "," << c.point.y << "," << c.point.z;
  }
  // The offsets are globals shared with the other tests, so the last case's value must not be left
  // behind.
  ObjectOffsetY = 0;
}

// The renderer's programs draw into a 320x200 machine whose pages hold known bytes.
constexpr uint8_t kBackground = 5;
// RunRecorded is given plain functions without arguments, so tests pass inputs to their programs
// through globals such as this one and set them before the run. Tests that change the page put it
// back to 0.
uint16_t PageForTest = 0;

// Common start of the drawing programs. The fill gives the planes one known value, so a later
// count of differing bytes tells how many pixels were written, provided the colour drawn is not 5
// itself.
void PreparedMachine() {
  SetMode320x200();
  PrepareCredits();
  std::memcpy(OrbitBallImage, OrbitBallImageData, sizeof OrbitBallImage);
  FillPlanes(kBackground);
  DrawPageOffset = PageForTest;
}

// Every pixel of every plane byte that differs from the background, as (x, y) of the page.
unsigned ChangedBytes() { return CountPlaneBytesNot(kBackground); }

// One pixel to plot at screen position (x, y). Its depth is on the scale of the sphere tables,
// where smaller means nearer, and drawn tells whether it should survive the test against the large
// ball centred at (160, 100).
struct PlotCase {
  int16_t x, y, depth;
  uint8_t colour;
  bool drawn;
  const char* what;
};
PlotCase Plot;

void PlotProgram() {
  PreparedMachine();
  PlotOrbitPixel(Plot.x, Plot.y, Plot.colour, Plot.depth);
}

// The comparison is strict: at the middle the large ball is at -52, so -53 is drawn but -52 is
// not. Inside the square but outside the disk the table holds 32766, which lets even a depth of
// 3000 through.
TEST(OrbitBalls, APixelIsHiddenWhereTheLargeBallIsAsNearOrNearer) {
  const PlotCase cases[] = {
      {160, 100, -52, 250, false, "equal to the middle's depth"},
      {160, 100, -53, 250, true, "nearer than the middle"},
      {160, 100, -51, 250, false, "behind the middle"},
      {200, 130, -14, 241, false, "equal depth at (40, 30): sqrt(204) = 14.28"},
      {120, 70, -15, 241, true, "nearer at (-40, -30)"},
      {212, 100, 3000, 245, true, "on the square's edge, outside the disk"},
      {197, 137, 3000, 245, true, "inside the square at (37, 37), outside the disk"},
      {196, 137, -7, 245, true, "nearer than the disk's -6 at (36, 37)"},
      {196, 137, -6, 245, false, "as near as the disk at (36, 37)"},
      {213, 100, 3000, 245, true, "outside the square"},
      {100, 20, -100, 0, true, "outside the square, colour 0 still written"},
      {301, 150, 9999, 240, true, "far off the large ball"},
  };
  for (const PlotCase& c : cases) {
    // The same pixel is tried on both draw pages, to show that the page offset affects the address
    // but not the depth test.
    for (const uint16_t page : {0, 16000}) {
      Plot = c;
      PageForTest = page;
      RunRecorded(PlotProgram);
      EXPECT_EQ(PagePixel(page, c.x, c.y), c.drawn ? c.colour : kBackground) << c.what << ", page " << page;
      // Each pixel is one byte in one plane, so a drawn pixel changes exactly one byte. Colour 0
      // counts as a change because the background is 5.
      EXPECT_EQ(ChangedBytes(), c.drawn && c.colour != kBackground ? 1u : 0u) << c.what;
    }
  }
  PageForTest = 0;
}

// A small ball as the drawing code sees it: its screen centre and its x, which divided by 100
// gives the depth of its centre.
struct BallCase {
  OrbitCentre centre;
  int16_t x;  // the ball's rotated x
};
std::vector<BallCase> Balls;

// Sets just the screen centre and x of the listed balls, then draws them in list order without
// sorting, so the test decides which comes last. The arrays have eight places, which limits the
// list.
void DrawBallsProgram() {
  PreparedMachine();
  for (size_t n = 0; n < Balls.size(); ++n) {
    OrbitScreen[n] = Balls[n].centre;
    OrbitPoints[n].x = Balls[n].x;
  }
  for (size_t n = 0; n < Balls.size(); ++n) DrawOrbitBall(static_cast<int>(n));
}

// The image pixel a ball shows at offset (i, j) from its centre: stored by screen column.
uint8_t BallImage(int i, int j) { return OrbitBallImageData[(i + 14) * 31 + (j + 14)]; }

// A separate calculation of the table depths to compare the drawing with. Inside the ball c is at
// least 1, so the result is at most -1; a negative value therefore doubles as the test for being
// inside.
int Surface(int radius, int a, int b) {
  const int c = radius * radius - a * a - b * b;
  return c > 0 ? -static_cast<int>(std::lround(std::sqrt(c))) : 32766;
}

TEST(OrbitBalls, ABallAwayFromTheLargeOneShowsItsImageByScreenColumn) {
  for (const uint16_t page : {0, 16000}) {
    PageForTest = page;
    Balls = {{{40, 30}, 0}};
    RunRecorded(DrawBallsProgram);
    unsigned drawn = 0;
    // The range goes beyond the radius of 14 so that a margin of untouched background around the
    // ball is checked too.
    for (int j = -16; j <= 16; ++j) {
      for (int i = -16; i <= 16; ++i) {
        const bool inside = i * i + j * j < 196;
        const uint8_t expected = inside ? BallImage(i, j) : kBackground;
        ASSERT_EQ(PagePixel(page, 40 + i, 30 + j), expected) << i << "," << j;
        drawn += inside;
      }
    }
    // The totals match only if no other byte was written. It also relies on the ball's visible
    // image pixels not using the background colour 5, since such pixels would not be counted.
    EXPECT_EQ(ChangedBytes(), drawn) << "nothing outside the ball";
  }
  // The image is not symmetric, so a swap of rows and columns would show.
  EXPECT_NE(BallImage(-11, -8), BallImage(-8, -11));
  PageForTest = 0;
}

TEST(OrbitBalls, OverTheLargeBallOnlyWhatIsNearerShows) {
  const struct {
    OrbitCentre centre;
    int16_t x;
    const char* what;
  } cases[] = {
      {{160, 100}, 0, "at the large ball's centre depth over its middle"},
      {{160, 100}, -4811, "the nearest position over the middle"},
      {{160, 100}, -2778, "a near corner over the middle"},
      {{130, 80}, 2778, "a far corner off the middle"},
      {{205, 100}, 1000, "half over the large ball's edge"},
  };
  for (const auto& c : cases) {
    Balls = {{c.centre, c.x}};
    RunRecorded(DrawBallsProgram);
    // Integer division cuts toward zero: -4811 becomes -48 and 2778 becomes 27. The depth of a
    // ball pixel is this plus its surface value, so the nearest ball reaches -48 - 14 = -62 at its
    // centre.
    const int d0 = c.x / 100;
    unsigned drawn = 0;
    for (int j = -14; j <= 14; ++j) {
      for (int i = -14; i <= 14; ++i) {
        const int s = Surface(14, std::abs(i), std::abs(j));
        const int dx = std::abs(c.centre.x + i - 160);
        const int dy = std::abs(c.centre.y + j - 100);
        // Equal depth counts as behind, as for single pixels. The range check on dx and dy comes
        // first because the large ball has no say outside its square. The far ball at (130, 80)
        // lies entirely within the disk and is fully hidden.
        const bool behind = dx <= 52 && dy <= 52 && Surface(52, dx, dy) <= d0 + s;
        const bool shows = s < 0 && !behind;
        ASSERT_EQ(PagePixel(0, c.centre.x + i, c.centre.y + j), shows ? BallImage(i, j) : kBackground)
            << c.what << " " << i << "," << j;
        drawn += shows;
      }
    }
    EXPECT_EQ(ChangedBytes(), drawn) << c.what;
    if (c.x == 0) {
      EXPECT_EQ(drawn, 0u) << "surface -14 to -1 is never nearer than -52 to -48";
    }
    if (c.x == -4811) {
      EXPECT_EQ(PagePixel(0, 160, 100), BallImage(0, 0)) << "-62 in front of -52";
      EXPECT_EQ(PagePixel(0, 173, 105), kBackground) << "the rim at (13, 5), at -49, behind -50";
    }
    if (c.x == 1000) {
      EXPECT_EQ(PagePixel(0, 215, 100), BallImage(10, 0)) << "outside the disk";
      EXPECT_EQ(PagePixel(0, 195, 100), kBackground) << "well inside the disk";
    }
  }
}

TEST(OrbitBalls, BallsDrawnLaterCoverEarlierOnesWithoutADepthTest) {
  // The sort puts the farther ball first; between small balls the order alone decides.
  Balls = {{{40, 40}, -2000}, {{50, 40}, 2000}};
  RunRecorded(DrawBallsProgram);
  // With x = -2000 the first ball is the nearer one, yet at column 45 the second ball's pixel at
  // offset -5 replaces the first ball's at +5. At column 28 the second ball does not reach, so the
  // first remains.
  EXPECT_EQ(PagePixel(0, 45, 40), BallImage(-5, 0));
  EXPECT_NE(BallImage(-5, 0), BallImage(5, 0));
  EXPECT_EQ(PagePixel(0, 28, 40), BallImage(-12, 0));
}

OrbitCentre EraseFrom[8];
bool ErasePrepared = false;  // erase from the lists as PrepareCredits left them
OrbitCentre EraseTo[8];
// The value read back is masked to two bits and cannot be 0xFF, so a run that failed to store it
// would not pass as mode 0.
uint8_t WriteModeAfter = 0xFF;

// The clean page at 32000 holds (offset mod 241) + 8, xor the plane number; the draw pages 0.
void EraseProgram() {
  PreparedMachine();
  // The clean bytes lie between 8 and 251, so none equals the 0 in the draw pages and a copied
  // byte is recognisable. The xor reveals mixed planes, and the period of 241 reveals a copy from
  // the wrong row, 80 bytes away.
  for (unsigned p = 0; p < 4; ++p) {
    for (unsigned o = 0; o < 32000; ++o) VideoPlaneByte(p, o) = 0;
    for (unsigned o = 32000; o < 48000; ++o) VideoPlaneByte(p, o) = static_cast<uint8_t>(((o % 241) + 8) ^ p);
  }
  // Each draw page has its own list of the centres last drawn on it, since the two pages hold
  // different frames. Page 0 uses A and the page at 16000 uses B.
  OrbitCentre* list = PageForTest == 0 ? OrbitEraseA : OrbitEraseB;
  if (!ErasePrepared) std::memcpy(list, EraseFrom, sizeof EraseFrom);
  std::memcpy(OrbitScreen, EraseTo, sizeof EraseTo);
  EraseOrbitBalls();
  // The low two bits of graphics controller register 5 select the VGA write mode.
  WriteModeAfter = GraphicsController.regs[5] & 3;
}

// Which page bytes (offsets within the page) the erase copied.
std::vector<unsigned> CopiedBytes(uint16_t page) {
  std::vector<unsigned> copied;
  for (unsigned o = 0; o < 16000; ++o) {
    bool all = true;
    bool any = false;
    for (unsigned p = 0; p < 4; ++p) {
      const bool same = VideoPlaneByte(p, page + o) == VideoPlaneByte(p, 32000 + o);
      all = all && same;
      any = any || same;
    }
    // A VGA latch copy moves the four planes of an address together, so a partial match would mean
    // that the planes were handled separately.
    EXPECT_EQ(all, any) << "all four planes or none at " << o;
    if (all) copied.push_back(o);
  }
  return copied;
}

// Builds the expected offsets: 30 rows of 10 bytes from the byte holding the pixel 14 left of and
// 14 above the centre. Ten bytes cover 40 pixels, enough for a ball at any alignment within a
// byte. Coordinates must be at least 14, or the unsigned arithmetic wraps.
std::vector<unsigned> Blocks(const std::vector<OrbitCentre>& centres) {
  std::vector<unsigned> bytes;
  for (const OrbitCentre& c : centres) {
    const unsigned first = 80u * (c.y - 14) + (c.x - 14) / 4;
    for (unsigned row = 0; row < 30; ++row) {
      for (unsigned k = 0; k < 10; ++k) bytes.push_back(first + 80 * row + k);
    }
  }
  std::sort(bytes.begin(), bytes.end());
  // Neighbouring balls share bytes, as (160, 100) and (163, 100) do with starts at bytes 36 and
  // 37. Duplicates must go because CopiedBytes reports an offset once.
  bytes.erase(std::unique(bytes.begin(), bytes.end()), bytes.end());
  return bytes;
}

TEST(OrbitBalls, EraseRestoresLastFramesBlocksOfTheDrawPageAndRecordsTheNewCentres) {
  for (int n = 0; n < 8; ++n) EraseTo[n] = {static_cast<int16_t>(30 + 30 * n), static_cast<int16_t>(50 + 12 * n)};
  // (21, 14) puts a block on the top row. (299, 150) starts at byte 71, so its tenth byte is 80,
  // the first of the next row. The others include overlapping blocks.
  const std::vector<OrbitCentre> last = {{21, 14}, {299, 150}, {160, 100}, {163, 100},
                                         {100, 60}, {101, 61}, {250, 140}, {45, 150}};
  std::copy(last.begin(), last.end(), EraseFrom);
  for (const uint16_t page : {0, 16000}) {
    PageForTest = page;
    RunRecorded(EraseProgram);
    // The copied area must follow the old centres, not the new ones in OrbitScreen; otherwise the
    // balls of the page's previous frame would stay visible.
    EXPECT_EQ(CopiedBytes(page), Blocks(last)) << "page " << page;
    const OrbitCentre* list = page == 0 ? OrbitEraseA : OrbitEraseB;
    const OrbitCentre* other = page == 0 ? OrbitEraseB : OrbitEraseA;
    for (int n = 0; n < 8; ++n) {
      EXPECT_EQ(list[n].x, EraseTo[n].x);
      EXPECT_EQ(list[n].y, EraseTo[n].y);
      EXPECT_EQ(other[n].x, 320) << "the other page's list is kept";
    }
    // The copy must leave write mode 0 behind, because in mode 1 later pixel writes would store
    // the latches and not the colour given.
    EXPECT_EQ(WriteModeAfter, 0);
  }
  // The first erase after preparation copies the blocks at (306, 86): bytes 76-85 of rows
  // 86-115, the last six in the next row.
  ErasePrepared = true;
  PageForTest = 0;
  RunRecorded(EraseProgram);
  ErasePrepared = false;
  EXPECT_EQ(CopiedBytes(0), Blocks({{320, 100}}));
  EXPECT_EQ(Blocks({{320, 100}}).front(), 86u * 80 + 76);
}

// The reveal's palette operations, on a CreditsPalette of known colours.
Palette Pattern(int seed) {
  Palette p{};
  // Values stay within the DAC's 0 to 63. Patterns whose seeds do not differ by a multiple of 64
  // differ in every component, so it is clear which palette a colour came from.
  for (unsigned k = 0; k < p.size(); ++k) p[k] = static_cast<uint8_t>((k * 7 + seed) % 64);
  return p;
}

Palette Worked;
Palette WorkedAfter[3];
Palette DacAfter[3];

void RangeProgram() {
  CreditsPalette = Pattern(3);
  Worked = Pattern(40);
  // The DAC starts with a third pattern, different from both palettes in memory, so loading it is
  // visible.
  SetPaletteNoWait(Pattern(11));
  // The operations run in this order on one palette, and their ranges do not overlap. The DAC is
  // saved after each so that the one that leaves it alone can be told apart.
  void (*const operations[3])(Palette&, uint8_t, uint8_t) = {FlashRange, DimRange, RestoreRange};
  const uint8_t ranges[3][2] = {{144, 159}, {208, 223}, {160, 175}};
  for (int k = 0; k < 3; ++k) {
    operations[k](Worked, ranges[k][0], ranges[k][1]);
    WorkedAfter[k] = Worked;
    std::memcpy(DacAfter[k].data(), Dac.colours, 768);
  }
}

TEST(CreditsReveal, FlashDimAndRestoreRanges) {
  RunRecorded(RangeProgram);
  const Palette credits = Pattern(3);
  const Palette start = Pattern(40);
  for (unsigned e = 0; e < 256; ++e) {
    for (unsigned c = 0; c < 3; ++c) {
      uint8_t expected = start[3 * e + c];
      // The flash spreads the colour of the range's first entry over the rest but does not write
      // that first entry. Dimming, below, writes its first entry too, with the colour divided by 8
      // and cut to a whole number.
      if (e >= 145 && e <= 159) expected = credits[3 * 144 + c];  // entry 144 itself kept
      if (e >= 208 && e <= 223) expected = credits[3 * 208 + c] / 8;
      if (e >= 160 && e <= 175) expected = credits[3 * e + c];
      EXPECT_EQ(Worked[3 * e + c], expected) << "entry " << e;
    }
  }
  EXPECT_EQ(Worked[3 * 144], start[3 * 144]);
  EXPECT_NE(credits[3 * 144], start[3 * 144]);
  EXPECT_EQ(DacAfter[0], WorkedAfter[0]) << "FlashRange loads the DAC";
  EXPECT_EQ(DacAfter[1], WorkedAfter[1]) << "DimRange loads the DAC";
  EXPECT_EQ(DacAfter[2], DacAfter[1]) << "RestoreRange does not";
  EXPECT_NE(WorkedAfter[2], WorkedAfter[1]);
}

std::vector<int16_t> RevealStates;
std::vector<Palette> RevealDacs;

void RevealProgram() {
  CreditsPalette = Pattern(3);
  RevealTarget = CreditsPalette;
  // Entries 130 to 240 start black in both the target and the shown palette; the reveal has to
  // bring back its blocks from CreditsPalette.
  for (unsigned k = 3 * 130; k < 3 * 241; ++k) RevealTarget[k] = 0;
  RevealPalette = RevealTarget;
  SetPaletteNoWait(RevealPalette);
  RevealState = 1;
  // Index 0 is a filler, so that frame numbers can be used directly as indices.
  RevealStates.assign(1, 0);
  RevealDacs.assign(1, Palette{});
  for (int frame = 1; frame <= 700; ++frame) {
    // The state is noted before the step and the DAC after it, which pairs the state a frame runs
    // in with the colours that frame produces.
    RevealStates.push_back(RevealState);
    CreditsRevealStep();
    RevealDacs.emplace_back();
    std::memcpy(RevealDacs.back().data(), Dac.colours, 768);
  }
}

TEST(CreditsReveal, StatesFallOnTheirFramesAndEachBlockFlashesThenSettles) {
  RunRecorded(RevealProgram);
  // The state each frame runs in, for the frames where it changes.
  const struct {
    int from, to, state;
  } spans[] = {
      {1, 1, 1},      {2, 82, 2},     {83, 93, 3},    {94, 94, 4},    {95, 159, 5},   {160, 240, 6},
      {241, 251, 7},  {252, 252, 8},  {253, 317, 9},  {318, 398, 10}, {399, 409, 11}, {410, 410, 12},
      {411, 475, 13}, {476, 556, 14}, {557, 567, 15}, {568, 568, 16}, {569, 633, 17}, {634, 700, 18},
  };
  for (const auto& s : spans) {
    for (int f = s.from; f <= s.to; ++f) ASSERT_EQ(RevealStates[f], s.state) << "frame " << f;
  }
  const Palette credits = Pattern(3);
  // Blocks of 16 entries with the frame of their first flash. They are not revealed in palette
  // order: 208 comes before 160 and 176.
  const struct {
    int first, flash;
  } groups[] = {{144, 83}, {208, 241}, {160, 399}, {176, 557}};
  auto entry = [](const Palette& p, int e, int c) { return p[3 * e + c]; };
  for (const auto& g : groups) {
    for (int c = 0; c < 3; ++c) {
      const uint8_t bright = credits[3 * g.first + c];
      const uint8_t dim = static_cast<uint8_t>(bright / 8);
      // Frames flash - 1 and earlier leave the block black; then ten frames flash, even
      // timer values bright (all but the first entry), odd ones dim (all of it).
      for (int e = g.first; e < g.first + 16; ++e) EXPECT_EQ(entry(RevealDacs[g.flash - 1], e, c), 0);
      for (int k = 0; k < 10; ++k) {
        const Palette& after = RevealDacs[g.flash + k];
        const bool flash = k % 2 == 0;
        // The first flash skips this entry, so it is still black. The next frame dims the whole
        // block, and later flashes again leave the entry at its dim colour.
        EXPECT_EQ(entry(after, g.first, c), k == 0 ? 0 : dim) << "first entry, flash frame " << k;
        for (int e = g.first + 1; e < g.first + 16; ++e) {
          EXPECT_EQ(entry(after, e, c), flash ? bright : dim) << "entry " << e << ", flash frame " << k;
        }
      }
      // The start of the settling flashes once more; 64 frames later the ramp is there.
      const Palette& start = RevealDacs[g.flash + 11];
      EXPECT_EQ(entry(start, g.first, c), dim);
      for (int e = g.first + 1; e < g.first + 16; ++e) EXPECT_EQ(entry(start, e, c), bright);
      for (int k = 1; k <= 64; ++k) {
        for (int e = g.first; e < g.first + 16; ++e) {
          const int from = entry(start, e, c);
          const int to = credits[3 * e + c];
          // Each component moves by one per frame and stops at its target. In block 144, entry
          // 145's red goes from 19 to 40 in 21 steps. Since values do not exceed 63, 64 steps are
          // enough for the largest difference.
          const int expected = from < to ? std::min(from + k, to) : std::max(from - k, to);
          ASSERT_EQ(entry(RevealDacs[g.flash + 11 + k], e, c), expected) << "entry " << e << ", settle step " << k;
        }
      }
    }
  }
  EXPECT_EQ(RevealDacs[633], RevealDacs[700]) << "finished";
  for (unsigned k = 0; k < 768; ++k) {
    const bool hidden = k >= 3 * 130 && k < 3 * 241;
    const bool block = (k >= 3 * 144 && k < 3 * 192) || (k >= 3 * 208 && k < 3 * 224);
    // Entries 130-143, 192-207 and 224-240 belong to no block and stay black to the end;
    // everything else shows its credits colour.
    EXPECT_EQ(RevealDacs[700][k], hidden && !block ? 0 : credits[k]) << k;
  }
}

// The motion script alone, stepped as the frame loop does: key, script, command, turn.
struct MotionFrame {
  int16_t state;
  int16_t offsetY;
  uint8_t key;
  int16_t spins[3];
};

std::vector<MotionFrame> RunMotion(uint32_t seed) {
  // The script's state lives in globals, so the run sets its starting values here and does not
  // depend on what earlier tests left.
  RandomSeed = seed;
  ObjectOffsetY = -8000;
  OrbitAngleX = OrbitAngleY = OrbitAngleZ = 0;
  OrbitSpinX = OrbitSpinY = OrbitSpinZ = 0;
  MotionState = 1;
  std::vector<MotionFrame> frames(1);
  // Ends after the frame that asks for the end. The limit of 900 keeps a script that fails to do
  // so from looping forever.
  for (int frame = 1; frame <= 900 && (frames.size() == 1 || frames.back().key != kEsc); ++frame) {
    MotionFrame f;
    f.state = MotionState;
    // The key is cleared every frame, as if nobody typed. A leftover key would suppress the next
    // random command in state nine.
    CreditsKey = 0;
    CreditsMotionStep();
    f.key = CreditsKey;
    f.offsetY = ObjectOffsetY;
    // The command comes before the turn, so a changed spin acts in the same frame and one pushed
    // past ten is dropped before it is recorded.
    if (CreditsKey != 0) ApplyCreditsCommand();
    TurnOrbitAngles();
    f.spins[0] = OrbitSpinX;
    f.spins[1] = OrbitSpinY;
    f.spins[2] = OrbitSpinZ;
    frames.push_back(f);
  }
  return frames;
}

TEST(CreditsMotion, StatesFallOnTheirFramesAndStateNineSendsARandomCommandEachFrame) {
  const uint32_t seed = 0x1234567u;
  const std::vector<MotionFrame> m = RunMotion(seed);
  // 881 frames plus the filler at index 0. It must hold before the checks below, which index up to
  // 881.
  ASSERT_EQ(m.size(), 882u) << "the last frame, 881, asks for the end";
  const struct {
    int from, to, state;
  } spans[] = {{1, 1, 1},     {2, 52, 2},    {53, 53, 3},   {54, 254, 4},   {255, 295, 5},  {296, 296, 6},
               {297, 417, 7}, {418, 418, 8}, {419, 719, 9}, {720, 880, 10}, {881, 881, 11}};
  for (const auto& s : spans) {
    for (int f = s.from; f <= s.to; ++f) ASSERT_EQ(m[f].state, s.state) << "frame " << f;
  }
  EXPECT_EQ(m[881].key, kEsc);
  // The offsets fit a slide of 50 per frame: 40 frames from 255 give -6000, 120 from 297 give 0,
  // and 160 from 720 give 8000.
  EXPECT_EQ(m[294].offsetY, -6000);
  EXPECT_EQ(m[416].offsetY, 0);
  EXPECT_EQ(m[879].offsetY, 8000);
  EXPECT_EQ(m[881].offsetY, 8000);
  EXPECT_EQ(m[53].spins[0], 4);
  EXPECT_EQ(m[296].spins[1], -3);
  EXPECT_EQ(m[296].spins[2], 1);
  // Frames 419-718 each take the next random command; 719 sets the last spins.
  uint32_t s = seed;
  for (int f = 1; f <= 881; ++f) {
    uint8_t expected = 0;
    if (f >= 419 && f <= 718) {
      // Repeats the generator with 32-bit wraparound, then scales the result to 0-5 by taking the
      // high half of a product. For example, s = 0x80000000 gives 3 and so the key '4'.
      s = s * 134775813u + 1u;
      expected = static_cast<uint8_t>('1' + ((uint64_t{s} * 6) >> 32));
    }
    if (f == 881) expected = kEsc;
    ASSERT_EQ(m[f].key, expected) << "frame " << f;
  }
  EXPECT_EQ(RandomSeed, s) << "no other draws";
  EXPECT_EQ(m[719].spins[0], -3);
  EXPECT_EQ(m[719].spins[1], 3);
  EXPECT_EQ(m[719].spins[2], 3);
  for (const MotionFrame& f : m) {
    // Commands can push a spin to 11 or 12, but the turn that follows resets it before the frame
    // is recorded.
    for (const int16_t spin : f.spins) EXPECT_LE(std::abs(spin), 10);
  }
}

TEST(CreditsMotion, AKeyReadInStateNineTakesThePlaceOfTheRandomCommand) {
  MotionState = 9;
  // With 5 frames left the state does not change during the two steps. The timer must count down
  // even when a key replaces the draw.
  MotionTimer = 5;
  RandomSeed = 99;
  CreditsKey = kEsc;
  CreditsMotionStep();
  EXPECT_EQ(CreditsKey, kEsc);
  EXPECT_EQ(RandomSeed, 99u) << "no draw";
  EXPECT_EQ(MotionTimer, 4);
  CreditsKey = 0;
  CreditsMotionStep();
  EXPECT_GE(CreditsKey, '1');
  EXPECT_LE(CreditsKey, '6');
  EXPECT_NE(RandomSeed, 99u);
}

TEST(CreditsMotion, CommandsChangeSpinsByTwo) {
  struct Spins {
    int16_t x, y, z;
  };
  // Keys '1' and '2' act on Y, '3' and '4' on Z, '5' and '6' on X, with the odd key adding. '*'
  // stops all three, and other keys change nothing. The limit of ten is not applied here but in
  // the turn.
  const struct {
    Spins before;
    uint8_t key;
    Spins after;
  } cases[] = {
      {{0, 6, 0}, '1', {0, 8, 0}},   {{0, 7, 0}, '2', {0, 5, 0}},     {{0, 0, 0}, '3', {0, 0, 2}},
      {{0, 0, -6}, '4', {0, 0, -8}}, {{1, 0, 0}, '5', {3, 0, 0}},     {{-7, 0, 0}, '6', {-9, 0, 0}},
      {{5, -3, 7}, '*', {0, 0, 0}},  {{5, -3, 7}, 'd', {5, -3, 7}},   {{5, -3, 7}, kEsc, {5, -3, 7}},
      {{5, -3, 7}, '7', {5, -3, 7}}, {{5, -3, 7}, 'a', {5, -3, 7}},
  };
  for (const auto& c : cases) {
    OrbitSpinX = c.before.x;
    OrbitSpinY = c.before.y;
    OrbitSpinZ = c.before.z;
    CreditsKey = c.key;
    ApplyCreditsCommand();
    EXPECT_EQ(OrbitSpinX, c.after.x) << c.key;
    EXPECT_EQ(OrbitSpinY, c.after.y) << c.key;
    EXPECT_EQ(OrbitSpinZ, c.after.z) << c.key;
  }
}

TEST(CreditsMotion, ASpinBeyondTenIsAppliedOnceAndThenDropped) {
  // Ten itself is kept in both directions; 11 and 12 turn once and become 0. Angles wrap into
  // 0-359: 5 - 12 gives 353, and 350 + 10 gives 0, not 360.
  const struct {
    int16_t angle, spin, angleAfter, spinAfter;
  } cases[] = {
      {100, 12, 112, 0}, {5, -12, 353, 0}, {355, 12, 7, 0}, {100, 11, 111, 0},
      {100, 10, 110, 10}, {100, -10, 90, -10}, {350, 10, 0, 10}, {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    OrbitAngleX = OrbitAngleY = OrbitAngleZ = c.angle;
    OrbitSpinX = OrbitSpinY = OrbitSpinZ = c.spin;
    TurnOrbitAngles();
    const std::string what = std::to_string(c.angle) + " + " + std::to_string(c.spin);
    for (const int16_t a : {OrbitAngleX, OrbitAngleY, OrbitAngleZ}) EXPECT_EQ(a, c.angleAfter) << what;
    for (const int16_t s : {OrbitSpinX, OrbitSpinY, OrbitSpinZ}) EXPECT_EQ(s, c.spinAfter) << what;
    TurnOrbitAngles();
    // Adding 360 first keeps the sum from being negative, since the C++ remainder takes the sign
    // of its left operand. For a dropped spin this expects the angle to stand still.
    EXPECT_EQ(OrbitAngleY, static_cast<int16_t>((c.angleAfter + c.spinAfter + 360) % 360)) << what << ", next frame";
  }
  // Driven from 10 to 12 by a command: turned by 12 in that frame, not at all in the next.
  OrbitAngleY = 0;
  OrbitSpinY = 10;
  CreditsKey = '1';
  ApplyCreditsCommand();
  TurnOrbitAngles();
  EXPECT_EQ(OrbitAngleY, 12);
  TurnOrbitAngles();
  EXPECT_EQ(OrbitAngleY, 12);
}

}  // namespace
