/*
 * Copies a frame's indexed raster, with its palettes, into packed storage, and turns parts of a
 * row into RGB with the palette of that row.
 */
#include "host/indexed_picture.h"

#include <cstring>

PictureView PictureView::Of(const Frame& frame) {
  return {frame.rasterWidth, frame.rasterHeight, frame.rasterStride, frame.raster,
          frame.palettes, frame.linePalettes, frame.lineCopiesAbove};
}

void PictureView::RowRgb(int y, int from, int to, uint32_t* out) const {
  const uint8_t* in = Row(y);
  const uint32_t* colours = RowColours(y);
  // out is indexed by x, not x - from, so it must point to where column 0 would go.
  for (int x = from; x < to; ++x) out[x] = colours[in[x]];
}

void IndexedPicture::CopyFrom(const Frame& frame) {
  width = frame.rasterWidth;
  height = frame.rasterHeight;
  pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // Frame rows lie rasterStride apart but are packed here, so each is copied separately.
    std::memcpy(&pixels[static_cast<size_t>(y) * width], frame.raster + static_cast<size_t>(y) * frame.rasterStride,
                static_cast<size_t>(width));
  }
  palettes.assign(frame.palettes, frame.palettes + 256 * static_cast<size_t>(frame.paletteCount));
  rowPalettes.assign(frame.linePalettes, frame.linePalettes + height);
}
