#include <cstddef>

#include "data/embedded.h"
#include "scenes/dots/dot_scene.h"
#include "scenes/dots/dots.h"

Palette DotPalette = {};
Palette FlashPalette = {};

void BuildDotPalette() {
  // Entry 0 stays black and entry 255, which nothing draws with, stays as it is.
  for (int i = 1; i < 128; ++i) {
    const auto level = static_cast<uint8_t>((i * i % 256) / 4);
    DotPalette[3 * i] = level;
    DotPalette[3 * i + 1] = level;
    DotPalette[3 * i + 2] = i < 64 ? static_cast<uint8_t>((16 * i % 256) / 4) : level;
  }
  for (int k = 3 * 128; k < 3 * 255; ++k) DotPalette[k] = DotBasePaletteData[k];
}

void NudgePalette(Palette& current, const Palette& target) {
  for (std::size_t k = 0; k < current.size(); ++k) {
    // Plain integer comparisons: a component within 1 of its target stays where it is.
    if (current[k] + 1 < target[k]) {
      ++current[k];
    } else if (current[k] - 1 > target[k]) {
      --current[k];
    }
  }
  SetPaletteNoWait(current);
}
