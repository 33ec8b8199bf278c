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

std::vector<bool> ChangedRows(const IndexedPicture& now, const IndexedPicture& before) {
  std::vector<bool> changed(static_cast<size_t>(now.height), true);
  if (now.width != before.width || now.height != before.height) return changed;
  // Rows mostly share one palette per picture: compare each pair of palettes once.
  int pairNow = -1;
  int pairBefore = -1;
  bool pairSame = false;
  for (int y = 0; y < now.height; ++y) {
    if (std::memcmp(now.Row(y), before.Row(y), static_cast<size_t>(now.width)) != 0) continue;
    const int a = now.rowPalettes[static_cast<size_t>(y)];
    const int b = before.rowPalettes[static_cast<size_t>(y)];
    if (a != pairNow || b != pairBefore) {
      pairNow = a;
      pairBefore = b;
      pairSame = std::equal(now.RowColours(y), now.RowColours(y) + 256, before.RowColours(y));
    }
    changed[static_cast<size_t>(y)] =
        !pairSame && !SameColours(now.Row(y), now.width, now.RowColours(y), before.RowColours(y));
  }
  return changed;
}
