// The ball object on the screen: shaded ball sprites in six sizes and four colours, the
// object turned every frame, sorted far to near, projected and drawn over the background,
// and each page's balls erased again from the clean background page.
#pragma once

#include <cstdint>

#include "scenes/balls/ball_shapes.h"

constexpr int kBallSizes = 6;
// Per size (5, 7, ... 15) four s x s bitmaps, variants 1-4 one after another.
constexpr int kBallSpriteBytes = 4 * (5 * 5 + 7 * 7 + 9 * 9 + 11 * 11 + 13 * 13 + 15 * 15);
// The clean picture the balls are erased from, at this byte offset of each plane.
constexpr uint16_t kBallBackgroundPage = 48000;

struct BallSprite {
  const uint8_t* pixels = nullptr;
  uint16_t size = 0;  // width and height
};

// Variant 1 uses entries 16-31; variant v adds 16 (v - 1) to every pixel but the transparent 0.
extern uint8_t BallSprites[kBallSpriteBytes];
// Per ball 1-92, the sprite of its last drawing; the sort moves it with the ball.
extern BallSprite BallSpriteRef[kBallLimit + 1];
// The top-left corners of the balls at their last drawing into each page, by page index.
extern int16_t BallScreenX[2][kBallLimit + 1];
extern int16_t BallScreenY[2][kBallLimit + 1];
extern int BallPageIndex;
// Degrees the object turns by in each frame about each axis, -5-5.
extern int16_t BallSpinX;
extern int16_t BallSpinY;
extern int16_t BallSpinZ;

// The sprites from the built-in variant-1 bitmaps.
void BuildBallSprites();
// The sprite for a ball at depth x in colour variant 1-4.
BallSprite BallSpriteFor(int16_t x, uint8_t colour);
// Turns BallPoints and BallTarget by the three spins, about z, then y, then x.
void TurnBalls();
// Balls into ascending x, far first; positions, sprites and colours move together.
void SortBalls();
// Projects and draws every ball into the draw page and notes where, in the page index's set.
void DrawBalls(int page);
// Copies the background over the balls last drawn into the draw page, from that page's set.
void RestoreBalls(int page);
