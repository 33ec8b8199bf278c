#include "platform/pc.h"
#include "scenes/dots/dot_scene.h"
#include "scenes/dots/dots.h"
#include "video/palette.h"
#include "video/primitives.h"
#include "video/video_modes.h"

namespace {

constexpr uint16_t kOtherPage = kDotPageOffsets[1];

void Advance() { ++DotState; }

// Counts DotCounter down to 0, then advances.
bool CountedDown() {
  if (DotCounter > 0) {
    --DotCounter;
    return false;
  }
  Advance();
  return true;
}

void Slide(int16_t& shift, int16_t to) {
  if (shift > to) {
    --shift;
  } else {
    Advance();
  }
}

void TakeObjectB() {
  CopyBytes(DotObjectB, DotPoints, sizeof DotPoints);
  CopyBytes(DotPoints, DotPointsBackup, sizeof DotPoints);
}

void DiscardWaitingKeys() {
  while (BiosKeyWaiting()) BiosReadKey();
}

// Every colour turns the same blue while both pages are cleared, so the box and the window
// vanish without a visible clear.
void BlueFlash() {
  FlashPalette.fill(0);
  for (int i = 0; i < 256; ++i) FlashPalette[3 * i + 2] = 63;
  DrawPageOffset = DotNextPage;
  SetPalette(FlashPalette);
  for (int k = 0; k < 2; ++k) {
    SetStartAddress(DrawPageOffset);
    DrawPageOffset = static_cast<uint16_t>(kOtherPage - DrawPageOffset);
    ClearPage();
  }
  ShowPage(DrawPageOffset);
}

}  // namespace

void DotScriptStep(bool& endFlag) {
  switch (DotState) {
    case 1: Slide(DotShiftX, 0); break;  // the first object enters from the right
    case 2:
      DotCounter = 25;
      Advance();
      break;
    case 3: CountedDown(); break;
    case 4: Slide(DotShiftX, -320); break;  // and leaves to the left
    case 5:
      DotShiftX = 0;
      DotShiftY = 200;
      DotSpinY = 4;
      DotSpinZ = -7;
      DotSpinX = 2;
      TakeObjectB();
      Advance();
      DotCounter = 64;  // columns of the window to weave
      break;
    case 6: Slide(DotShiftY, 0); break;  // the second object rises into the centre
    case 7:
      DotCounter = 25;
      Advance();
      break;
    case 8: CountedDown(); break;
    case 9: Slide(DotShiftY, -200); break;  // and out at the top
    case 10:
      DotShiftY = -200;
      DotObjectVisible = false;
      Advance();
      break;
    case 11:
      DotCounter = 400;
      BoxActive = true;
      Advance();
      Unpaced = true;
      break;
    case 12:
      if (DotCounter > 200) {
        --DotCounter;
      } else {
        Advance();
      }
      break;
    case 13:
      BoxWaveOn = true;
      Advance();
      break;
    case 14: CountedDown(); break;
    case 15:
      BlueFlash();
      Advance();
      DotCounter = 63;
      Unpaced = true;
      BoxActive = false;
      DotEraseList[0].count = 0;
      DotEraseList[1].count = 0;
      break;
    case 16:
      // Colour 0 fades from blue to black, and the stars come back.
      if (DotCounter > 0) {
        if (DotCounter == 63) DiscardWaitingKeys();
        --DotCounter;
        NudgePalette(FlashPalette, DotPalette);
      } else {
        Advance();
        DotCounter = 200;
      }
      break;
    case 17:
      if (CountedDown()) DotCounter = 63;
      break;
    case 18:
      if (DotCounter > 0) {
        --DotCounter;
        FadeOutStepNoWait(FlashPalette);
      } else {
        Advance();
      }
      break;
    case 19:
      endFlag = true;
      Advance();
      break;
    default: break;
  }
}
