/*
 * Computes the wave table once, then runs the scene: the picture is decoded into a source page,
 * and each frame redraws it, shifted, into the page on show. The DAC is black before decoding, so
 * the image appears only through the fade steps. Each fade step is paired with a frame, so the
 * wave keeps moving through both fades.
 */
#include "scenes/wobble/wobble.h"

#include <cmath>
#include <numbers>

#include "data/embedded.h"
#include "platform/pc.h"
#include "video/centi_clock.h"
#include "video/palette.h"
#include "video/picture.h"
#include "video/primitives.h"
#include "video/video_modes.h"

namespace {

constexpr uint16_t kSourcePage = 32000;
// Components run from 0 to 63, so 64 steps are enough to reach the target or black.
constexpr uint16_t kFadeSteps = 64;
constexpr uint16_t kHoldHundredths = 500;

// The fade-out lowers this in place, so it is black after a run until the next decode refills it.
Palette WobblePalette;
uint32_t FrameCount = 0;

// The counted iterations of the scene are its WobbleFrame calls.
void CountedFrame() {
  TraceSceneFrame(++FrameCount);
  WobbleFrame();
}

}  // namespace

void PrepareWobble() {
  for (int i = 0; i < 80; ++i) {
    WobbleWave[i] = static_cast<int16_t>(std::lround(20 * std::sin(2 * std::numbers::pi * i / 80)));
    WobbleWave[i + 80] = WobbleWave[i];
  }
  WobblePhase = 0;
}

void WobbleScene() {
  BlackPalette();
  DrawPageOffset = 0;
  ClearPage();
  // PutPixel adds DrawPageOffset, so this sends the decoded picture to the source page instead of
  // the one on show.
  DrawPageOffset = kSourcePage;
  ShowPage(0);
  DecodePicture(WobblePictureData, WobblePalette, 0);
  DrawPageOffset = 0;
  FrameCount = 0;
  for (uint16_t i = 0; i < kFadeSteps; ++i) {
    CountedFrame();
    FadeInStepNoWait(WobblePalette);
  }
  ClockMark();
  do {
    CountedFrame();
  } while (ElapsedSinceMark() < kHoldHundredths);
  for (uint16_t i = 0; i < kFadeSteps; ++i) {
    CountedFrame();
    FadeOutStepNoWait(WobblePalette);
  }
  TraceSceneFrame(0);
}
