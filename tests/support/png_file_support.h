// PNG files read back in tests, as libpng decodes them.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

struct DecodedPng {
  bool ok = false;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  std::vector<png_color> palette;
  std::vector<uint8_t> pixels;  // one byte per pixel: palette pictures only
  bool hasPhys = false;         // the pHYs chunk: pixels per unit across and down
  png_uint_32 physX = 0;
  png_uint_32 physY = 0;
  int physUnit = -1;
};

DecodedPng ReadPng(const std::string& path);
