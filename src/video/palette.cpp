/*
 * Builds the fades from one-unit steps: a rule decides how a single component moves, StepRange
 * applies it to a range of entries, and Fade repeats that with a retrace-synchronised DAC load
 * after each step. The public fades differ in rule, range, step count and starting colours, which
 * come from the caller's palette or are read back from the DAC. The NoWait steps load at once and
 * leave the timing to the caller.
 */
#include "video/palette.h"

#include "video/vga_ports.h"

namespace {

constexpr unsigned kAllFirst = 0;
constexpr unsigned kAllLast = 255;

// The rules a fade step applies to one component v with its target t.
uint8_t Down(uint8_t v, uint8_t) { return v != 0 ? static_cast<uint8_t>(v - 1) : v; }
// Stops only on equality, so a component must not start above its target: 10 reaches 12 in two
// steps and stays, but 13 would move away from it.
uint8_t Up(uint8_t v, uint8_t t) { return v != t ? static_cast<uint8_t>(v + 1) : v; }
uint8_t UpToWhite(uint8_t v, uint8_t) { return v < 63 ? static_cast<uint8_t>(v + 1) : v; }
uint8_t DownToTarget(uint8_t v, uint8_t t) { return v > t ? static_cast<uint8_t>(v - 1) : v; }
uint8_t Toward(uint8_t v, uint8_t t) {
  if (v < t) return static_cast<uint8_t>(v + 1);
  return v > t ? static_cast<uint8_t>(v - 1) : v;
}

using Rule = uint8_t (*)(uint8_t, uint8_t);

void StepRange(Palette& working, const Palette& target, unsigned first, unsigned last, Rule rule) {
  // Entry e occupies components 3e to 3e + 2, so entries 240-255 are k = 720-767. The unsigned
  // parameters let last + 1 reach 256 without wrapping.
  for (unsigned k = first * 3; k < (last + 1) * 3; ++k) working[k] = rule(working[k], target[k]);
}

void Fade(Palette& working, const Palette& target, unsigned first, unsigned last, Rule rule, int steps) {
  for (int s = 0; s < steps; ++s) {
    StepRange(working, target, first, last, rule);
    SetPalette(working);
  }
}

Palette Filled(uint8_t value) {
  Palette p;
  p.fill(value);
  return p;
}

}  // namespace

void SetPaletteNoWait(const Palette& palette) {
  // The DAC moves on by itself after every third component, so the index is written just once for
  // the whole table.
  PortOut(kDacWriteIndex, 0);
  for (const uint8_t component : palette) PortOut(kDacData, component);
}

void SetPalette(const Palette& palette) {
  // Waiting for the retrace to be off and then on catches its start. A call made in the middle of
  // a retrace would otherwise load with only part of it left.
  WaitStatus(kStatusVerticalRetrace, false);
  WaitStatus(kStatusVerticalRetrace, true);
  SetPaletteNoWait(palette);
}

void GetPalette(Palette& palette) {
  PortOut(kDacReadIndex, 0);
  for (uint8_t& component : palette) component = PortIn(kDacData);
}

void BlackPalette() { SetPalette(Filled(0)); }

void WhitePalette() { SetPalette(Filled(63)); }

void Greyscale(Palette& palette) {
  for (unsigned k = 0; k < palette.size(); k += 3) {
    // The weights add up to 100 and the 50 rounds to nearest: pure red 63 gives (1890 + 50) / 100
    // = 19, and white stays 63.
    const uint8_t grey = static_cast<uint8_t>((30 * palette[k] + 59 * palette[k + 1] + 11 * palette[k + 2] + 50) / 100);
    palette[k] = palette[k + 1] = palette[k + 2] = grey;
  }
}

void DarkenEntries(uint16_t count, uint8_t* firstEntry) {
  for (unsigned k = 0; k < count * 3u; ++k) firstEntry[k] = Down(firstEntry[k], 0);
}

void FadeOut(Palette palette) { Fade(palette, palette, kAllFirst, kAllLast, Down, 64); }

void FadeIn(const Palette& target) { FadeInRange(target, kAllFirst, kAllLast); }

void FadeInRange(const Palette& target, uint8_t first, uint8_t last) {
  Palette working;
  GetPalette(working);
  Fade(working, target, first, last, Up, 63);
}

void FadeToWhiteRange(Palette palette, uint8_t first, uint8_t last) { Fade(palette, palette, first, last, UpToWhite, 64); }

void FadeDownRange(const Palette& target, uint8_t first, uint8_t last) {
  Palette working;
  GetPalette(working);
  Fade(working, target, first, last, DownToTarget, 64);
}

void FadeRangeToward(Palette& palette, const Palette& target, uint8_t first, uint8_t last) {
  Fade(palette, target, first, last, Toward, 63);
}

void FadeOutStep(Palette& palette) { Fade(palette, palette, kAllFirst, kAllLast, Down, 1); }

void FadeOutStepNoWait(Palette& palette) {
  StepRange(palette, palette, kAllFirst, kAllLast, Down);
  SetPaletteNoWait(palette);
}

void FadeInStepNoWait(const Palette& target) {
  Palette working;
  // The DAC itself carries the fade from one call to the next, so black must be loaded before the
  // first step and nothing else may change the table in between.
  GetPalette(working);
  StepRange(working, target, kAllFirst, kAllLast, Up);
  SetPaletteNoWait(working);
}

void StepPaletteToward(Palette& palette, const Palette& target) {
  StepRange(palette, target, kAllFirst, kAllLast, Toward);
  SetPaletteNoWait(palette);
}
