// Pictures as 8-bit palette-indexed PNG files, the palette taken from the VGA DAC, with the
// pixel aspect (pHYs) that shows them at 4:3 as the monitor did, and as truecolour PNG files.
#pragma once

#include <cstdint>
#include <string>

// The 8-bit value a 6-bit DAC component stands for: the top bits repeated into the low two.
constexpr uint8_t DacTo8Bit(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

struct PixelAspect {
  uint32_t x = 1;
  uint32_t y = 1;
};
// The pixel's width to its height, in lowest terms, for a width x height picture shown at 4:3.
PixelAspect PixelAspectAtFourThree(int width, int height);

// Writes width x height colour indices (row-major) with the 256-colour palette dac
// (R0 G0 B0 R1 ..., 6-bit components) to path, each pixel as scale x scale, whole or not at
// all. Output paths can be checked beforehand with CheckOutputPath (output_file.h).
bool WritePalettePng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const uint8_t dac[768], std::string* error, int scale = 1);
// Writes width x height pixels of 0x00RRGGBB (row-major) to path as a truecolour PNG with
// square pixels, whole or not at all.
bool WriteRgbPng(const std::string& path, int width, int height, const uint32_t* pixels, std::string* error);
