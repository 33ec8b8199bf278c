// The ball object's pieces: the caption and the three target shapes, the morph, the sprites
// and their size classes, the depth sort, the turn, the drawing and erasing of balls, and
// the command table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "data/embedded.h"
#include "machine_test_support.h"
#include "rotation/rotation.h"
#include "scenes/balls/ball_scene.h"
#include "scenes/balls/ball_shapes.h"
#include "scenes/balls/ball_sprites.h"
#include "scenes/balls/balls.h"
#include "video/primitives.h"
#include "video/video_modes.h"
#include "video_test_support.h"

namespace {

using Triple = std::tuple<int, int, int>;

// The scene's state as the program starts, then its precompute.
void Prepared() {
  // The morph flag, step count, selector and spins are globals that earlier tests leave changed,
  // so each test starts by putting them back before the precompute.
  RotationStartup();
  MorphActive = false;
  MorphStepsLeft = 50;
  ShapeSelector = 1;
  BallSpinX = BallSpinY = BallSpinZ = 0;
  PrepareBallScene();
}

// Keeps the stored units, 128 to one shape unit and with x negated; Shape below undoes both. As
// tuples, points compare as a whole and can go into a set.
Triple Of(const Point3& p) { return {p.x, p.y, p.z}; }

// A stored point back in shape coordinates.
Triple Shape(const Point3& p) { return {-p.x / 128, p.y / 128, p.z / 128}; }

// Checks the dots by rules of the grid instead of a list of 92 points: every ball on the 8-grid,
// inside one of two rows of letters, off the empty columns, and in the colour group that its
// number gives.
TEST(BallShapes, CaptionOnItsDotGridInFourColourGroups) {
  Prepared();
  EXPECT_EQ(BallCount, 92);
  EXPECT_EQ(Of(BallPoints[1]), Triple(0, 0, -5632));
  EXPECT_EQ(Of(BallPoints[92]), Triple(0, -7168, -1536));
  std::set<Triple> dots;
  for (int i = 1; i <= 92; ++i) {
    const Point3& p = BallPoints[i];
    EXPECT_EQ(p.x, 0) << i;
    EXPECT_EQ(p.y % 1024, 0) << i;
    // C++ gives a remainder the sign of the dividend, so a negative z is lifted first: -5632 %
    // 1024 is -512, and adding 1024 makes it 512. The y check above needs no lift, since a zero
    // remainder has no sign.
    EXPECT_EQ((p.z % 1024 + 1024) % 1024, 512) << i;  // rows -44 ... -12 and 4 ... 36, 8 apart
    dots.insert(Of(p));
    const int y = p.y / 128;
    const int z = p.z / 128;
    const bool upper = z >= -44 && z <= -12;
    const bool lower = z >= 4 && z <= 36;
    // Fatal, because the else branch below takes any dot that is not upper to be lower.
    ASSERT_TRUE(upper || lower) << i;
    if (upper) {
      EXPECT_TRUE(y >= -64 && y <= 80) << i;
      // Letters are 32 apart with dots at 0, 8 and 16, which leaves 24 empty: y = -40 would give
      // 24. No y here is below -64, so the sum stays non-negative.
      EXPECT_NE((y + 64) % 32, 24) << i << ": the empty column between two letters";
    } else {
      EXPECT_TRUE(y >= -56 && y <= 40) << i;
      EXPECT_TRUE(y != -16 && y != 16) << i << ": the empty column beside the block";
    }
    // Groups of 29, 15, 25 and 23 balls. The switch then ties each group to its place: upper dots
    // from y = 0 on, the lower middle block, the lower dots on both sides of it, and the upper
    // dots below y = 0.
    const int colour = i <= 29 ? 1 : i <= 44 ? 2 : i <= 69 ? 3 : 4;
    EXPECT_EQ(BallColour[i], colour) << i;
    switch (colour) {
      case 1: EXPECT_TRUE(upper && y >= 0) << i; break;
      case 2: EXPECT_TRUE(lower && y >= -8 && y <= 8) << i; break;
      case 3: EXPECT_TRUE(lower && (y <= -24 || y >= 24)) << i; break;
      default: EXPECT_TRUE(upper && y <= -16) << i; break;
    }
  }
  EXPECT_EQ(dots.size(), 92u) << "no two balls on one dot";
}

TEST(BallShapes, CubeOutlineWalksTheNearFaceThenTheEdgesThenTheFarFace) {
  Prepared();
  // Each call fills BallTarget with the shape the selector stands at and moves the selector on, so
  // after the cube it reads 2 and names the next shape to build.
  BuildTargetShape();
  EXPECT_EQ(ShapeSelector, 2);
  // Raw units here, to pin the sign: x is stored negated, so the corner (-32, -32, -32) has x =
  // 4096 while y and z stay at -4096.
  EXPECT_EQ(Of(BallTarget[1]), Triple(4096, -4096, -4096));
  EXPECT_EQ(Of(BallTarget[61]), Triple(-4096, -4096, -4096));
  const struct {
    int point;
    Triple shape;
  } cases[] = {
      {8, {-32, 24, -32}},  {9, {-32, 32, -32}},  {17, {-32, 32, 32}},  {25, {-32, -32, 32}},
      {32, {-32, -32, -24}}, {33, {-24, -32, -32}}, {39, {24, -32, -32}}, {40, {-24, 32, -32}},
      {47, {-24, 32, 32}},  {60, {24, -32, 32}},  {92, {32, -32, -24}},
  };
  for (const auto& c : cases) EXPECT_EQ(Shape(BallTarget[c.point]), c.shape) << c.point;
  std::set<Triple> dots;
  for (int i = 1; i <= 92; ++i) {
    const auto [x, y, z] = Shape(BallTarget[i]);
    // Balls 1-32 have x = -32 and 61-92 have x = 32. Between them are four edges of 7 balls: 33
    // gives 8 * (0 - 3) = -24, 39 gives 24, and 40 starts the next edge at -24 again.
    EXPECT_EQ(x, i <= 32 ? -32 : i >= 61 ? 32 : 8 * ((i - 33) % 7 - 3)) << i;
    // On an edge: at least two coordinates at a corner value, all on the 8-grid.
    const int atCorner = (std::abs(x) == 32) + (std::abs(y) == 32) + (std::abs(z) == 32);
    EXPECT_GE(atCorner, 2) << i;
    EXPECT_EQ(x % 8 + y % 8 + z % 8, 0) << i;
    dots.insert({x, y, z});
  }
  EXPECT_EQ(dots.size(), 92u);
  for (int i = 1; i <= 32; ++i) {
    const auto [x, y, z] = Shape(BallTarget[i]);
    // i % 32 + 1 leads from ball 32 back to ball 1, so the closing step of the ring is checked
    // too. A coordinate sum of 8 means one grid step along one axis.
    const auto [nx, ny, nz] = Shape(BallTarget[i % 32 + 1]);
    EXPECT_EQ(std::abs(nx - x) + std::abs(ny - y) + std::abs(nz - z), 8) << "around the face at " << i;
  }
}

TEST(BallShapes, MonogramInFourLayersThenRingsThenTheCubeAgain) {
  Prepared();
  // The first call builds the cube and the second replaces it with the monogram; there is no way
  // to pick a shape other than stepping through them or setting the selector.
  BuildTargetShape();
  BuildTargetShape();
  EXPECT_EQ(ShapeSelector, 3);
  std::set<std::pair<int, int>> dots;
  const int16_t layerX[4] = {1536, 512, -512, -1536};  // -128 times -12, -4, 4, 12
  for (int i = 1; i <= 92; ++i) {
    const Point3& p = BallTarget[i];
    // The same dot in the first layer of 23. For ball 50, 49 / 23 = 2 picks x = -512 and 49 % 23 +
    // 1 = 4 is the ball it must match in y and z.
    const Point3& first = BallTarget[(i - 1) % 23 + 1];
    EXPECT_EQ(p.x, layerX[(i - 1) / 23]) << i;
    EXPECT_EQ(p.y, first.y) << i;
    EXPECT_EQ(p.z, first.z) << i;
    const int y = p.y / 128;
    const int z = p.z / 128;
    EXPECT_TRUE(y % 8 == 0 && y >= -48 && y <= 40) << i;
    EXPECT_TRUE((z + 52) % 16 == 0 && z >= -52 && z <= 44) << i;
    // One layer is enough for the count of distinct dots, as the other three are compared with it
    // above.
    if (i <= 23) dots.insert({y, z});
  }
  EXPECT_EQ(dots.size(), 23u);

  BuildTargetShape();
  EXPECT_EQ(ShapeSelector, 4);
  EXPECT_EQ(Shape(BallTarget[31]), Triple(0, 0, 80));
  EXPECT_EQ(Shape(BallTarget[62]), Triple(80, 0, 0));
  EXPECT_EQ(Shape(BallTarget[92]), Triple(78, 0, -16));
  EXPECT_EQ(Of(BallTarget[92]), Triple(-9984, 0, -2048));
  for (int i = 1; i <= 92; ++i) {
    const Point3& r = RingShape[i];
    EXPECT_EQ(Shape(BallTarget[i]), Of(r)) << i;
    // Each ring lies flat in one coordinate plane: 31 balls with x = 0, 31 with z = 0 and 30 with
    // y = 0.
    const int flat = i <= 31 ? r.x : i <= 62 ? r.z : r.y;
    EXPECT_EQ(flat, 0) << i;
    // Two coordinates rounded to whole numbers can move a point by at most hypot(0.5, 0.5), about
    // 0.707, from radius 80. Ball 92 at (78, 0, -16) is about 79.62 from the centre.
    EXPECT_NEAR(std::hypot(r.x, r.y, r.z), 80, 0.71) << i;
  }

  // Past the rings the target stays, and the next '+' builds the cube outline again.
  Point3 rings[93];
  std::memcpy(rings, BallTarget, sizeof rings);
  // At selector 4 a call builds nothing and just goes back to 1, which is why the target must
  // still equal the copy.
  BuildTargetShape();
  EXPECT_EQ(ShapeSelector, 1);
  EXPECT_EQ(std::memcmp(rings, BallTarget, sizeof rings), 0);
  BuildTargetShape();
  EXPECT_EQ(ShapeSelector, 2);
  EXPECT_EQ(Of(BallTarget[61]), Triple(-4096, -4096, -4096));
}

// Ball 1 from `from` toward `to`, everything else standing on its target.
void StartMorph(const Point3& from, const Point3& to, int16_t steps) {
  // With point and target both zero, the other 91 balls have no distance to cover.
  for (int i = 1; i <= 92; ++i) BallPoints[i] = BallTarget[i] = {};
  BallPoints[1] = from;
  BallTarget[1] = to;
  // Set directly instead of through '+', which would overwrite the target with the next shape.
  MorphActive = true;
  MorphStepsLeft = steps;
}

TEST(BallMorph, EvenStepsThatLandExactlyThenAClosingFrame) {
  Prepared();
  StartMorph({0, 0, 0}, {5000, -5000, 49}, 50);
  MorphStep();
  // Distance over steps left, cut toward zero: 5000 / 50 = 100, but 49 / 50 = 0, so z stands still
  // in this step and later steps have to make it up.
  EXPECT_EQ(Of(BallPoints[1]), Triple(100, -100, 0));
  EXPECT_EQ(Of(BallDelta[1]), Triple(100, -100, 0));
  EXPECT_EQ(MorphStepsLeft, 49);
  // Whatever the distance, the step with one step left lands on the target.
  for (const int16_t d : {-20000, -4999, -51, -49, -1, 1, 37, 49, 50, 99, 5001, 20000}) {
    // The three axes cover d, d / 2 and -d, so each distance is tried in both directions and the
    // steps seldom divide evenly.
    StartMorph({0, 100, -100}, {d, static_cast<int16_t>(100 + d / 2), static_cast<int16_t>(-100 - d)}, 50);
    for (int k = 1; k <= 49; ++k) MorphStep();
    EXPECT_NE(Of(BallPoints[1]), Of(BallTarget[1])) << d << ": not before the last step";
    MorphStep();
    EXPECT_EQ(Of(BallPoints[1]), Of(BallTarget[1])) << d;
    // Landing does not end the morph. The flag stays set with no steps left, and one more call
    // copies the target, clears the flag and puts the count back to 50: 51 calls in all.
    EXPECT_EQ(MorphStepsLeft, 0);
    EXPECT_TRUE(MorphActive);
    BallTarget[1].x = 7;  // the closing frame copies the target, wherever the ball is
    MorphStep();
    EXPECT_EQ(BallPoints[1].x, 7);
    EXPECT_FALSE(MorphActive);
    EXPECT_EQ(MorphStepsLeft, 50);
  }
}

// The step count belongs to the morph under way and not to the shape: a second '+' changes the
// target but not the count, and '-' clears the flag and leaves the count where it was.
TEST(BallMorph, PlusGoesOnWithTheStepsLeftAndMinusFreezesHalfway) {
  Prepared();
  ApplyBallCommand('+');
  EXPECT_TRUE(MorphActive);
  for (int k = 1; k <= 30; ++k) MorphStep();
  ApplyBallCommand('+');  // the monogram, with 20 steps left
  EXPECT_EQ(MorphStepsLeft, 20);
  // The balls are still short of the cube when the target changes, and they must cover the whole
  // way to the monogram in these 20 steps.
  for (int k = 1; k <= 20; ++k) MorphStep();
  for (int i = 1; i <= 92; ++i) ASSERT_EQ(Of(BallPoints[i]), Of(BallTarget[i])) << i;
  EXPECT_TRUE(MorphActive);
  MorphStep();
  EXPECT_FALSE(MorphActive);

  ApplyBallCommand('+');  // the rings
  for (int k = 1; k <= 25; ++k) MorphStep();
  ApplyBallCommand('-');
  EXPECT_FALSE(MorphActive);
  EXPECT_EQ(MorphStepsLeft, 25);
  Point3 halfway[93];
  std::memcpy(halfway, BallPoints, sizeof halfway);
  int away = 0;
  // Adds 1 for each ball that is not on its target yet.
  for (int i = 1; i <= 92; ++i) away += Of(BallPoints[i]) != Of(BallTarget[i]);
  EXPECT_GT(away, 80) << "halfway, most balls are off their ring points";
  ApplyBallCommand(0);
  EXPECT_EQ(std::memcmp(halfway, BallPoints, sizeof halfway), 0);
}

// The built sprites run by size, and within a size by variant, so the built pointer moves on by s
// * s four times while the stored one moves once.
TEST(BallSprites, VariantsAddSixteenPerColourAndKeepTheTransparentPixels) {
  Prepared();
  const int sizes[6] = {5, 7, 9, 11, 13, 15};
  const uint8_t* stored = BallSpritesData;
  const uint8_t* sprite = BallSprites;
  for (const int s : sizes) {
    for (int v = 1; v <= 4; ++v) {
      for (int k = 0; k < s * s; ++k) {
        // Zero means transparent and must stay zero; with the offset added, the area around the
        // disc would be drawn as a solid square.
        const uint8_t expected = stored[k] == 0 ? 0 : static_cast<uint8_t>(stored[k] + 16 * (v - 1));
        ASSERT_EQ(sprite[k], expected) << "size " << s << ", variant " << v << ", pixel " << k;
      }
      sprite += s * s;
    }
    stored += s * s;
  }
  // The running pointer must end exactly at the end of the buffer: 4 * (25 + 49 + 81 + 121 + 169 +
  // 225) = 2680 bytes.
  EXPECT_EQ(sprite, BallSprites + kBallSpriteBytes);
  // Variant 3 of size 5, the third 5x5 bitmap: 32 above variant 1 inside the disc.
  const uint8_t* v1 = BallSprites;
  const uint8_t* v3 = BallSprites + 2 * 25;
  for (int k = 0; k < 25; ++k) EXPECT_EQ(v3[k], v1[k] == 0 ? 0 : v1[k] + 32) << k;
  EXPECT_EQ(v3[0], 0);
  EXPECT_EQ(v3[12], BallSpritesData[12] + 32) << "the centre";
}

// The class is (100 - x div 128) div 30, both divisions cutting toward zero. Classes 0 to 4 give
// sizes 15 down to 7, and everything outside them gives 5: at depth 130 the class is -1, at -32768
// it is 356 div 30 = 11. The cases stand on both sides of each change.
TEST(BallSprites, SizeClassesByDepth) {
  Prepared();
  const struct {
    int16_t x;
    uint16_t size;
  } cases[] = {
      {16512, 15},  // x div 128 = 129: (100 - 129) div 30 is still 0
      {16640, 5},   // 130: class -1
      {9088, 15},   // 71
      {8960, 13},   // 70
      {5248, 13},   // 41
      {5247, 11},   // 40
      {1408, 11},   // 11
      {1407, 9},    // 10
      {0, 9},       {-127, 9},  // x div 128 = 0
      {-128, 9},    {-2432, 9},  // -19
      {-2560, 7},   // -20
      {-6272, 7},   // -49
      {-6400, 5},   // -50
      {-32768, 5},
  };
  for (const auto& c : cases) {
    for (uint8_t colour = 1; colour <= 4; ++colour) {
      const BallSprite sprite = BallSpriteFor(c.x, colour);
      EXPECT_EQ(sprite.size, c.size) << c.x;
      // Fatal, since the peak below is read through this pointer and must not run outside the
      // buffer.
      ASSERT_GE(sprite.pixels, BallSprites);
      ASSERT_LE(sprite.pixels + c.size * c.size, BallSprites + kBallSpriteBytes);
      // Variant v's pixels lie in 16 (v) ... 16 (v) + 15.
      const uint8_t peak = *std::max_element(sprite.pixels, sprite.pixels + c.size * c.size);
      // The brightest pixel tells the variant: 31 for colour 1, 47 for colour 2, up to 79 for
      // colour 4.
      EXPECT_EQ(peak, 16 * colour + 15) << c.x << ", colour " << int(colour);
    }
  }
}

std::vector<Triple> Balls() {
  std::vector<Triple> balls;
  for (int i = 1; i <= BallCount; ++i) balls.push_back(Of(BallPoints[i]));
  return balls;
}

TEST(BallSort, AscendingDepthMovingSpriteAndColourWithTheBall) {
  Prepared();
  for (int i = 1; i <= 92; ++i) {
    // y carries the ball's old number through the sort. As 37 and 23 share no factor, the 92 balls
    // spread over 23 depths from -1000 to 1200, four to each, so ties occur as well.
    BallPoints[i] = {static_cast<int16_t>((i * 37) % 23 * 100 - 1000), static_cast<int16_t>(i), 0};
    BallColour[i] = static_cast<uint8_t>(i % 4 + 1);
    // Not real bitmaps: pointer and size are just tags that show whether the reference moved with
    // its ball.
    BallSpriteRef[i] = {BallSprites + i, static_cast<uint16_t>(i)};
    BallTarget[i] = {0, static_cast<int16_t>(i), 0};
  }
  SortBalls();
  for (int i = 1; i <= 92; ++i) {
    if (i > 1) {
      EXPECT_LE(BallPoints[i - 1].x, BallPoints[i].x) << i;
    }
    const int was = BallPoints[i].y;  // the ball's old number
    EXPECT_EQ(BallColour[i], was % 4 + 1) << i;
    EXPECT_EQ(BallSpriteRef[i].size, was) << i;
    EXPECT_EQ(BallSpriteRef[i].pixels, BallSprites + was) << i;
    EXPECT_EQ(BallTarget[i].y, i) << "targets stay";
  }
}

TEST(BallSort, EqualDepthsSwapNumbersAndTwoSortsOfOneDepthRestoreThem) {
  Prepared();
  // Four balls, two at one depth: the partitions around the middle positions swap the pair.
  BallCount = 4;
  BallPoints[1] = {3, 1, 0};
  BallPoints[2] = {1, 2, 0};
  BallPoints[3] = {2, 3, 0};
  BallPoints[4] = {1, 4, 0};
  SortBalls();
  // Balls 1 and 4 have changed places, which puts ball 4 ahead of ball 2 at the same depth. The
  // sort is not stable, and the exact order of ties is part of what is expected here.
  EXPECT_EQ(Balls(), (std::vector<Triple>{{1, 4, 0}, {1, 2, 0}, {2, 3, 0}, {3, 1, 0}}));
  BallCount = 92;

  // All at one depth, one sort renumbers the balls; a second sort gives the numbering back.
  for (int i = 1; i <= 92; ++i) BallPoints[i] = {-300, static_cast<int16_t>(i), 0};
  const std::vector<Triple> before = Balls();
  SortBalls();
  EXPECT_NE(Balls(), before);
  // Colours travel with the balls, so this is what keeps the caption's colour groups in place
  // while all balls stand at one depth and each frame sorts twice.
  SortBalls();
  EXPECT_EQ(Balls(), before);
}

TEST(BallTurn, ANegativeSpinTurnsBackwardEveryFrame) {
  Prepared();
  ApplyBallCommand('2');
  EXPECT_EQ(BallSpinY, -2);
  ApplyBallCommand(0);
  EXPECT_EQ(BallSpinY, -2) << "the spin keeps its sign";
  // A point on the x axis shows cosine in x and sine in z, with no second term mixed in.
  for (int i = 1; i <= 92; ++i) BallPoints[i] = BallTarget[i] = {10000, 0, 0};
  TurnBalls();
  // 358 degrees: cos 16374, sin -572; x = floor(10000 * 16374 / 2^14), z = floor(-10000 * 572 / 2^14).
  EXPECT_EQ(Of(BallPoints[1]), Triple(9993, 0, -350));
  // Rounding goes down and not toward zero: -5720000 / 16384 is about -349.1 and gives -350. The
  // last target is checked because targets must turn along with the points, or a morph would head
  // for a shape left behind.
  EXPECT_EQ(Of(BallTarget[92]), Triple(9993, 0, -350));
  TurnBalls();
  EXPECT_LT(BallPoints[1].z, -350) << "and on in the next frame";
}

TEST(BallTurn, AboutZThenYThenXAndTheTargetsWithThePoints) {
  Prepared();
  // Quarter turns show the order: (100, 0, 0) goes to (0, 100, 0), stays, then (0, 0, -100).
  BallSpinX = BallSpinY = BallSpinZ = 90;
  // The spins of 90 are set directly, past the limit of 5 that the commands keep. Turned about y
  // first, the point would go to the z axis, stay there in the z turn and end on the y axis.
  for (int i = 1; i <= 92; ++i) BallPoints[i] = BallTarget[i] = {100, 0, 0};
  TurnBalls();
  for (int i = 1; i <= 92; ++i) {
    ASSERT_EQ(Of(BallPoints[i]), Triple(0, 0, -100)) << i;
    ASSERT_EQ(Of(BallTarget[i]), Triple(0, 0, -100)) << i;
  }
}

// Keys '1' and '2' change y, '3' and '4' z, '5' and '6' x, up and down by two, and '*' stops all
// three. The limit cuts the result and not the key: 4 + 2 becomes 5, and from 5 one step down
// gives 3, not 4. Other keys, Esc (27) among them, change nothing here.
TEST(BallCommands, SpinsChangeByTwoClampedAtFive) {
  Prepared();
  struct Spins {
    int16_t x, y, z;
  };
  const struct {
    Spins before;
    uint8_t key;
    Spins after;
  } cases[] = {
      {{0, 4, 0}, '1', {0, 5, 0}},   {{0, 5, 0}, '2', {0, 3, 0}},  {{0, 0, 0}, '3', {0, 0, 2}},
      {{0, 0, -4}, '4', {0, 0, -5}}, {{1, 0, 0}, '5', {3, 0, 0}},  {{-5, 0, 0}, '6', {-5, 0, 0}},
      {{5, -3, 1}, '*', {0, 0, 0}},  {{5, -3, 1}, 0, {5, -3, 1}},  {{5, -3, 1}, 27, {5, -3, 1}},
      {{5, -3, 1}, 'a', {5, -3, 1}}, {{5, -3, 1}, '7', {5, -3, 1}},
  };
  for (const auto& c : cases) {
    BallSpinX = c.before.x;
    BallSpinY = c.before.y;
    BallSpinZ = c.before.z;
    ApplyBallCommand(c.key);
    EXPECT_EQ(BallSpinX, c.after.x) << c.key;
    EXPECT_EQ(BallSpinY, c.after.y) << c.key;
    EXPECT_EQ(BallSpinZ, c.after.z) << c.key;
    EXPECT_FALSE(MorphActive) << c.key;
    EXPECT_EQ(ShapeSelector, 1) << c.key;
  }
}

// Three balls drawn into page 1600 over a background of colour 1, two of them at a negative
// position; then the background copied back over them.
bool RestoreToo = false;

void DrawTwoBallsProgram() {
  SetMode320x200();
  Prepared();
  // FillRect draws into the page that DrawPageOffset names. Background and page get different
  // colours, so that a pixel copied back (1) can be told from one never touched (2).
  DrawPageOffset = kBallBackgroundPage;
  FillRect(0, 0, 320, 200, 1);
  DrawPageOffset = 1600;
  FillRect(0, 0, 320, 200, 2);
  BallCount = 3;
  // Both divisions cut toward zero: 1300 div 128 = 10 gives column 170, and -260 div 128 = -2
  // gives row 98.
  BallPoints[1] = {0, 1300, -260};  // at x = 0: corner (1300 div 128 + 160, -260 div 128 + 100)
  BallPoints[2] = {0, -20608, 0};   // corner at x = -1: neither drawn nor restored
  BallPoints[3] = {0, 0, -12928};   // corner at y = -1: neither drawn nor restored
  BallColour[1] = 2;
  BallColour[2] = 3;
  BallColour[3] = 4;
  // Notes each ball's corner under page index 1 and its sprite; the restore needs both, so it has
  // to come after and use the same index.
  DrawBalls(1);
  if (RestoreToo) RestoreBalls(1);
  SetWriteMode0();
}

TEST(BallDrawing, ABallAtItsCornerAndNoneAtANegativePosition) {
  for (const bool restore : {false, true}) {
    RestoreToo = restore;
    RunRecorded(DrawTwoBallsProgram);
    EXPECT_EQ(BallScreenX[1][1], 170);
    EXPECT_EQ(BallScreenY[1][1], 98);
    EXPECT_EQ(BallScreenX[1][2], -1);
    EXPECT_EQ(BallScreenY[1][3], -1);
    // Depth 0 is class 100 div 30 = 3, hence the 9x9 sprite.
    EXPECT_EQ(BallSpriteRef[1].size, 9);
    const uint8_t* sprite = BallSpriteRef[1].pixels;
    EXPECT_EQ(sprite, BallSpriteFor(0, 2).pixels);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const int u = x - 170;
        const int v = y - 98;
        // Rows 0-7 of the 9x9 sprite: DrawSprite leaves out the last stored row.
        const bool inSprite = u >= 0 && u < 9 && v >= 0 && v < 8 && sprite[v * 9 + u] != 0;
        // RestoreBlock: 9 div 4 + 3 bytes from byte 42, on 9 + 1 rows from row 98.
        const bool inBlock = x >= 168 && x < 188 && y >= 98 && y < 108;
        // Restoring brings back colour 1 in the whole block, wider than the ball, because it works
        // in whole bytes of four pixels: byte 170 div 4 = 42 starts at column 168, and 5 bytes
        // reach to column 187.
        const uint8_t expected = restore ? (inBlock ? 1 : 2) : (inSprite ? sprite[v * 9 + u] : 2);
        ASSERT_EQ(PagePixel(1600, x, y), expected) << (restore ? "restored " : "drawn ") << x << "," << y;
      }
    }
    // Taken as unsigned, a negative corner would land far outside the page.
    for (int plane = 0; plane < 4; ++plane) {
      for (int offset = 0; offset < 65536; ++offset) {
        // A page is 80 * 200 = 16000 bytes per plane, so the drawn one ends before 17600. Ball 3,
        // with its corner at y = -1, would otherwise start at byte 1600 - 80 + 40 = 1560, just
        // before the page.
        const bool filled = (offset >= 1600 && offset < 17600) || offset >= kBallBackgroundPage;
        if (!filled) {
          ASSERT_EQ(VideoPlaneByte(plane, offset), 0) << "plane " << plane << ", byte " << offset;
        }
      }
    }
  }
  // The flag is a global, so it goes back to its starting value for whatever runs next.
  RestoreToo = false;
}

}  // namespace
