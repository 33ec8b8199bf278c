#include "host/indexed_picture.h"

#include <algorithm>
#include <cstring>

void IndexedPicture::CopyFrom(const Frame& frame) {
  width = frame.rasterWidth;
  height = frame.rasterHeight;
  pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    std::memcpy(&pixels[static_cast<size_t>(y) * width], frame.raster + static_cast<size_t>(y) * frame.rasterStride,
                static_cast<size_t>(width));
  }
  palettes.assign(frame.palettes, frame.palettes + 256 * static_cast<size_t>(frame.paletteCount));
  rowPalettes.assign(frame.linePalettes, frame.linePalettes + height);
}

void IndexedPicture::RowRgb(int y, uint32_t* out) const {
  const uint8_t* in = Row(y);
  const uint32_t* colours = RowColours(y);
  for (int x = 0; x < width; ++x) out[x] = colours[in[x]];
}

namespace {

// Whether the pixels show the same in both palettes.
bool SameColours(const uint8_t* pixels, int width, const uint32_t* a, const uint32_t* b) {
  for (int x = 0; x < width; ++x) {
    if (a[pixels[x]] != b[pixels[x]]) return false;
  }
  return true;
}

}  // namespace

void IndexedPicture::Update(const Frame& frame, std::vector<bool>* changed) {
  changed->assign(static_cast<size_t>(frame.rasterHeight), true);
  if (width != frame.rasterWidth || height != frame.rasterHeight) return CopyFrom(frame);
  // Rows mostly share one palette per picture: compare each pair of palettes once.
  int pairNow = -1;
  int pairBefore = -1;
  bool pairSame = false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = frame.raster + static_cast<size_t>(y) * frame.rasterStride;
    uint8_t* kept = &pixels[static_cast<size_t>(y) * width];
    if (std::memcmp(in, kept, static_cast<size_t>(width)) != 0) {
      std::memcpy(kept, in, static_cast<size_t>(width));
      continue;
    }
    const int a = frame.linePalettes[y];
    const int b = rowPalettes[static_cast<size_t>(y)];
    if (a != pairNow || b != pairBefore) {
      pairNow = a;
      pairBefore = b;
      pairSame = std::equal(frame.LineColours(y), frame.LineColours(y) + 256, RowColours(y));
    }
    (*changed)[static_cast<size_t>(y)] = !pairSame && !SameColours(kept, width, frame.LineColours(y), RowColours(y));
  }
  palettes.assign(frame.palettes, frame.palettes + 256 * static_cast<size_t>(frame.paletteCount));
  rowPalettes.assign(frame.linePalettes, frame.linePalettes + height);
}
