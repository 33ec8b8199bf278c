#include "video/picture.h"

#include "video/primitives.h"

void DecodePicture(const uint8_t* picture, Palette& palette, uint8_t colourOffset) {
  uint32_t pos = kPictureHeaderBytes;
  uint16_t x = 0;
  uint16_t y = 0;
  uint32_t produced = 0;
  while (produced < kPicturePixels) {
    uint8_t n = 1;
    // Both top bits set: a count of 0-63 for the value byte after it.
    if (picture[pos] >= 0xC0) n = picture[pos++] & 0x3F;
    const uint8_t v = static_cast<uint8_t>(picture[pos++] + colourOffset);
    for (uint8_t i = 0; i < n; ++i) {
      PutPixel(x, y, v);
      ++produced;
      if (++x == 320) {
        x = 0;
        ++y;
      }
    }
  }
  ++pos;  // the palette marker, not compared
  for (uint32_t k = 0; k < palette.size(); ++k) palette[k] = picture[pos + k] >> 2;
}
