#include "scenes/opening/opening.h"

#include "data/embedded.h"
#include "platform/pc.h"
#include "scenes/dots/dots.h"
#include "scenes/opening/opening_steps.h"
#include "video/centi_clock.h"
#include "video/palette.h"
#include "video/picture.h"
#include "video/primitives.h"
#include "video/video_modes.h"

namespace {

constexpr uint16_t kSecondPage = 16384;
constexpr uint8_t kLastImageColour = 156;
constexpr uint8_t kFirstLetteringColour = 157;
constexpr int kRollFrames = 49;
constexpr int kWipeFrames = 64;
constexpr int16_t kWipeStart = 315;
constexpr int16_t kStripeWidth = 5;

Palette PictureColours;
Palette WorkColours;

void SetEntries(Palette& palette, unsigned first, unsigned last, uint8_t value) {
  for (unsigned k = first * 3; k < (last + 1) * 3; ++k) palette[k] = value;
}

// In write mode 1 a read loads the four latches and a write stores them: four pixels a byte.
void MoveRow(int from, int to) {
  VideoCopy(RowOffsetTable[from], RowOffsetTable[to], 1, 80);
}

void FlashToWhite() {
  GetPalette(PictureColours);
  SetEntries(WorkColours, 0, 0, 0);
  SetEntries(WorkColours, 1, 255, 63);
  MorphPaletteBy2(PictureColours, WorkColours);
  SetPalette(WorkColours);
}

}  // namespace

// The top band moves down and the bottom band up, each from its far end so that every row
// is moved before it is overwritten.
void OpeningRoll() {
  SetWriteMode1();
  for (int frame = 0; frame < kRollFrames; ++frame) {
    WaitRetrace();
    for (int row = 47; row >= 0; --row) MoveRow(row, row + 1);
    for (int row = 151; row <= 198; ++row) MoveRow(row, row - 1);
  }
  SetWriteMode0();
}

// Colour 1 is white now; row 199 is left as it is.
void OpeningGrowth() {
  for (uint16_t v = 50; v >= 1; --v) {
    WaitRetrace();
    FillRect(0, static_cast<uint16_t>(v - 1), 320, v, 1);
    FillRect(0, static_cast<uint16_t>(199 - v), 320, static_cast<uint16_t>(200 - v), 1);
  }
}

// The upper half of each 40-row band from the right edge leftward, the lower half from the
// left edge rightward, the same in both pages.
void OpeningWipe(int16_t x) {
  for (uint16_t b = 0; b < 5; ++b) {
    const uint16_t top = static_cast<uint16_t>(40 * b);
    for (const uint16_t page : {uint16_t{0}, kSecondPage}) {
      DrawPageOffset = page;
      FillRect(static_cast<uint16_t>(x), top, static_cast<uint16_t>(x + kStripeWidth), static_cast<uint16_t>(top + 20), 0);
      FillRect(static_cast<uint16_t>(kWipeStart - x), static_cast<uint16_t>(top + 20),
               static_cast<uint16_t>(kWipeStart + kStripeWidth - x), static_cast<uint16_t>(top + 40), 0);
    }
  }
}

void OpeningScene() {
  BlackPalette();
  SetMode320x200();
  BlackPalette();
  DecodePicture(TitlePictureData, PictureColours, 0);

  WorkColours = PictureColours;
  SetEntries(WorkColours, kFirstLetteringColour, 255, 0);
  Greyscale(WorkColours);
  FadeInRange(WorkColours, 0, kLastImageColour);
  ClockMark();
  WaitSinceMark(150);
  FadeRangeToward(WorkColours, PictureColours, 0, kLastImageColour);
  DrawPageOffset = 0;
  WaitSinceMark(150);
  FadeInRange(PictureColours, kFirstLetteringColour, 255);
  WaitSinceMark(250);

  OpeningRoll();
  FillRect(0, 0, 320, 49, 0);
  FillRect(0, 151, 320, 199, 0);
  FlashToWhite();
  OpeningGrowth();

  DrawPageOffset = 0;
  ResetDotScene();
  int16_t x = kWipeStart;
  SetWriteMode0();
  for (uint32_t frame = 1; frame <= kWipeFrames; ++frame) {
    TraceSceneFrame(frame);
    DotScene(true);
    OpeningWipe(x);
    x = static_cast<int16_t>(x - kStripeWidth);
    NudgePalette(WorkColours, DotPalette);
  }
  TraceSceneFrame(0);

  SetPalette(DotPalette);
  DotState = 1;
  DotScene(false);
}
