#include "platform/default_palettes.h"

#include <cstring>

namespace {

void Put(uint8_t*& out, uint8_t r, uint8_t g, uint8_t b) {
  *out++ = r;
  *out++ = g;
  *out++ = b;
}

// The CGA colours: low intensity 0x2A, high adds 0x15; colour 6 is brown, not dark yellow.
void FillCga16(uint8_t*& out) {
  for (unsigned i = 0; i < 16; ++i) {
    const uint8_t hi = (i & 8) ? 0x15 : 0;
    const uint8_t r = static_cast<uint8_t>(((i & 4) ? 0x2A : 0) + hi);
    const uint8_t g = static_cast<uint8_t>(i == 6 ? 0x15 : ((i & 2) ? 0x2A : 0) + hi);
    const uint8_t b = static_cast<uint8_t>(((i & 1) ? 0x2A : 0) + hi);
    Put(out, r, g, b);
  }
}

// 24 hues from blue through magenta, red, yellow, green and cyan back towards blue, each
// component stepping through the five levels of the ramp.
void FillHueWheel(uint8_t*& out, const uint8_t (&ramp)[5]) {
  static constexpr uint8_t kSteps[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  for (const auto& s : kSteps) Put(out, ramp[s[0]], ramp[s[1]], ramp[s[2]]);
}

}  // namespace

void FillDefault256Palette(uint8_t* components) {
  static constexpr uint8_t kGreys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                         0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
  // Per intensity (full, 0x1C, 0x10) the ramps of high, medium and low saturation.
  static constexpr uint8_t kRamps[9][5] = {
      {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
      {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
      {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10}};
  uint8_t* out = components;
  FillCga16(out);
  for (uint8_t g : kGreys) Put(out, g, g, g);
  for (const auto& ramp : kRamps) FillHueWheel(out, ramp);
  std::memset(out, 0, static_cast<size_t>(components + 768 - out));
}

void FillDefault64Palette(uint8_t* components) {
  uint8_t* out = components;
  for (unsigned i = 0; i < 64; ++i) {
    const auto level = [i](unsigned high, unsigned low) {
      return static_cast<uint8_t>(((i >> high) & 1) * 0x2A + ((i >> low) & 1) * 0x15);
    };
    Put(out, level(2, 5), level(1, 4), level(0, 3));
  }
}
