#include "scenes/dots/dots.h"

#include <cstddef>

Palette DotPalette = {};
Palette FlashPalette = {};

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
