#include "host/common/crt_look.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// How much darker a dim beam is at a line's edge than along its middle (in linear light),
// and how much of that a beam at full brightness closes.
constexpr double kDepth = 0.7;
constexpr double kBloom = 0.6;

using LevelTable = std::array<std::array<uint8_t, 256>, CrtLook::kLevels>;

// Per level of a row's profile, each 8-bit component as the row shows it.
const LevelTable& Table() {
  static const LevelTable table = [] {
    LevelTable t{};
    for (int level = 0; level < CrtLook::kLevels; ++level) {
      const double gap = static_cast<double>(level) / (CrtLook::kLevels - 1);
      for (int v = 0; v < 256; ++v) {
        t[static_cast<size_t>(level)][static_cast<size_t>(v)] =
            CrtLook::Encoded(CrtLook::Brightness(CrtLook::Linear(static_cast<uint8_t>(v)), gap));
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

double CrtLook::GapShare(double from, double to) {
  // cos²(πx) = (1 + cos 2πx) / 2, whose integral is x / 2 + sin(2πx) / 4π.
  constexpr double kTwoPi = 2 * std::numbers::pi;
  if (to - from < 1e-9) return (1 + std::cos(kTwoPi * from)) / 2;
  return 0.5 + (std::sin(kTwoPi * to) - std::sin(kTwoPi * from)) / (2 * kTwoPi * (to - from));
}

double CrtLook::Brightness(double linear, double gapShare) {
  const double depth = kDepth * (1 - kBloom * linear);
  // A whole line's mean gap share is 1/2: the gain gives it back its brightness.
  const double gain = 1 / (1 - depth / 2);
  return std::min(1.0, linear * gain * (1 - depth * gapShare));
}

double CrtLook::Linear(uint8_t encoded) {
  const double c = encoded / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t CrtLook::Encoded(double linear) {
  const double l = std::clamp(linear, 0.0, 1.0);
  const double c = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::lround(c * 255));
}

void CrtLook::Configure(int sourceHeight, int destinationHeight) {
  rowLevels.resize(static_cast<size_t>(std::max(0, destinationHeight)));
  const double linesPerRow = static_cast<double>(sourceHeight) / std::max(1, destinationHeight);
  for (size_t y = 0; y < rowLevels.size(); ++y) {
    const double share = GapShare(static_cast<double>(y) * linesPerRow, static_cast<double>(y + 1) * linesPerRow);
    rowLevels[y] = static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(share * (kLevels - 1))), 0, kLevels - 1));
  }
  Fresh();
}

void CrtLook::Fresh() {
  for (Darkened& d : darkened) d.checked = nullptr;
}

const uint32_t* CrtLook::Colours(const uint32_t* colours, int row, bool* made) {
  const uint8_t level = rowLevels[static_cast<size_t>(row)];
  Darkened& d = darkened[level];
  if (made != nullptr) *made = false;
  if (d.checked == colours) return d.to.data();
  d.checked = colours;
  if (d.made && std::memcmp(d.from.data(), colours, sizeof d.from) == 0) return d.to.data();
  const std::array<uint8_t, 256>& component = Table()[level];
  for (size_t i = 0; i < 256; ++i) {
    const uint32_t c = colours[i];
    d.from[i] = c;
    d.to[i] = static_cast<uint32_t>(component[c >> 16 & 0xFF]) << 16 | static_cast<uint32_t>(component[c >> 8 & 0xFF]) << 8 |
              component[c & 0xFF];
  }
  d.made = true;
  if (made != nullptr) *made = true;
  return d.to.data();
}
