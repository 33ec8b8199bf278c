/*
 * Mixes pictures pixel by pixel through two lookup tables, one from 8-bit sRGB to linear light and
 * one back. The tables are built on the first blend and only read afterwards.
 */
#include "host/common/linear_blend.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kLinearSteps = 4096;  // fine enough that each 8-bit value comes back as itself

double ToLinear(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

double FromLinear(double linear) {
  return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

struct Tables {
  std::array<float, 256> linear{};
  // One entry more than there are steps, so that full light, step 4096, has its own.
  std::array<uint8_t, kLinearSteps + 1> encoded{};
  Tables() {
    for (int v = 0; v < 256; ++v) linear[v] = static_cast<float>(ToLinear(v / 255.0));
    for (int s = 0; s <= kLinearSteps; ++s) {
      encoded[s] = static_cast<uint8_t>(std::lround(255 * FromLinear(static_cast<double>(s) / kLinearSteps)));
    }
  }
};

const Tables& LightTables() {
  static const Tables tables;
  return tables;
}

uint32_t Encoded(const Tables& t, float linear) {
  const int step = static_cast<int>(linear * kLinearSteps + 0.5f);
  // Rounding in the float sums can push full light slightly past 1, so the step is clamped to the
  // table.
  return t.encoded[step < 0 ? 0 : step > kLinearSteps ? kLinearSteps : step];
}

}  // namespace

void BlendInLinearLight(std::span<const WeightedPixels> sources, uint32_t* out, size_t count) {
  const Tables& t = LightTables();
  for (size_t i = 0; i < count; ++i) {
    // Where every source shows the same colour, so does their mix: most of a picture that moves in part.
    const uint32_t first = sources.empty() ? 0 : sources[0].pixels[i];
    // Also true for no sources at all, which gives black. The weights are not looked at here.
    if (std::all_of(sources.begin(), sources.end(), [&](const WeightedPixels& s) { return s.pixels[i] == first; })) {
      out[i] = first & 0xFFFFFF;
      continue;
    }
    float red = 0;
    float green = 0;
    float blue = 0;
    for (const WeightedPixels& s : sources) {
      const uint32_t p = s.pixels[i];
      const auto w = static_cast<float>(s.weight);
      red += w * t.linear[(p >> 16) & 0xFF];
      green += w * t.linear[(p >> 8) & 0xFF];
      blue += w * t.linear[p & 0xFF];
    }
    // Half white and half black sum to 0.5, step 2048, which encodes to 188 rather than 128.
    out[i] = Encoded(t, red) << 16 | Encoded(t, green) << 8 | Encoded(t, blue);
  }
}
