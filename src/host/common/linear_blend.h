// Mixes pictures in linear light, as the eye adds up what a screen shows over a refresh:
// the 8-bit sRGB values of each picture are taken to linear light, weighed, summed and taken
// back. Mixing the 8-bit values themselves would darken every edge between a light and a
// dark colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct WeightedPixels {
  const uint32_t* pixels = nullptr;  // 0x00RRGGBB
  double weight = 0;                 // the weights of a mix add up to 1
};

// out[i] is the mix of every source's pixels[i], for count pixels.
void BlendInLinearLight(std::span<const WeightedPixels> sources, uint32_t* out, size_t count);
