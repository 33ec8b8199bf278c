#include "scenes/endscroll/endscroll_scene.h"

#include "data/embedded.h"
#include "platform/pc.h"
#include "scenes/endscroll/endscroll.h"
#include "scenes/endscroll/endscroll_closing.h"
#include "scenes/endscroll/endscroll_lines.h"
#include "video/centi_clock.h"
#include "video/primitives.h"
#include "video/video_modes.h"

Palette EndPalette{};
uint16_t ScrollLine = 1;
uint8_t EndKey = 0;

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint16_t kScrollStart = 48000;
constexpr int kScrollAwaySteps = 60;
constexpr int kRowsPerScrollAwayStep = 8;

void DiscardWaitingKeys() {
  while (BiosKeyWaiting()) BiosReadKey();
}

// Bytes 0-63999 of every plane, as four 320x200 page clears; DrawPageOffset is left at 48000.
void ClearPlanes() {
  for (uint16_t page = 0; page <= kScrollStart; page = static_cast<uint16_t>(page + 16000)) {
    DrawPageOffset = page;
    ClearPage();
  }
}

// The BIOS palette of the mode set, with entries 153 and 154 black.
void LoadScrollPalette() {
  GetPalette(EndPalette);
  for (const int entry : {153, 154}) {
    for (int c = 0; c < 3; ++c) EndPalette[entry * 3 + c] = 0;
  }
  SetPalette(EndPalette);
}

void ScrollAllLines() {
  ScrollLine = 1;
  do {
    EndKey = BiosKeyWaiting() ? static_cast<uint8_t>(BiosReadKey()) : 0;
    ScrollTextLine(ScrollTextData + (ScrollLine - 1) * kScrollEntryBytes, ScrollFontData);
    ++ScrollLine;
    if (ScrollLine > kScrollEntries) EndKey = kEsc;
  } while (EndKey != kEsc);
}

// The view moves 8 rows per frame, 480 rows in all; each row is cleared before it is shown.
void ScrollAway() {
  for (int step = 0; step < kScrollAwaySteps; ++step) {
    TraceSceneFrame(++EndFrameCount);
    for (int k = 0; k < kRowsPerScrollAwayStep; ++k) {
      DrawPageOffset = static_cast<uint16_t>(DrawPageOffset + kScrollRowBytes);
      ClearEntryRow();
    }
    ShowPage(DrawPageOffset);
  }
}

}  // namespace

void EndScroller() {
  DiscardWaitingKeys();
  GetPalette(EndPalette);
  FadeOut(EndPalette);
  BlackPalette();
  ClearPlanes();
  ClockMark();
  BlackPalette();
  SetMode320x480();
  LoadScrollPalette();
  ClearPlanes();
  // The 320x480 mode set leaves the table as it was.
  FillRowOffsets(kScrollRowBytes);
  WaitSinceMark(50);
  EndFrameCount = 0;
  ScrollAllLines();
  ScrollAway();
  TraceSceneFrame(0);
  ShowClosingScreen();
}
