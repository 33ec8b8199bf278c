/*
 * Checks fixed-point rotation, spin arithmetic and the random generator against hand-worked
 * integers, so a change in rounding or wrapping shows up as an exact mismatch. The rotation tests
 * call RotationStartup first, then set a current angle that the single-axis turns share, while
 * RotateZYX takes its three angles as arguments. Tables, angle, offsets and seed are globals, so a
 * test sets up the state it relies on.
 */
#include <gtest/gtest.h>

#include "maths/random.h"
#include "rotation/rotation.h"
#include "rotation/spin.h"

namespace {

// Values are scaled by 16384, so sin 30 is 8192. The 370 entry shows that the tables run past a
// full turn.
TEST(RotationTables, HoldTheTellingValues) {
  RotationStartup();
  const struct {
    int angle;
    int16_t sine;
    int16_t cosine;
  } cases[] = {{0, 0, 16384},    {1, 286, 16382},   {30, 8192, 14189}, {45, 11585, 11585},
               {90, 16384, 0},   {180, 0, -16384}, {270, -16384, 0},  {370, 2845, 16135}};
  for (const auto& c : cases) {
    EXPECT_EQ(SineTable[c.angle], c.sine) << c.angle;
    EXPECT_EQ(CosineTable[c.angle], c.cosine) << c.angle;
  }
}

struct RotationCase {
  void (*rotate)(int, Point3*);
  int angle;
  Point3 in;
  Point3 out;
};

TEST(Rotation, FloorsEachProductAndTurnsTheRightWay) {
  RotationStartup();
  const RotationCase cases[] = {
      {RotateZ, 0, {123, -456, 789}, {123, -456, 789}},
      {RotateZ, 90, {7, 11, 13}, {-11, 7, 13}},
      {RotateZ, 30, {1, 0, 0}, {0, 0, 0}},
      {RotateZ, 30, {-1, 0, 0}, {-1, -1, 0}},
      {RotateY, 180, {100, 5, 40}, {-100, 5, -40}},
      {RotateY, 90, {10, 0, 0}, {0, 0, 10}},   // +x toward +z
      {RotateX, 90, {0, 0, 10}, {0, 10, 0}},   // +z toward +y
  };
  for (const RotationCase& c : cases) {
    Point3 p = c.in;
    SetRotationAngle(c.angle);
    c.rotate(1, &p);
    EXPECT_EQ(p.x, c.out.x) << c.angle;
    EXPECT_EQ(p.y, c.out.y) << c.angle;
    EXPECT_EQ(p.z, c.out.z) << c.angle;
  }
}

TEST(Rotation, CountLimitsThePointsTurned) {
  RotationStartup();
  Point3 points[2] = {{100, 0, 0}, {100, 0, 0}};
  SetRotationAngle(90);
  RotateZ(1, points);
  EXPECT_EQ(points[0].y, 100);
  EXPECT_EQ(points[1].x, 100);
  EXPECT_EQ(points[1].y, 0);
}

TEST(Rotation, StartUpClearsTheObjectOffsets) {
  ObjectOffsetX = 5;
  ObjectOffsetZ = -3;
  RotationStartup();
  EXPECT_EQ(ObjectOffsetX, 0);
  EXPECT_EQ(ObjectOffsetY, 0);
  EXPECT_EQ(ObjectOffsetZ, 0);
}

TEST(Rotation, ZYXTurnsAboutZFirstAndLeavesTheXAngleCurrent) {
  RotationStartup();
  const struct {
    int angleZ, angleY, angleX;
    Point3 out;
  } cases[] = {
      {90, 0, 90, {0, 0, -10000}},  // about z onto +y, then about x onto -z
      {0, 90, 0, {0, 0, 10000}},
      {270, 0, 0, {0, -10000, 0}},
      {90, 0, 0, {0, 10000, 0}},  // the first angle is the turn about z
  };
  for (const auto& c : cases) {
    Point3 p[2] = {{10000, 0, 0}, {1, 2, 3}};
    RotateZYX(1, p, c.angleZ, c.angleY, c.angleX);
    EXPECT_EQ(p[0].x, c.out.x) << c.angleZ << " " << c.angleY << " " << c.angleX;
    EXPECT_EQ(p[0].y, c.out.y) << c.angleZ << " " << c.angleY << " " << c.angleX;
    EXPECT_EQ(p[0].z, c.out.z) << c.angleZ << " " << c.angleY << " " << c.angleX;
    EXPECT_EQ(p[1].z, 3) << "past the count";
    // The X turn comes last, so its sine is the one left in the shared state.
    EXPECT_EQ(CurrentSin, SineTable[c.angleX]);
  }
}

TEST(Spin, SpinsAddInSixteenBitsClampAndAnglesWrapOnceIntoTheirRange) {
  int16_t spin = 32767;
  AddSpin(spin, 2);
  // 32767 + 2 is 32769, which wraps to -32767 in sixteen bits.
  EXPECT_EQ(spin, -32767);
  AddSpin(spin, -2);
  EXPECT_EQ(spin, 32767);
  EXPECT_EQ(ClampedSpin(9, 8), 8);
  EXPECT_EQ(ClampedSpin(-9, 8), -8);
  EXPECT_EQ(ClampedSpin(-8, 8), -8);
  const struct {
    int16_t angle, spin, last, turned;
  } angles[] = {{355, 5, 359, 0}, {355, 5, 360, 360}, {358, 7, 360, 5}, {3, -5, 359, 358}, {0, 0, 359, 0}};
  // A wrap moves by 360 whatever the last angle is: 358 + 7 = 365 becomes 5 with last 360, and 3 -
  // 5 = -2 becomes 358.
  for (const auto& a : angles) EXPECT_EQ(TurnedAngle(a.angle, a.spin, a.last), a.turned) << a.angle << " " << a.spin;
}

TEST(RandomBelow, AdvancesTheSeedThenScales) {
  RandomSeed = 0;
  EXPECT_EQ(RandomBelow(5), 0u);  // seed 1
  EXPECT_EQ(RandomSeed, 1u);
  // The result is the high half of seed times limit, here 31.
  EXPECT_EQ(RandomBelow(1000), static_cast<uint32_t>((134775814ull * 1000) >> 32));  // seed 134775814
  RandomSeed = 0xFFFFFFFFu;
  // The product must wrap in 32 bits before it is widened for scaling.
  EXPECT_EQ(RandomBelow(10), static_cast<uint32_t>((static_cast<uint64_t>(0xFFFFFFFFu * 134775813u + 1u) * 10) >> 32));
  RandomSeed = 0;
  uint32_t counts[6] = {};
  for (int i = 0; i < 6000; ++i) ++counts[RandomBelow(6)];
  for (uint32_t count : counts) EXPECT_NEAR(count, 1000, 100);
}

}  // namespace
