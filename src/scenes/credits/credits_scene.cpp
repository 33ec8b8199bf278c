/*
 * Runs the credits from a black screen to the closing fade, with eight balls at a cube's corners
 * turning while the text is uncovered. Each frame shows the page just drawn, flips between 0 and
 * 16000, reads a key and lets CreditsMotionStep fill in or replace it, so typed keys, random
 * commands and the scripted ending all travel through CreditsKey. The reveal, the command, the
 * angles and the drawing follow in that order. PrepareCredits has to run before CreditsScene, and
 * Esc in CreditsKey ends the loop once its frame is complete.
 */
#include "scenes/credits/credits_scene.h"

#include <cmath>

#include "data/embedded.h"
#include "maths/random.h"
#include "platform/pc.h"
#include "rotation/rotation.h"
#include "rotation/spin.h"
#include "scenes/credits/credits.h"
#include "scenes/credits/credits_reveal.h"
#include "scenes/credits/orbit_balls.h"
#include "video/palette.h"
#include "video/picture.h"
#include "video/primitives.h"
#include "video/video_modes.h"

int16_t OrbitAngleX = 0;
int16_t OrbitAngleY = 0;
int16_t OrbitAngleZ = 0;
int16_t OrbitSpinX = 0;
int16_t OrbitSpinY = 0;
int16_t OrbitSpinZ = 0;
int16_t MotionState = 1;
int16_t MotionTimer = 0;
uint8_t CreditsKey = 0;

namespace {

constexpr uint16_t kSecondPage = 16000;
constexpr uint16_t kTwoPages = 32000;
constexpr uint8_t kEsc = 27;
constexpr int16_t kMaxSpin = 10;
constexpr int16_t kLastAngle = 359;
constexpr int16_t kCorner = 5000;
constexpr int16_t kOffsetStep = 50;

// The cube's corners in the order (+,+,+), (+,-,+), (+,-,-), (+,+,-), then the same with -x.
constexpr int8_t kCornerSigns[8][3] = {
    {1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1},
};

// 5000 / 1.8 is 2777.8, so a coordinate becomes 2778 or -2778.
int16_t Scaled(int sign) { return static_cast<int16_t>(std::lround(sign * kCorner / 1.8)); }

// A spin past 10 either way falls to 0 instead of stopping at the limit: 12 becomes 0, 10 stays.
int16_t Dropped(int16_t spin) { return spin > kMaxSpin || spin < -kMaxSpin ? 0 : spin; }

// Moves the cluster along y by one step until it reaches the goal, then moves on a state.
void MoveToward(int16_t goal) {
  // The call that finds the goal reached makes no step: -8000 to -6000 takes 40 steps and a 41st
  // call to move on.
  if (ObjectOffsetY >= goal) {
    ++MotionState;
  } else {
    ObjectOffsetY = static_cast<int16_t>(ObjectOffsetY + kOffsetStep);
  }
}

// Counts MotionTimer down to 0 and then moves on a state; true while it counts.
bool CountDown() {
  if (MotionTimer > 0) {
    --MotionTimer;
    return true;
  }
  ++MotionState;
  return false;
}

// 32000 bytes one at a time through the latches, ascending: the page at 0 lands at 16000
// and, through the overlap, again at 32000.
void CopyPagesThroughLatches() {
  SetWriteMode1();
  // The ascending order matters: after the first 16000 bytes the source is what this same copy has
  // just written.
  VideoCopy(0, kSecondPage, 1, kTwoPages);
  SetWriteMode0();
}

void PrepareColours() {
  DecodePicture(CreditsPictureData, CreditsPalette, 0);
  for (int k = 0; k < 16; ++k) {
    for (int c = 0; c < 3; ++c) CreditsPalette[3 * (240 + k) + c] = static_cast<uint8_t>(4 * k);
  }
  // Copied after the greys are set, so the balls' entries 241-255 are visible from the first fade
  // on, while the text entries start black.
  RevealTarget = CreditsPalette;
  for (unsigned i = 3 * 130; i < 3 * 241; ++i) RevealTarget[i] = 0;
}

void TurnAndDrawOrbit() {
  // Turning changes the depths, so the sort comes after it. Old balls are erased before the first
  // new one is drawn, or the erasing would cut into the new ones.
  RotateZYX(8, OrbitPoints, OrbitAngleZ, OrbitAngleY, OrbitAngleX);
  SortOrbitBalls();
  ProjectOrbitBalls();
  EraseOrbitBalls();
  for (int n = 0; n < 8; ++n) DrawOrbitBall(n);
}

void CreditsFrame() {
  ShowPage(DrawPageOffset);
  DrawPageOffset = static_cast<uint16_t>(kSecondPage - DrawPageOffset);
  ResetOrbitPoints();
  // Overwritten every frame, so a typed key acts once, and 0 leaves room for a random command.
  CreditsKey = BiosKeyWaiting() ? static_cast<uint8_t>(BiosReadKey()) : 0;
  CreditsMotionStep();
  CreditsRevealStep();
  if (CreditsKey != 0) ApplyCreditsCommand();
  TurnOrbitAngles();
  TurnAndDrawOrbit();
}

}  // namespace

// The cluster's script: it waits, turns about x, moves to -6000, gains the other two spins, moves
// to 0, takes random commands for 300 frames, then leaves toward 8000 and ends the scene.
void CreditsMotionStep() {
  switch (MotionState) {
    case 1:
      MotionTimer = 50;
      MotionState = 2;
      break;
    case 2:
    case 4: CountDown(); break;
    case 3:
      OrbitSpinX = 4;
      MotionTimer = 200;
      MotionState = 4;
      break;
    case 5: MoveToward(-6000); break;
    case 6:
      OrbitSpinZ = 1;
      OrbitSpinY = -3;
      MotionState = 7;
      break;
    case 7: MoveToward(0); break;
    case 8:
      MotionTimer = 300;
      MotionState = 9;
      break;
    case 9:
      if (CountDown()) {
        // A typed key takes precedence over the random one.
        if (CreditsKey == 0) CreditsKey = static_cast<uint8_t>('1' + RandomBelow(6));
      } else {
        OrbitSpinY = 3;
        OrbitSpinZ = 3;
        OrbitSpinX = -3;
      }
      break;
    case 10: MoveToward(8000); break;
    // The script leaves by the same path as a typed Esc, replacing any other key read in this
    // frame.
    case 11: CreditsKey = kEsc; break;
    default: break;
  }
}

void ApplyCreditsCommand() {
  switch (CreditsKey) {
    case '1': AddSpin(OrbitSpinY, 2); break;
    case '2': AddSpin(OrbitSpinY, -2); break;
    case '3': AddSpin(OrbitSpinZ, 2); break;
    case '4': AddSpin(OrbitSpinZ, -2); break;
    case '5': AddSpin(OrbitSpinX, 2); break;
    case '6': AddSpin(OrbitSpinX, -2); break;
    case '*': OrbitSpinX = OrbitSpinY = OrbitSpinZ = 0; break;
    default: break;  // 'd' and Esc change nothing here
  }
}

void TurnOrbitAngles() {
  OrbitAngleY = TurnedAngle(OrbitAngleY, OrbitSpinY, kLastAngle);
  OrbitAngleZ = TurnedAngle(OrbitAngleZ, OrbitSpinZ, kLastAngle);
  OrbitAngleX = TurnedAngle(OrbitAngleX, OrbitSpinX, kLastAngle);
  // Checked after the angles have moved, so a spin over the limit still turns the cluster for one
  // frame.
  OrbitSpinX = Dropped(OrbitSpinX);
  OrbitSpinY = Dropped(OrbitSpinY);
  OrbitSpinZ = Dropped(OrbitSpinZ);
}

void PrepareCredits() {
  // The working points start as the corners, so the scene's first frame can draw them unturned.
  for (int n = 0; n < 8; ++n) {
    OrbitPoints[n] = {Scaled(kCornerSigns[n][0]), Scaled(kCornerSigns[n][1]), Scaled(kCornerSigns[n][2])};
  }
  CopyBytes(OrbitPoints, OrbitBase, sizeof OrbitBase);
  BuildSphereTables();
  for (int n = 0; n < 8; ++n) OrbitEraseA[n] = OrbitEraseB[n] = {320, 100};
}

void CreditsScene() {
  ObjectOffsetY = -8000;
  ObjectOffsetZ = 0;
  ObjectOffsetX = 0;
  OrbitAngleX = OrbitAngleY = OrbitAngleZ = 0;
  OrbitSpinX = OrbitSpinY = OrbitSpinZ = 0;
  DrawPageOffset = 0;
  ShowPage(0);
  BlackPalette();
  SetWriteMode0();
  PrepareColours();
  // PrepareColours has to decode the picture first, since this copies it to the other pages.
  CopyPagesThroughLatches();
  CopyBytes(OrbitBallImageData, OrbitBallImage, sizeof OrbitBallImage);
  // The first balls go into the page on screen while the palette is still black.
  TurnAndDrawOrbit();
  FadeIn(RevealTarget);
  RevealPalette = RevealTarget;
  // State 1 of each sequence loads its own timer, so the timers need no reset here.
  MotionState = 1;
  RevealState = 1;
  uint32_t iteration = 0;
  do {
    TraceSceneFrame(++iteration);
    CreditsFrame();
  } while (CreditsKey != kEsc);
  TraceSceneFrame(0);
  FadeToWhiteRange(RevealTarget, 0, 255);
  WhitePalette();
  // The white is read back from the DAC so that the fade-out starts from white and not from the
  // picture's colours.
  GetPalette(RevealTarget);
  FadeOut(RevealTarget);
  SetWriteMode0();
}
