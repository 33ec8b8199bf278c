// Reading and preparing the emulated VGA planes in tests of the drawing library.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/video_memory.h"

// Pixel (x, y) of the unchained page at pageOffset: plane x mod 4, byte page + 80y + x div 4.
inline uint8_t PagePixel(uint16_t pageOffset, unsigned x, unsigned y) {
  return VideoPlaneByte(x % 4, static_cast<uint16_t>(pageOffset + 80 * y + x / 4));
}

inline void FillPlanes(uint8_t value) { std::memset(VideoMemory, value, sizeof VideoMemory); }

// Bytes [0, count) of one plane set to value.
inline void FillPlane(unsigned plane, uint8_t value, uint32_t count = 65536) {
  for (uint32_t o = 0; o < count; ++o) VideoPlaneByte(plane, o) = value;
}

// The four planes of 64 KiB, one after the other.
inline std::vector<uint8_t> PlanesOneAfterAnother() {
  std::vector<uint8_t> planes(4 * 65536);
  for (unsigned p = 0; p < 4; ++p) {
    for (uint32_t o = 0; o < 65536; ++o) planes[p * 65536 + o] = VideoPlaneByte(p, o);
  }
  return planes;
}

// How many plane bytes differ from value.
inline unsigned CountPlaneBytesNot(uint8_t value) {
  unsigned n = 0;
  for (uint32_t o = 0; o < 65536; ++o) {
    for (unsigned p = 0; p < 4; ++p) n += VideoPlaneByte(p, o) != value;
  }
  return n;
}

// Every pixel of video memory: colour inside [x0, x1] x [y0, y1) of the page at pageOffset,
// 0 elsewhere.
inline void ExpectFilled(uint16_t pageOffset, int x0, int x1, int y0, int y1, uint8_t colour, const std::string& what) {
  unsigned filled = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool inside = x >= x0 && x <= x1 && y >= y0 && y < y1;
      ASSERT_EQ(PagePixel(pageOffset, x, y), inside ? colour : 0) << what << " at " << x << "," << y;
      filled += inside;
    }
  }
  EXPECT_EQ(CountPlaneBytesNot(0), filled) << what << ": nothing outside the page";
}

// The RGB bytes of a binary PPM of that size with maxval 255, or nothing.
inline std::vector<uint8_t> PpmPixels(const std::string& ppm, unsigned width, unsigned height) {
  std::istringstream in(ppm);
  std::string magic;
  unsigned w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  in.get();
  if (magic != "P6" || w != width || h != height || maxval != 255) return {};
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  return in ? pixels : std::vector<uint8_t>{};
}
