/*
 * Looks up rows of palette indices as 0x00RRGGBB colours, each through its own line's palette, and
 * copies a frame's raster. A PictureView borrows the frame's buffers and is valid only as long as
 * they are, while IndexedPicture owns its copy.
 */
#include "host/common/indexed_picture.h"

#include <bit>
#include <cstring>

#include "host/common/wide_colour_lookup.h"

PictureView PictureView::Of(const Frame& frame) {
  return {frame.rasterWidth, frame.rasterHeight, frame.rasterStride, frame.raster,
          frame.palettes, frame.linePalettes, frame.lineCopiesAbove};
}

void LookUpColours(const uint8_t* indices, const uint32_t* colours, int count, uint32_t* out) {
  if (count >= 64 && WideColourLookUpWorks()) return WideLookUpColours(indices, colours, count, out);
  // Eight indices in one load, taken apart by shifts: fewer loads than a byte at a time.
  static_assert(std::endian::native == std::endian::little, "the first index is the low byte");
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    uint64_t eight;
    std::memcpy(&eight, indices + x, sizeof eight);
    // i = 0 takes the low byte, which is the first index in memory; i = 7 takes the top one.
    for (int i = 0; i < 8; ++i) out[x + i] = colours[eight >> 8 * i & 0xFF];
  }
  for (; x < count; ++x) out[x] = colours[indices[x]];
}

void PictureView::RowRgb(int y, int from, int to, uint32_t* out) const {
  if (to > from) LookUpColours(Row(y) + from, RowColours(y), to - from, out + from);
}

void IndexedPicture::CopyFrom(const Frame& frame) {
  width = frame.rasterWidth;
  height = frame.rasterHeight;
  pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // Copying row by row drops the gap between rasterWidth and rasterStride, so View can use width
    // as its stride.
    std::memcpy(&pixels[static_cast<size_t>(y) * width], frame.raster + static_cast<size_t>(y) * frame.rasterStride,
                static_cast<size_t>(width));
  }
  palettes.assign(frame.palettes, frame.palettes + 256 * static_cast<size_t>(frame.paletteCount));
  rowPalettes.assign(frame.linePalettes, frame.linePalettes + height);
}
