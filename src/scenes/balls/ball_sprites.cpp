#include "scenes/balls/ball_sprites.h"

#include <utility>

#include "data/embedded.h"
#include "maths/arithmetic.h"
#include "video/primitives.h"
#include "video/video_modes.h"

uint8_t BallSprites[kBallSpriteBytes];
BallSprite BallSpriteRef[kBallLimit + 1];
int16_t BallScreenX[2][kBallLimit + 1];
int16_t BallScreenY[2][kBallLimit + 1];
int BallPageIndex = 0;
int16_t BallSpinX = 0;
int16_t BallSpinY = 0;
int16_t BallSpinZ = 0;

namespace {

constexpr uint16_t kSizes[kBallSizes] = {5, 7, 9, 11, 13, 15};

// Where the four variants of size class k begin in BallSprites.
int SpriteStart(int k) {
  int start = 0;
  for (int j = 0; j < k; ++j) start += 4 * kSizes[j] * kSizes[j];
  return start;
}

// 15 pixels for the nearest depths down to 5 for the farthest, by (100 - x div 128) div 30.
int SizeIndex(int16_t x) {
  const int16_t c = static_cast<int16_t>(Div(static_cast<int16_t>(100 - Div(x, 128)), 30));
  return c >= 0 && c <= 4 ? kBallSizes - 1 - c : 0;
}

// A negative spin turns by that many degrees backward.
int SpinAngle(int16_t spin) { return spin < 0 ? spin + 360 : spin; }

void Turn(int16_t spin, void (*rotate)(int, Point3*)) {
  SetRotationAngle(SpinAngle(spin));
  rotate(BallCount, &BallPoints[1]);
  rotate(BallCount, &BallTarget[1]);
}

void SwapBalls(int a, int b) {
  std::swap(BallPoints[a], BallPoints[b]);
  std::swap(BallSpriteRef[a], BallSpriteRef[b]);
  std::swap(BallColour[a], BallColour[b]);
}

// Hoare's partition around the middle position's x, taken once; equal keys are swapped too.
void SortRange(int lo, int hi) {
  const int16_t pivot = BallPoints[(lo + hi) / 2].x;
  int i = lo;
  int j = hi;
  do {
    while (BallPoints[i].x < pivot) ++i;
    while (pivot < BallPoints[j].x) --j;
    if (i <= j) SwapBalls(i++, j--);
  } while (i <= j);
  if (lo < j) SortRange(lo, j);
  if (i < hi) SortRange(i, hi);
}

// Compared unsigned, a position left of or above the screen is out as well.
bool OnScreen(int16_t x, int16_t y) { return static_cast<uint16_t>(x) < 320 && static_cast<uint16_t>(y) < 200; }

}  // namespace

void BuildBallSprites() {
  // The built-in bitmaps hold variant 1 of each size, one after another.
  const uint8_t* stored = BallSpritesData;
  for (int k = 0; k < kBallSizes; ++k) {
    const int bytes = kSizes[k] * kSizes[k];
    uint8_t* variant = BallSprites + SpriteStart(k);
    CopyBytes(stored, variant, static_cast<uint16_t>(bytes));
    stored += bytes;
    for (int v = 1; v < 4; ++v) {
      for (int b = 0; b < bytes; ++b) {
        const uint8_t previous = variant[(v - 1) * bytes + b];
        variant[v * bytes + b] = variant[b] == 0 ? 0 : static_cast<uint8_t>(previous + 16);
      }
    }
  }
}

BallSprite BallSpriteFor(int16_t x, uint8_t colour) {
  const int k = SizeIndex(x);
  return {BallSprites + SpriteStart(k) + (colour - 1) * kSizes[k] * kSizes[k], kSizes[k]};
}

void TurnBalls() {
  Turn(BallSpinZ, RotateZ);
  Turn(BallSpinY, RotateY);
  Turn(BallSpinX, RotateX);
}

void SortBalls() { SortRange(1, BallCount); }

void DrawBalls(int page) {
  SetWriteMode0();
  for (int i = 1; i <= BallCount; ++i) {
    const Point3& p = BallPoints[i];
    // The eye sits at x = 16384: den is about (16384 - x) / 128.
    const int16_t den = static_cast<int16_t>(Div(static_cast<int16_t>(-p.x), 128) + 128);
    if (den != 0) {
      BallScreenX[page][i] = static_cast<int16_t>(Div(p.y, den) + 160);
      BallScreenY[page][i] = static_cast<int16_t>(Div(p.z, den) + 100);
    }
    const BallSprite sprite = BallSpriteFor(p.x, BallColour[i]);
    BallSpriteRef[i] = sprite;
    const int16_t x = BallScreenX[page][i];
    const int16_t y = BallScreenY[page][i];
    if (OnScreen(x, y)) DrawSprite(x, y, sprite.size, sprite.size, sprite.pixels);
  }
}

void RestoreBalls(int page) {
  SetWriteMode1();
  for (int i = 1; i <= BallCount; ++i) {
    const int16_t x = BallScreenX[page][i];
    const int16_t y = BallScreenY[page][i];
    const uint16_t size = BallSpriteRef[i].size;
    if (OnScreen(x, y)) RestoreBlock(x, y, size, size, kBallBackgroundPage);
  }
}
