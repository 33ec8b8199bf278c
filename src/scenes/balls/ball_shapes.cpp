#include "scenes/balls/ball_shapes.h"

#include <cmath>
#include <numbers>

#include "maths/arithmetic.h"
#include "scenes/balls/ball_sprites.h"
#include "scenes/balls/balls.h"
#include "video/primitives.h"

int BallCount = 0;
Point3 BallPoints[kBallLimit + 1];
Point3 BallTarget[kBallLimit + 1];
uint8_t BallColour[kBallLimit + 1];
Point3 RingShape[kBallLimit + 1];
Point3 BallDelta[kBallLimit + 1];
bool MorphActive = false;
int16_t MorphStepsLeft = 50;
int16_t ShapeSelector = 1;

namespace {

constexpr int16_t kMorphSteps = 50;
constexpr int kMonogramDots = 23;

// A dot-matrix letter in the plane x = 0: its left column's y, its top row's z, and its rows
// as text, 'X' a dot. Dots are numbered row by row, each row left to right.
struct DotLetter {
  int16_t left;
  int16_t top;
  const char* rows[7];
};

// "BOING" over "G", a block and "O", dots 8 apart. In colour groups: the upper line's three
// right-hand letters, the lower line's block, its two letters, the upper line's two left-hand
// letters; the upper line is numbered from its middle letter outward.
constexpr int16_t kUpperTop = -44;
constexpr int16_t kLowerTop = 4;
constexpr DotLetter kCaption[] = {
    {0, kUpperTop, {"XXX", ".X.", ".X.", ".X.", "XXX"}},
    {32, kUpperTop, {"XX.", "X.X", "X.X", "X.X", "X.X"}},
    {64, kUpperTop, {"XXX", "X..", "X.X", "X.X", ".XX"}},
    {-8, kLowerTop, {"XXX", "XXX", "XXX", "XXX", "XXX"}},
    {-56, kLowerTop, {".XXX.", "X....", "X.XXX", "X...X", ".XXX."}},
    {24, kLowerTop, {"XXX", "X.X", "X.X", "X.X", "XXX"}},
    {-32, kUpperTop, {"XXX", "X.X", "X.X", "X.X", "XXX"}},
    {-64, kUpperTop, {"XX.", "X.X", "XXX", "X.X", "XX."}},
};
constexpr uint8_t kCaptionGroupEnds[4] = {29, 44, 69, 92};

// "UC", rows 16 apart, seven high.
constexpr DotLetter kMonogram[] = {
    {-40, -52, {"X..X", "X..X", "X..X", "X..X", "X..X", "X..X", ".XX."}},
    {8, -52, {".XX", "X..", "X..", "X..", "X..", "X..", ".XX"}},
};

// The dots of the letters into points 1, 2, ... in shape coordinates.
void WriteLetters(const DotLetter* letters, int count, int16_t rowStep, Point3* points) {
  int n = 1;
  for (int k = 0; k < count; ++k) {
    const DotLetter& letter = letters[k];
    for (int r = 0; r < 7 && letter.rows[r] != nullptr; ++r) {
      for (int c = 0; letter.rows[r][c] != '\0'; ++c) {
        if (letter.rows[r][c] != 'X') continue;
        points[n++] = {0, static_cast<int16_t>(letter.left + 8 * c), static_cast<int16_t>(letter.top + rowStep * r)};
      }
    }
  }
}

void ConvertShape(Point3* points) {
  for (int i = 1; i <= BallCount; ++i) {
    Point3& p = points[i];
    p = {static_cast<int16_t>(-128 * p.x), static_cast<int16_t>(128 * p.y), static_cast<int16_t>(128 * p.z)};
  }
}

// Halves away from zero.
int16_t Rounded(double v) { return static_cast<int16_t>(std::lround(v)); }

void PrepareRings() {
  for (int i = 1; i <= 31; ++i) {
    const double a = 2 * std::numbers::pi * i / 31;
    const int16_t s = Rounded(80 * std::sin(a));
    const int16_t c = Rounded(80 * std::cos(a));
    RingShape[i] = {0, s, c};
    RingShape[31 + i] = {c, s, 0};
    if (i <= 30) RingShape[62 + i] = {c, 0, s};
  }
}

// Corner to corner around the square face at depth x, 8 apart, numbered from `first`.
void WriteCubeFace(int16_t x, int first) {
  for (int i = 1; i <= 8; ++i) {
    const int16_t step = static_cast<int16_t>(8 * (i - 1));
    BallTarget[first + i - 1] = {x, static_cast<int16_t>(-32 + step), -32};
    BallTarget[first + 7 + i] = {x, 32, static_cast<int16_t>(-32 + step)};
    BallTarget[first + 15 + i] = {x, static_cast<int16_t>(32 - step), 32};
    BallTarget[first + 23 + i] = {x, -32, static_cast<int16_t>(32 - step)};
  }
}

void WriteCubeOutline() {
  WriteCubeFace(-32, 1);
  for (int i = 1; i <= 7; ++i) {
    const int16_t x = static_cast<int16_t>(8 * (i - 4));
    BallTarget[32 + i] = {x, -32, -32};
    BallTarget[39 + i] = {x, 32, -32};
    BallTarget[46 + i] = {x, 32, 32};
    BallTarget[53 + i] = {x, -32, 32};
  }
  WriteCubeFace(32, 61);
}

void WriteMonogram() {
  WriteLetters(kMonogram, 2, 16, BallTarget);
  constexpr int16_t kLayerDepths[4] = {-12, -4, 4, 12};
  for (int layer = 0; layer < 4; ++layer) {
    for (int i = 1; i <= kMonogramDots; ++i) {
      Point3& p = BallTarget[layer * kMonogramDots + i];
      p = BallTarget[i];
      p.x = kLayerDepths[layer];
    }
  }
}

// Moves a coordinate by its share of the rest of the way; returns the step.
int16_t MorphCoordinate(int16_t& point, int16_t target) {
  const int16_t delta = static_cast<int16_t>(Div(static_cast<int16_t>(target - point), MorphStepsLeft));
  point = static_cast<int16_t>(point + delta);
  return delta;
}

void PrepareColourGroups() {
  int group = 0;
  for (int i = 1; i <= BallCount; ++i) {
    if (i > kCaptionGroupEnds[group]) ++group;
    BallColour[i] = static_cast<uint8_t>(group + 1);
  }
}

}  // namespace

void PrepareBallScene() {
  BallCount = kBallLimit;
  BuildBallSprites();
  WriteLetters(kCaption, 8, 8, BallPoints);
  ConvertShape(BallPoints);
  PrepareRings();
  PrepareColourGroups();
}

void BuildTargetShape() {
  switch (ShapeSelector) {
    case 1: WriteCubeOutline(); break;
    case 2: WriteMonogram(); break;
    case 3: CopyBytes(RingShape, BallTarget, sizeof RingShape); break;
    default: ShapeSelector = 1; return;
  }
  ConvertShape(BallTarget);
  ShapeSelector = static_cast<int16_t>(ShapeSelector + 1);
}

void MorphStep() {
  if (MorphStepsLeft == 0) {
    CopyBytes(BallTarget, BallPoints, sizeof BallTarget);
    MorphActive = false;
    MorphStepsLeft = kMorphSteps;
    return;
  }
  for (int i = 1; i <= BallCount; ++i) {
    Point3& p = BallPoints[i];
    const Point3& t = BallTarget[i];
    BallDelta[i] = {MorphCoordinate(p.x, t.x), MorphCoordinate(p.y, t.y), MorphCoordinate(p.z, t.z)};
  }
  MorphStepsLeft = static_cast<int16_t>(MorphStepsLeft - 1);
}
