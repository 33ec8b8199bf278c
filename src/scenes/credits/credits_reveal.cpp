/*
 * Uncovers four blocks of picture text by changing palette entries alone, one small step per
 * CreditsRevealStep call. RevealState walks from 1 to 18 with four states per block: wait, flash,
 * start settling, settle. They share RevealTimer, which is loaded before each timed state begins.
 * A block takes 81 + 11 + 1 + 65 = 158 frames, since a timed state spends one more call at zero to
 * move on.
 */
#include "scenes/credits/credits_reveal.h"

Palette CreditsPalette;
Palette RevealTarget;
Palette RevealPalette;
int16_t RevealState = 1;
int16_t RevealTimer = 0;

namespace {

// A block of text and the four states that reveal it, from its wait on.
struct Block {
  int16_t waitState;
  uint8_t first;
  uint8_t last;
};
// In the order they are revealed: top left, bottom right, the lines under the top left,
// bottom left.
constexpr Block kBlocks[4] = {{2, 144, 159}, {6, 208, 223}, {10, 160, 175}, {14, 176, 191}};

constexpr int16_t kWaitFrames = 80;
constexpr int16_t kFlashFrames = 10;
constexpr int16_t kSettleFrames = 64;

const Block& BlockOf(int16_t state) {
  for (const Block& b : kBlocks) {
    // State 11 lies in 10-13, so it gives the third block, entries 160-175.
    if (state >= b.waitState && state <= b.waitState + 3) return b;
  }
  return kBlocks[0];  // not reached: only states 2 to 17 have a block
}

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
  // The timer runs from 10 to 1, so the flashing begins bright and ends dark.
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
  // Only the goal changes here; without this Settle would take the block back to black.
  RestoreRange(RevealTarget, b.first, b.last);
}

void Settle() {
  if (RevealTimer == 0) {
    RevealTimer = kWaitFrames;
    ++RevealState;
    return;
  }
  --RevealTimer;
  // This steps the whole palette, but blocks still to come are black in both palettes and stay so.
  StepPaletteToward(RevealPalette, RevealTarget);
}

}  // namespace

void FlashRange(Palette& palette, uint8_t first, uint8_t last) {
  const uint8_t* c = &CreditsPalette[3 * first];
  // The colour comes from CreditsPalette, so it survives the dimming of the palette being changed.
  // The wide counter lets last be 255 without wrapping.
  for (unsigned e = first + 1u; e <= last; ++e) SetEntry(palette, e, c[0], c[1], c[2]);
  SetPaletteNoWait(palette);
}

void DimRange(Palette& palette, uint8_t first, uint8_t last) {
  const uint8_t* c = &CreditsPalette[3 * first];
  for (unsigned e = first; e <= last; ++e) SetEntry(palette, e, c[0] / 8, c[1] / 8, c[2] / 8);
  SetPaletteNoWait(palette);
}

void RestoreRange(Palette& palette, uint8_t first, uint8_t last) {
  for (unsigned k = 3u * first; k < 3u * (last + 1u); ++k) palette[k] = CreditsPalette[k];
}

void CreditsRevealStep() {
  switch (RevealState) {
    case 1:
      RevealTimer = kWaitFrames;
      RevealState = 2;
      break;
    case 2: case 6: case 10: case 14: Wait(); break;
    case 3: case 7: case 11: case 15: Flash(BlockOf(RevealState)); break;
    case 4: case 8: case 12: case 16: StartSettling(BlockOf(RevealState)); break;
    case 5: case 9: case 13: case 17: Settle(); break;
    default: break;  // 18: the reveal is finished
  }
}
