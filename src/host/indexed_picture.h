// A frame's raster as the hosts keep it: DAC indices, rows packed, and each row's 256
// colours as that line was scanned, so a DAC change in mid-frame shows from the line after it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frame.h"

struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> palettes;     // 256 colours (0x00RRGGBB) each
  std::vector<uint16_t> rowPalettes;  // per row, which of palettes

  // The frame's raster and the colours of its lines.
  void CopyFrom(const Frame& frame);
  // The same, over what this picture held: changed says, per row, whether the row now shows
  // other pixels or colours than before (every row when the size changed). Only the rows
  // whose indices changed are copied.
  void Update(const Frame& frame, std::vector<bool>* changed);
  const uint8_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
  const uint32_t* RowColours(int y) const {
    return palettes.data() + 256 * static_cast<size_t>(rowPalettes[static_cast<size_t>(y)]);
  }
  // Row y as 0x00RRGGBB pixels.
  void RowRgb(int y, uint32_t* out) const;
};
