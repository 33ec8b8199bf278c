/*
 * Makes palette pictures of a chosen size from frames and finds where two of them differ.
 * ClipPictureOf widens the frame's DAC to 8-bit colours and samples its image, keeping the pixels
 * as indices. ChangedRect compares the colours those indices stand for, so a palette change counts
 * as a change even where the indices stay the same.
 */
#include "host/video/clip_picture.h"

#include <algorithm>
#include <cstring>

#include "host/headless/png_writer.h"

bool ClipPicture::operator==(const ClipPicture& other) const {
  // This is stricter than what the eye sees: a differing palette entry that no pixel uses still
  // makes two pictures unequal.
  return width == other.width && height == other.height && indices == other.indices &&
         std::memcmp(colours, other.colours, sizeof colours) == 0;
}

void ClipPictureOf(const Frame& frame, int width, int height, ClipPicture* out) {
  out->width = width;
  out->height = height;
  out->indices.resize(static_cast<size_t>(width) * height);
  for (int i = 0; i < 256; ++i) {
    const uint8_t* dac = frame.dac + 3 * i;
    out->colours[i] = static_cast<uint32_t>(DacTo8Bit(dac[0] & 0x3F)) << 16 |
                      static_cast<uint32_t>(DacTo8Bit(dac[1] & 0x3F)) << 8 | DacTo8Bit(dac[2] & 0x3F);
  }
  std::vector<int> columns(static_cast<size_t>(width));
  // Source columns are worked out once for all rows: from 320 to 640 wide, x = 0 and 1 take column
  // 0, and x = 639 takes 319.
  for (int x = 0; x < width; ++x) columns[x] = static_cast<int>(static_cast<int64_t>(x) * frame.imageWidth / width);
  for (int y = 0; y < height; ++y) {
    const uint8_t* source = frame.image + static_cast<size_t>(static_cast<int64_t>(y) * frame.imageHeight / height) * frame.imageWidth;
    uint8_t* row = &out->indices[static_cast<size_t>(y) * width];
    for (int x = 0; x < width; ++x) row[x] = source[columns[x]];
  }
}

ClipRect ChangedRect(const ClipPicture& before, const ClipPicture& after) {
  const bool sameColours = std::memcmp(before.colours, after.colours, sizeof before.colours) == 0;
  int left = after.width;
  int right = -1;
  int top = after.height;
  int bottom = -1;
  for (int y = 0; y < after.height; ++y) {
    const size_t row = static_cast<size_t>(y) * after.width;
    // Equal index rows mean equal colours only under equal palettes; otherwise each pixel has to
    // be looked up. Both pictures must have the same size.
    if (sameColours && std::memcmp(&before.indices[row], &after.indices[row], static_cast<size_t>(after.width)) == 0) continue;
    for (int x = 0; x < after.width; ++x) {
      if (before.colours[before.indices[row + x]] == after.colours[after.indices[row + x]]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      // Rows are visited downwards, so the latest differing one is the lowest.
      bottom = y;
    }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}
