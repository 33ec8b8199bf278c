// What the tests expect of the CRT look, from its model's own steps.
#pragma once

#include <cstdint>

#include "host/common/crt_look.h"

// A colour as a CRT row with that share of the gaps between lines shows it.
inline uint32_t Darkened(uint32_t colour, double share) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const auto component = static_cast<uint8_t>(colour >> shift);
    out |= uint32_t{CrtLook::Encoded(CrtLook::Brightness(CrtLook::Linear(component), share))} << shift;
  }
  return out;
}
