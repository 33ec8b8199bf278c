/*
 * Steps a small state machine once per frame that brings four palette ranges out of black. State 1
 * sets the first wait; states 2-17 give each block four phases: wait, flash, start settling,
 * settle. Each phase leaves the timer ready for the next, and RevealTarget tells Settle which
 * blocks may show their colours.
 */
#include "scenes/credits/credits_reveal.h"

Palette CreditsPalette;
Palette RevealTarget;
Palette RevealPalette;
int16_t RevealState = 1;
int16_t RevealTimer = 0;

namespace {

struct Block {
  uint8_t first;
  uint8_t last;
};
// In the order they are revealed: top left, bottom right, the lines under the top left,
// bottom left.
constexpr Block kBlocks[4] = {{144, 159}, {208, 223}, {160, 175}, {176, 191}};

constexpr int16_t kWaitFrames = 80;
constexpr int16_t kFlashFrames = 10;
constexpr int16_t kSettleFrames = 64;
constexpr int16_t kFinished = 18;

void SetEntry(Palette& palette, unsigned entry, uint8_t red, uint8_t green, uint8_t blue) {
  palette[3 * entry] = red;
  palette[3 * entry + 1] = green;
  palette[3 * entry + 2] = blue;
}

void Wait() {
  if (RevealTimer > 0) {
    --RevealTimer;
    return;
  }
  RevealTimer = kFlashFrames;
  ++RevealState;
}

void Flash(const Block& b) {
  if (RevealTimer == 0) {
    ++RevealState;
    return;
  }
  // The timer runs from 10 to 1, so the block starts bright and ends dark.
  if (RevealTimer % 2 == 0) {
    FlashRange(RevealPalette, b.first, b.last);
  } else {
    DimRange(RevealPalette, b.first, b.last);
  }
  --RevealTimer;
}

void StartSettling(const Block& b) {
  FlashRange(RevealPalette, b.first, b.last);
  RevealTimer = kSettleFrames;
  ++RevealState;
  // Until now the block is black in RevealTarget, so the settling of earlier blocks leaves it
  // black.
  RestoreRange(RevealTarget, b.first, b.last);
}

void Settle() {
  if (RevealTimer == 0) {
    // Sets the wait of the next block, as state 1 does for the first.
    RevealTimer = kWaitFrames;
    ++RevealState;
    return;
  }
  --RevealTimer;
  StepPaletteToward(RevealPalette, RevealTarget);
}

}  // namespace

void FlashRange(Palette& palette, uint8_t first, uint8_t last) {
  const uint8_t* c = &CreditsPalette[3 * first];
  // The counter is wider than last, so a range ending at 255 still ends the loop.
  for (unsigned e = first + 1u; e <= last; ++e) SetEntry(palette, e, c[0], c[1], c[2]);
  SetPaletteNoWait(palette);
}

void DimRange(Palette& palette, uint8_t first, uint8_t last) {
  // Read from CreditsPalette, not from the palette being changed, so repeated dimming does not
  // darken further; 63 always gives 7.
  const uint8_t* c = &CreditsPalette[3 * first];
  for (unsigned e = first; e <= last; ++e) SetEntry(palette, e, c[0] / 8, c[1] / 8, c[2] / 8);
  SetPaletteNoWait(palette);
}

void RestoreRange(Palette& palette, uint8_t first, uint8_t last) {
  for (unsigned k = 3u * first; k < 3u * (last + 1u); ++k) palette[k] = CreditsPalette[k];
}

void CreditsRevealStep() {
  if (RevealState == 1) {
    RevealTimer = kWaitFrames;
    RevealState = 2;
    return;
  }
  // Also keeps the block index within 0-3.
  if (RevealState < 2 || RevealState >= kFinished) return;
  // State 11, for example, gives block 9 / 4 = 2 and phase 9 % 4 = 1: the third block flashes.
  const Block& b = kBlocks[(RevealState - 2) / 4];
  switch ((RevealState - 2) % 4) {
    case 0: Wait(); break;
    case 1: Flash(b); break;
    case 2: StartSettling(b); break;
    default: Settle(); break;
  }
}
