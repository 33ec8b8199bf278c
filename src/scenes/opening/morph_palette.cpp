/*
 * Steps a palette toward a target in place, so the caller's array ends holding the last colours
 * loaded.
 */
#include "scenes/opening/opening.h"

#include <cstddef>

void MorphPaletteBy2(Palette& current, const Palette& target) {
  for (int step = 0; step < 31; ++step) {
    // Plain integer comparisons: a component never passes its target.
    for (std::size_t k = 0; k < current.size(); ++k) {
      // From 10 toward 13 the values are 12, then 13.
      if (current[k] + 1 < target[k]) {
        current[k] = static_cast<uint8_t>(current[k] + 2);
      } else if (current[k] - 1 > target[k]) {
        current[k] = static_cast<uint8_t>(current[k] - 2);
      } else {
        current[k] = target[k];
      }
    }
    SetPalette(current);
  }
}
