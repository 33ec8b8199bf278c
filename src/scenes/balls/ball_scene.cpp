#include "scenes/balls/ball_scene.h"

#include <cstddef>

#include "data/embedded.h"
#include "maths/random.h"
#include "platform/pc.h"
#include "rotation/spin.h"
#include "scenes/balls/ball_shapes.h"
#include "scenes/balls/ball_sprites.h"
#include "scenes/balls/balls.h"
#include "video/centi_clock.h"
#include "video/picture.h"
#include "video/primitives.h"
#include "video/vga_ports.h"
#include "video/video_modes.h"

Palette BallPalette;
int16_t BallFrameCount = 1000;

namespace {

// Page 20800 goes with page index 0, page 1600 with 1.
constexpr uint16_t kFirstPage = 1600;
constexpr uint16_t kSecondPage = 20800;
constexpr uint16_t kPageBytes = 16000;
constexpr uint8_t kEsc = 27;
constexpr int16_t kMaxSpin = 5;
constexpr int16_t kRandomFrom = 900;
constexpr int16_t kClosingFrames = 64;

// In write mode 1 each byte read fills the four latches and each write stores them: four
// pixels a byte.
void CopyPage(uint16_t from, uint16_t to) {
  VideoCopy(from, to, 1, kPageBytes);
}

// The dimmed picture into the second draw page and the background page: one latch load
// serves both writes, whose CPU data write mode 1 ignores.
void CopyBackdrop() {
  SetWriteMode1();
  for (uint16_t i = 0; i < kPageBytes; ++i) {
    VideoRead(static_cast<uint16_t>(kFirstPage + i));
    VideoWrite(static_cast<uint16_t>(kSecondPage + i), 0);
    VideoWrite(static_cast<uint16_t>(kBallBackgroundPage + i), 0);
  }
  SetWriteMode0();
}

uint8_t* Entry(int n) { return &BallPalette[static_cast<std::size_t>(n) * 3]; }

// Entries 16-79: grey, red, green and blue ramps 0, 4, ... 60.
void SetBallRamps() {
  for (int k = 0; k < 16; ++k) {
    const uint8_t v = static_cast<uint8_t>(4 * k);
    const uint8_t ramps[4][3] = {{v, v, v}, {v, 0, 0}, {0, v, 0}, {0, 0, v}};
    for (int r = 0; r < 4; ++r) CopyBytes(ramps[r], Entry(16 * (r + 1) + k), 3);
  }
}

void Introduction() {
  BlackPalette();
  DrawPageOffset = kFirstPage;
  ShowPage(kFirstPage);
  DecodePicture(BallPictureData, BallPalette, 128);
  CopyBytes(Entry(0), Entry(128), 128 * 3);
  FadeIn(BallPalette);
  ClockMark();
  WaitSinceMark(100);
  FadeToWhiteRange(BallPalette, 0, 255);
  for (int k = 0; k < 128; ++k) {
    for (int c = 0; c < 3; ++c) Entry(128 + k)[c] = static_cast<uint8_t>(Entry(k)[c] / 3);
  }
  CopyBackdrop();
  SetBallRamps();
  BallPageIndex = 0;
  DrawPageOffset = kSecondPage;
  DrawBalls(0);
  BallPageIndex = 1;
  DrawPageOffset = kFirstPage;
  DrawBalls(1);
  BallSpinX = BallSpinY = BallSpinZ = 0;
  FadeDownRange(BallPalette, 0, 255);
}

// The key read, if one is waiting; from frame count 899 down one time in five a random spin
// command instead; and at three fixed counts the next shape.
uint8_t FrameKey() {
  uint8_t key = 0;
  if (BiosKeyWaiting()) key = static_cast<uint8_t>(BiosReadKey());
  if (static_cast<uint16_t>(BallFrameCount) < kRandomFrom && RandomBelow(5) == 0) {
    key = static_cast<uint8_t>('1' + RandomBelow(6));
  }
  if (BallFrameCount == 700 || BallFrameCount == 450 || BallFrameCount == 200) key = '+';
  return key;
}

// Entry 0 shows only in the border: no pixel of the scene uses it. The DAC keeps the low 6
// bits of each byte.
void SetBorderColour(int16_t count) {
  PortOut(kDacWriteIndex, 0);
  PortOut(kDacData, static_cast<uint8_t>(count));
  PortOut(kDacData, static_cast<uint8_t>(count / 2));
  PortOut(kDacData, static_cast<uint8_t>(2 * count));
}

void BallFrame() {
  ShowPage(DrawPageOffset);
  BallPageIndex = 1 - BallPageIndex;
  DrawPageOffset = static_cast<uint16_t>(kFirstPage + kSecondPage - DrawPageOffset);
  RestoreBalls(BallPageIndex);
  TurnBalls();
  if (MorphActive) {
    // Ball numbers stay paired with their target points: no sorting, and a whole clean page.
    SetWriteMode1();
    CopyPage(kBallBackgroundPage, DrawPageOffset);
  } else {
    SortBalls();
    SortBalls();
  }
  const uint8_t key = FrameKey();
  ApplyBallCommand(key);
  if (MorphActive) MorphStep();
  DrawBalls(BallPageIndex);
  --BallFrameCount;
  if (key == kEsc) {
    BallFrameCount = kClosingFrames - 1;
    GetPalette(BallPalette);
  }
  if (static_cast<uint16_t>(BallFrameCount) < kClosingFrames) {
    FadeOutStep(BallPalette);
  } else {
    SetBorderColour(BallFrameCount);
  }
}

}  // namespace

void ApplyBallCommand(uint8_t key) {
  switch (key) {
    case '1': AddSpin(BallSpinY, 2); break;
    case '2': AddSpin(BallSpinY, -2); break;
    case '3': AddSpin(BallSpinZ, 2); break;
    case '4': AddSpin(BallSpinZ, -2); break;
    case '5': AddSpin(BallSpinX, 2); break;
    case '6': AddSpin(BallSpinX, -2); break;
    case '*': BallSpinX = BallSpinY = BallSpinZ = 0; break;
    case '+':
      BuildTargetShape();
      MorphActive = true;
      break;
    case '-': MorphActive = false; break;
    default: break;
  }
  BallSpinX = ClampedSpin(BallSpinX, kMaxSpin);
  BallSpinY = ClampedSpin(BallSpinY, kMaxSpin);
  BallSpinZ = ClampedSpin(BallSpinZ, kMaxSpin);
}

void BallScene() {
  Introduction();
  uint32_t iteration = 0;
  do {
    TraceSceneFrame(++iteration);
    BallFrame();
  } while (BallFrameCount != 0);
  TraceSceneFrame(0);
}
